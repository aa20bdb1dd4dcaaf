#include "host/splines/spline_help.h"

#include "host/memory/memory.h"

#include <algorithm>
#include <cassert>
#include <new>

// What the helper knows of one segment.
struct SplineHelp::Measured
{
    SplineLengthData* length; // null when the segment cannot be measured
    Vector planeNormal;       // unit area vector in the helper's space, or zero
    Bool closed;
};

namespace
{

// Curve points per span for the area vector.
constexpr Int32 kAreaSamplesPerSpan = 16;
// Half the uniform step of the difference that stands in for a vanishing derivative.
constexpr Float kDifferenceStep = 1e-6;

Bool IsFiniteMatrix(const Matrix& m)
{
    return IsFinite(m.off) && IsFinite(m.v1) && IsFinite(m.v2) && IsFinite(m.v3);
}

Int32 SegmentCountOf(const SplineObject& spline)
{
    return std::max<Int32>(1, spline.GetSegmentCount());
}

// The points of segment's record (all points without records).
Int32 SegmentPointCount(const SplineObject& spline, Int32 segment)
{
    const Segment* records = spline.GetSegmentR();
    if (spline.GetSegmentCount() == 0 || !records)
        return spline.GetPointCount();
    return std::clamp(records[segment].cnt, 0, spline.GetPointCount());
}

Bool SegmentClosed(const SplineObject& spline, Int32 segment)
{
    const Segment* records = spline.GetSegmentR();
    return spline.IsClosed() ||
           (spline.GetSegmentCount() > 0 && records && records[segment].closed);
}

// The area vector (Newell) of the segment's curve in the space of m, its closing span
// included; zero when the curve encloses nothing; NaN when it is not finite.
Vector AreaNormal(const SplineObject& spline, Int32 segment, Int32 points, const Matrix& m)
{
    const Int64 samples = (static_cast<Int64>(points) + 1) * kAreaSamplesPerSpan;
    const Vector origin = m * spline.GetSplinePoint(0.0, segment);
    Vector area;
    Vector last;
    for (Int64 i = 1; i <= samples; ++i)
    {
        const Vector p = m * spline.GetSplinePoint(
                                 static_cast<Float>(i) / static_cast<Float>(samples), segment) -
                         origin;
        area += Cross(last, p);
        last = p;
    }
    if (!IsFinite(area))
        return Vector(std::nan(""));
    return area.GetNormalized();
}

} // namespace

SplineHelp* SplineHelp::Alloc()
{
    void* block = HostAllocClear(sizeof(SplineHelp));
    return block ? new (block) SplineHelp() : nullptr;
}

void SplineHelp::Free(SplineHelp*& help)
{
    DeleteObj(help);
}

SplineHelp::~SplineHelp()
{
    Clear();
}

void SplineHelp::Clear()
{
    for (Int32 s = 0; s < segmentCount_; ++s)
        SplineLengthData::Free(segments_[s].length);
    DeleteMem(segments_);
    segmentCount_ = 0;
    spline_ = nullptr;
    matrix_ = Matrix();
}

Bool SplineHelp::InitSplineWith(const SplineObject* spline, Int32 flags)
{
    Clear();
    if (!spline || spline->GetPointCount() == 0)
        return false;
    const Matrix m = (flags & SPLINEHELPFLAGS_GLOBALSPACE) ? spline->GetMg() : Matrix();
    if (!IsFiniteMatrix(m))
        return false;
    const Int32 count = SegmentCountOf(*spline);
    segments_ = NewMemClear<Measured>(count);
    if (!segments_)
        return false;
    segmentCount_ = count;
    for (Int32 s = 0; s < count; ++s)
    {
        Measured& seg = segments_[s];
        seg.closed = SegmentClosed(*spline, s);
        seg.length = SplineLengthData::Alloc();
        if (!seg.length)
        {
            Clear();
            return false;
        }
        if (!seg.length->Init(spline, s))
        {
            SplineLengthData::Free(seg.length);
            continue;
        }
        seg.planeNormal = AreaNormal(*spline, s, SegmentPointCount(*spline, s), m);
        if (!IsFinite(seg.planeNormal))
            SplineLengthData::Free(seg.length);
    }
    if (!segments_[0].length)
    {
        Clear();
        return false;
    }
    spline_ = spline;
    matrix_ = m;
    return true;
}

const SplineHelp::Measured* SplineHelp::Find(Int32 segment, Bool realOffset, Bool smooth) const
{
    assert(!realOffset && !smooth);
    (void)realOffset;
    (void)smooth;
    if (!spline_ || segment < 0 || segment >= segmentCount_ || !segments_[segment].length)
        return nullptr;
    return &segments_[segment];
}

Vector SplineHelp::GetPosition(Float t, Int32 segment, Bool realOffset, Bool smooth) const
{
    const Measured* seg = Find(segment, realOffset, smooth);
    if (!seg)
        return Vector();
    return matrix_ * spline_->GetSplinePoint(seg->length->UniformToNatural(t), segment);
}

Vector SplineHelp::GetSideNormal(Float t, Int32 segment, Bool realOffset, Bool smooth) const
{
    const Measured* seg = Find(segment, realOffset, smooth);
    if (!seg)
        return Vector();
    const Float u = t > 0.0 ? std::min(t, 1.0) : 0.0;
    Vector direction = matrix_.TransformDirection(
        spline_->GetSplineTangent(seg->length->UniformToNatural(u), segment));
    if (!(direction.GetLength() > 0.0))
    {
        // A derivative that vanishes (a Bezier point without handles): the chord across t.
        Float before = u - kDifferenceStep;
        Float after = u + kDifferenceStep;
        if (seg->closed)
        {
            before = before < 0.0 ? before + 1.0 : before;
            after = after > 1.0 ? after - 1.0 : after;
        }
        direction =
            GetPosition(after, segment, false, false) - GetPosition(before, segment, false, false);
    }
    return Cross(direction, seg->planeNormal).GetNormalized();
}
