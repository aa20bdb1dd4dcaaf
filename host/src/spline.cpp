#include "host/spline.h"

#include "host/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// One span as a cubic in its local parameter u in [0, 1]: p(u) = a + b u + c u^2 + d u^3.
struct SpanCubic
{
    Vector a, b, c, d;
};

Vector PointOn(const SpanCubic& s, Float u)
{
    return s.a + (s.b + (s.c + s.d * u) * u) * u;
}

Vector DerivativeOn(const SpanCubic& s, Float u)
{
    return s.b + (s.c * 2.0 + s.d * (3.0 * u)) * u;
}

SpanCubic ConstantSpan(const Vector& p)
{
    return {p, Vector(), Vector(), Vector()};
}

SpanCubic LineSpan(const Vector& p0, const Vector& p1)
{
    return {p0, p1 - p0, Vector(), Vector()};
}

// The cubic from p0 to p1 with derivatives m0 and m1 at its ends.
SpanCubic HermiteSpan(const Vector& p0, const Vector& p1, const Vector& m0, const Vector& m1)
{
    return {p0, m0, (p1 - p0) * 3.0 - m0 * 2.0 - m1, (p0 - p1) * 2.0 + m0 + m1};
}

// The cubic Bezier with control points b0..b3.
SpanCubic BezierSpan(const Vector& b0, const Vector& b1, const Vector& b2, const Vector& b3)
{
    return {b0, (b1 - b0) * 3.0, (b0 - b1 * 2.0 + b2) * 3.0, b3 - b0 + (b1 - b2) * 3.0};
}

// The uniform cubic B-spline span of the four control points p0..p3.
SpanCubic BSplineSpan(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
    const Float sixth = 1.0 / 6.0;
    return {(p0 + p1 * 4.0 + p2) * sixth, (p2 - p0) * 0.5, (p0 - p1 * 2.0 + p2) * 0.5,
            (p3 - p0 + (p1 - p2) * 3.0) * sixth};
}

// The consecutive points of one segment, as evaluation sees them.
struct ControlPolygon
{
    const Vector* points = nullptr;    // the segment's first point
    const Tangent* tangents = nullptr; // the segment's first tangent, or null (all zero)
    Int32 count = 0;
    Bool closed = false;
};

Int32 Wrap(Int32 i, Int32 n)
{
    return ((i % n) + n) % n;
}

// Point i of the polygon; closed polygons wrap, open ones continue by one mirrored point
// beyond each end (so end spans neither bend nor overshoot).
Vector ControlPoint(const ControlPolygon& poly, Int32 i)
{
    const Int32 n = poly.count;
    if (poly.closed)
        return poly.points[Wrap(i, n)];
    if (i < 0)
        return poly.points[0] * 2.0 - poly.points[1];
    if (i >= n)
        return poly.points[n - 1] * 2.0 - poly.points[n - 2];
    return poly.points[i];
}

Tangent ControlTangent(const ControlPolygon& poly, Int32 i)
{
    return poly.tangents ? poly.tangents[Wrap(i, poly.count)] : Tangent();
}

Vector CatmullRomDerivative(const ControlPolygon& poly, Int32 i)
{
    return (ControlPoint(poly, i + 1) - ControlPoint(poly, i - 1)) * 0.5;
}

// The chord from point k to point k + 1. Open polygons extend their chords linearly past
// the ends, as Akima's method asks for two extra chords on each side.
Vector AkimaChord(const ControlPolygon& poly, Int32 k)
{
    const Int32 n = poly.count;
    if (poly.closed)
        return poly.points[Wrap(k + 1, n)] - poly.points[Wrap(k, n)];
    const Int32 chords = n - 1;
    const auto chord = [&](Int32 j) { return poly.points[j + 1] - poly.points[j]; };
    if (k >= 0 && k < chords)
        return chord(k);
    if (chords == 1)
        return chord(0);
    if (k < 0)
        return chord(0) + (chord(0) - chord(1)) * static_cast<Float>(-k);
    return chord(chords - 1) +
           (chord(chords - 1) - chord(chords - 2)) * static_cast<Float>(k - chords + 1);
}

// Akima's derivative at point i, weighting the chords on either side by how much the
// chords beyond them turn. Weights are vector lengths, so the curve does not depend on
// the orientation of the axes.
Vector AkimaDerivative(const ControlPolygon& poly, Int32 i)
{
    const Vector d0 = AkimaChord(poly, i - 2);
    const Vector d1 = AkimaChord(poly, i - 1);
    const Vector d2 = AkimaChord(poly, i);
    const Vector d3 = AkimaChord(poly, i + 1);
    const Float w1 = (d3 - d2).GetLength();
    const Float w2 = (d1 - d0).GetLength();
    if (!(w1 + w2 > 0.0))
        return (d1 + d2) * 0.5;
    return (d1 * w1 + d2 * w2) / (w1 + w2);
}

// Span k of the polygon (from point k to point k + 1, the last one of a closed polygon
// back to point 0). The polygon has at least one point.
SpanCubic BuildSpan(SPLINETYPE type, const ControlPolygon& poly, Int32 k)
{
    if (poly.count == 1)
        return ConstantSpan(poly.points[0]);
    const Vector p0 = ControlPoint(poly, k);
    const Vector p1 = ControlPoint(poly, k + 1);
    switch (type)
    {
    case SPLINETYPE::CUBIC:
        return HermiteSpan(p0, p1, CatmullRomDerivative(poly, k),
                           CatmullRomDerivative(poly, k + 1));
    case SPLINETYPE::AKIMA:
        return HermiteSpan(p0, p1, AkimaDerivative(poly, k), AkimaDerivative(poly, k + 1));
    case SPLINETYPE::BSPLINE:
        return BSplineSpan(ControlPoint(poly, k - 1), p0, p1, ControlPoint(poly, k + 2));
    case SPLINETYPE::BEZIER:
        return BezierSpan(p0, p0 + ControlTangent(poly, k).vr, p1 + ControlTangent(poly, k + 1).vl,
                          p1);
    case SPLINETYPE::LINEAR:
        break;
    }
    return LineSpan(p0, p1);
}

// Where a segment's points lie in the spline's point array. Segment records that claim
// more points than the spline has are cut short, so evaluation never reads past the array.
struct SegmentPoints
{
    Int32 first = 0;
    Int32 count = 0;
    Bool closed = false;
};

Int32 SegmentRecordCount(const SplineObject& spline)
{
    return std::max<Int32>(1, spline.GetSegmentCount());
}

// Segment record segment, which starts at point first (where the one before it ended).
SegmentPoints SegmentStartingAt(const SplineObject& spline, Int32 segment, Int32 first)
{
    const Segment* records = spline.GetSegmentR();
    if (spline.GetSegmentCount() == 0 || !records)
        return {0, spline.GetPointCount(), spline.IsClosed()};
    const Int32 available = spline.GetPointCount() - first;
    return {first, std::clamp(records[segment].cnt, 0, available),
            spline.IsClosed() || records[segment].closed};
}

SegmentPoints ResolveSegment(const SplineObject& spline, Int32 segment)
{
    if (segment < 0 || segment >= SegmentRecordCount(spline))
        return {};
    SegmentPoints seg = SegmentStartingAt(spline, 0, 0);
    for (Int32 s = 1; s <= segment; ++s)
        seg = SegmentStartingAt(spline, s, seg.first + seg.count);
    return seg;
}

ControlPolygon PolygonOf(const SegmentPoints& seg, const Vector* points, const Tangent* tangents)
{
    return {points + seg.first, tangents ? tangents + seg.first : nullptr, seg.count, seg.closed};
}

// A segment of n points has n - 1 spans, or n when closed; a single point is one constant
// span.
Int32 SpanCount(const SegmentPoints& seg)
{
    if (seg.count <= 1)
        return seg.count;
    return seg.closed ? seg.count : seg.count - 1;
}

struct SpanPosition
{
    Int32 span = 0;
    Float u = 0.0;
};

// The span and local parameter of natural parameter t; the spans share [0, 1] evenly.
SpanPosition LocateSpan(Float t, Int32 spanCount)
{
    if (!(t > 0.0)) // also NaN
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    const Float x = t * spanCount;
    const Int32 span = std::min(static_cast<Int32>(x), spanCount - 1);
    return {span, x - span};
}

} // namespace

// Every span of every segment as a cubic, so that evaluating a point costs one span lookup
// and one polynomial. Built from, and valid for, one state of the spline.
struct SplineEvaluator
{
    struct SpanRange
    {
        Int32 first;
        Int32 count;
    };

    SPLINETYPE type = SPLINETYPE::LINEAR;
    Bool closed = false;
    Int32 pointCount = 0;
    Int32 segmentCount = 0;
    SpanRange* ranges = nullptr; // one per segment record (one when there are no records)
    SpanCubic* spans = nullptr;
};

namespace
{

void FreeEvaluator(SplineEvaluator*& evaluator)
{
    if (!evaluator)
        return;
    DeleteMem(evaluator->ranges);
    DeleteMem(evaluator->spans);
    DeleteObj(evaluator);
}

SplineEvaluator* BuildEvaluator(const SplineObject& spline)
{
    SplineEvaluator* ev = NewObjClear<SplineEvaluator>();
    if (!ev)
        return nullptr;
    ev->type = spline.GetInterpolationType();
    ev->closed = spline.IsClosed();
    ev->pointCount = spline.GetPointCount();
    ev->segmentCount = spline.GetSegmentCount();

    const Int32 records = SegmentRecordCount(spline);
    ev->ranges = NewMemClear<SplineEvaluator::SpanRange>(records);
    if (!ev->ranges)
    {
        FreeEvaluator(ev);
        return nullptr;
    }
    Int32 totalSpans = 0;
    SegmentPoints seg;
    for (Int32 s = 0; s < records; ++s)
    {
        seg = SegmentStartingAt(spline, s, seg.first + seg.count);
        ev->ranges[s] = {totalSpans, SpanCount(seg)};
        totalSpans += ev->ranges[s].count;
    }

    ev->spans = NewMemClear<SpanCubic>(std::max(1, totalSpans));
    if (!ev->spans)
    {
        FreeEvaluator(ev);
        return nullptr;
    }
    seg = {};
    for (Int32 s = 0; s < records; ++s)
    {
        seg = SegmentStartingAt(spline, s, seg.first + seg.count);
        const ControlPolygon poly = PolygonOf(seg, spline.GetPointR(), spline.GetTangentR());
        for (Int32 k = 0; k < ev->ranges[s].count; ++k)
            ev->spans[ev->ranges[s].first + k] = BuildSpan(ev->type, poly, k);
    }
    return ev;
}

Bool EvaluatorMatches(const SplineEvaluator& ev, const SplineObject& spline)
{
    return ev.type == spline.GetInterpolationType() && ev.closed == spline.IsClosed() &&
           ev.pointCount == spline.GetPointCount() && ev.segmentCount == spline.GetSegmentCount();
}

// Calls visit(span, u, spanCount) with the span of segment holding natural parameter t and
// t's place u in it, and answers its result; a segment with nothing to evaluate answers
// zero. Reads the evaluator when given, otherwise builds the span from points.
template <typename Visit>
Vector VisitSpan(const SplineObject& spline, const SplineEvaluator* ev, const Vector* points,
                 Float t, Int32 segment, Visit visit)
{
    if (ev)
    {
        if (segment < 0 || segment >= std::max<Int32>(1, ev->segmentCount))
            return Vector();
        const SplineEvaluator::SpanRange range = ev->ranges[segment];
        if (range.count == 0)
            return Vector();
        const SpanPosition at = LocateSpan(t, range.count);
        return visit(ev->spans[range.first + at.span], at.u, range.count);
    }
    const SegmentPoints seg = ResolveSegment(spline, segment);
    const Int32 spanCount = SpanCount(seg);
    if (spanCount == 0 || !points)
        return Vector();
    const SpanPosition at = LocateSpan(t, spanCount);
    const ControlPolygon poly = PolygonOf(seg, points, spline.GetTangentR());
    return visit(BuildSpan(spline.GetInterpolationType(), poly, at.span), at.u, spanCount);
}

// Copies the first min(oldCount, newCount) elements into a new zeroed array of newCount;
// null for a count of zero. False when memory is short.
template <typename T> Bool ResizedCopy(const T* array, Int32 oldCount, Int32 newCount, T*& out)
{
    out = nullptr;
    if (newCount == 0)
        return true;
    out = NewMemClear<T>(newCount);
    if (!out)
        return false;
    if (array)
        std::memcpy(out, array, sizeof(T) * static_cast<size_t>(std::min(oldCount, newCount)));
    return true;
}

} // namespace

SplineObject::~SplineObject()
{
    FreeEvaluator(evaluator_);
    DeleteMem(tangents_);
    DeleteMem(segments_);
}

SplineObject* SplineObject::Alloc(Int32 pointCount, SPLINETYPE type)
{
    if (pointCount < 0)
        return nullptr;
    void* block = HostAllocClear(sizeof(SplineObject));
    if (!block)
        return nullptr;
    SplineObject* spline = new (block) SplineObject();
    spline->SetInterpolationType(type);
    if (!spline->ResizeObject(pointCount, 0))
    {
        DeleteObj(spline);
        return nullptr;
    }
    return spline;
}

SPLINETYPE SplineObject::GetInterpolationType() const
{
    const Int32 stored = data_.GetInt32(SPLINEOBJECT_TYPE, static_cast<Int32>(SPLINETYPE::LINEAR));
    if (stored < static_cast<Int32>(SPLINETYPE::LINEAR) ||
        stored > static_cast<Int32>(SPLINETYPE::BEZIER))
        return SPLINETYPE::LINEAR;
    return static_cast<SPLINETYPE>(stored);
}

void SplineObject::SetInterpolationType(SPLINETYPE type)
{
    data_.SetInt32(SPLINEOBJECT_TYPE, static_cast<Int32>(type));
    SetDirty(DIRTYFLAGS::DATA);
}

Bool SplineObject::IsClosed() const
{
    return data_.GetBool(SPLINEOBJECT_CLOSED, false);
}

void SplineObject::SetClosed(Bool closed)
{
    data_.SetBool(SPLINEOBJECT_CLOSED, closed);
    SetDirty(DIRTYFLAGS::DATA);
}

Bool SplineObject::ResizeObject(Int32 pointCount, Int32 segmentCount)
{
    if (pointCount < 0 || segmentCount < 0)
        return false;
    Tangent* tangents = nullptr;
    Segment* segments = nullptr;
    if (!ResizedCopy(tangents_, GetPointCount(), pointCount, tangents) ||
        !ResizedCopy(segments_, segmentCount_, segmentCount, segments) || !ResizePoints(pointCount))
    {
        DeleteMem(tangents);
        DeleteMem(segments);
        return false;
    }
    DeleteMem(tangents_);
    DeleteMem(segments_);
    tangents_ = tangents;
    segments_ = segments;
    segmentCount_ = segmentCount;
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

const SplineEvaluator* SplineObject::Evaluator() const
{
    const UInt64 dirty = GetDirty(DIRTYFLAGS::DATA);
    if (evaluator_ && evaluatorDirty_ == dirty && EvaluatorMatches(*evaluator_, *this))
        return evaluator_;
    FreeEvaluator(evaluator_);
    evaluator_ = BuildEvaluator(*this);
    evaluatorDirty_ = dirty;
    return evaluator_;
}

Vector SplineObject::GetSplinePoint(Float t, Int32 segment, const Vector* padr) const
{
    const SplineEvaluator* ev = padr ? nullptr : Evaluator();
    return VisitSpan(*this, ev, padr ? padr : GetPointR(), t, segment,
                     [](const SpanCubic& span, Float u, Int32) { return PointOn(span, u); });
}

Vector SplineObject::GetSplineTangent(Float t, Int32 segment) const
{
    // dp/dt = dp/du * du/dt, and every span covers 1 / spanCount of t.
    return VisitSpan(*this, Evaluator(), GetPointR(), t, segment,
                     [](const SpanCubic& span, Float u, Int32 spanCount)
                     { return DerivativeOn(span, u) * static_cast<Float>(spanCount); });
}

Int32 SplineObject::GetInfo() const
{
    return BaseObject::GetInfo() | OBJECT_ISSPLINE;
}

Int32 SplineObject::GetTagDataCount(Int32 type) const
{
    if (type == Tsegment)
        return segmentCount_;
    return PointObject::GetTagDataCount(type);
}

Bool SplineObject::CopyObjectTo(BaseObject* dest) const
{
    if (!PointObject::CopyObjectTo(dest))
        return false;
    SplineObject* target = dynamic_cast<SplineObject*>(dest);
    if (!target)
        return false;
    Tangent* tangents = nullptr;
    Segment* segments = nullptr;
    if (!ResizedCopy(tangents_, GetPointCount(), GetPointCount(), tangents) ||
        !ResizedCopy(segments_, segmentCount_, segmentCount_, segments))
    {
        DeleteMem(tangents);
        return false;
    }
    DeleteMem(target->tangents_);
    DeleteMem(target->segments_);
    target->tangents_ = tangents;
    target->segments_ = segments;
    target->segmentCount_ = segmentCount_;
    FreeEvaluator(target->evaluator_);
    target->SetDirty(DIRTYFLAGS::DATA);
    return true;
}

namespace
{

// Samples of the length table. Between samples the mapping is linear, so the samples must
// be dense enough for searches that step by 0.0001 of the length to see a smooth curve.
constexpr Int64 kSamplesPerSpan = 64;
constexpr Int64 kMinSamples = 1024;

// Fills table[1..samples] with the cumulative length of segment at natural parameters
// i / samples and answers the total. Each piece is its two half chords, improved by
// Richardson extrapolation against its whole chord (a chord sum's error falls with the
// square of the step).
Float MeasureSegment(const SplineObject& spline, Int32 segment, Int64 samples, Float* table)
{
    const Float step = 1.0 / static_cast<Float>(samples);
    Vector start = spline.GetSplinePoint(0.0, segment);
    Float total = 0.0;
    for (Int64 i = 1; i <= samples; ++i)
    {
        const Float t = static_cast<Float>(i) * step;
        const Vector middle = spline.GetSplinePoint(t - 0.5 * step, segment);
        const Vector end = spline.GetSplinePoint(t, segment);
        const Float whole = (end - start).GetLength();
        const Float halves = (middle - start).GetLength() + (end - middle).GetLength();
        total += halves + (halves - whole) / 3.0;
        table[i] = total;
        start = end;
    }
    return total;
}

} // namespace

SplineLengthData* SplineLengthData::Alloc()
{
    void* block = HostAllocClear(sizeof(SplineLengthData));
    return block ? new (block) SplineLengthData() : nullptr;
}

void SplineLengthData::Free(SplineLengthData*& data)
{
    DeleteObj(data);
}

SplineLengthData::~SplineLengthData()
{
    DeleteMem(table_);
}

Bool SplineLengthData::Init(const SplineObject* spline, Int32 segment, Int32 flags)
{
    DeleteMem(table_);
    samples_ = 0;
    length_ = 0.0;
    if (!spline)
        return false;
    const Int64 spans = SpanCount(ResolveSegment(*spline, segment));
    if (spans == 0)
        return false;
    const Int64 samples = std::max(kMinSamples, spans * kSamplesPerSpan);
    if (samples > INT32_MAX - 1)
        return false;
    Float* table = NewMemClear<Float>(samples + 1);
    if (!table)
        return false;

    const Float total = MeasureSegment(*spline, segment, samples, table);
    if (!(total > 0.0) || !std::isfinite(total))
    {
        DeleteMem(table);
        return false;
    }
    table_ = table;
    samples_ = static_cast<Int32>(samples);
    length_ = total;
    return true;
}

Float SplineLengthData::UniformToNatural(Float t) const
{
    if (!(t > 0.0)) // also NaN
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    if (!table_)
        return t;
    const Float target = t * length_;
    // The last sample whose cumulative length does not exceed the target, skipping
    // zero-length runs to their end.
    const Float* above = std::upper_bound(table_, table_ + samples_ + 1, target);
    const Int64 i = std::min<Int64>(above - table_ - 1, samples_ - 1);
    const Float piece = table_[i + 1] - table_[i];
    const Float fraction = piece > 0.0 ? std::clamp((target - table_[i]) / piece, 0.0, 1.0) : 0.0;
    return std::min(1.0, (static_cast<Float>(i) + fraction) / samples_);
}

Float SplineLengthData::NaturalToUniform(Float t) const
{
    if (!(t > 0.0)) // also NaN
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    if (!table_)
        return t;
    const Float x = t * samples_;
    const Int64 i = std::min<Int64>(static_cast<Int64>(x), samples_ - 1);
    const Float length = table_[i] + (x - static_cast<Float>(i)) * (table_[i + 1] - table_[i]);
    return std::min(1.0, length / length_);
}
