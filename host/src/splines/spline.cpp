#include "host/splines/spline.h"

#include "host/memory/memory.h"
#include "host/splines/line_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace
{

constexpr Float kInfinity = std::numeric_limits<Float>::infinity();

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

// The point at t = 1 of a segment whose first span is first: an open segment ends at its last
// point, a closed one where it began. Taken as it is, not evaluated, so that the end of a
// spline lies exactly on the point it ends at (the last span's cubic rounds near it), and a
// border ending where the next one begins meets it there.
Vector SegmentEnd(const ControlPolygon& poly, const SpanCubic& first)
{
    return poly.closed ? first.PointAt(0.0) : poly.points[poly.count - 1];
}

// A segment of n points has n - 1 spans, or n when closed; a single point is one constant
// span.
Int32 SpanCount(const SegmentPoints& seg)
{
    if (seg.count <= 1)
        return seg.count;
    return seg.closed ? seg.count : seg.count - 1;
}

} // namespace

namespace
{

// Drops one reference to table, freeing it (and its reference to the arrays' block) with the
// last.
void FreeTable(LengthTable*& table)
{
    if (table && --table->references == 0)
    {
        FreeTable(table->source);
        HostFree(table);
    }
    table = nullptr;
}

SplineEvaluator* ShareEvaluator(SplineEvaluator* evaluator)
{
    if (evaluator)
        ++evaluator->references;
    return evaluator;
}

void ReleaseEvaluator(SplineEvaluator*& evaluator)
{
    if (evaluator && --evaluator->references == 0)
    {
        DeleteMem(evaluator->ranges);
        DeleteMem(evaluator->spans);
        FreeTable(evaluator->length);
        DeleteObj(evaluator);
    }
    evaluator = nullptr;
}

SplineEvaluator* BuildEvaluator(const SplineObject& spline)
{
    SplineEvaluator* ev = NewObjClear<SplineEvaluator>();
    if (!ev)
        return nullptr;
    ev->segmentCount = spline.GetSegmentCount();

    const Int32 records = SegmentRecordCount(spline);
    ev->ranges = NewMemClear<SplineEvaluator::SpanRange>(records);
    if (!ev->ranges)
    {
        ReleaseEvaluator(ev);
        return nullptr;
    }
    Int32 totalSpans = 0;
    SegmentPoints seg;
    for (Int32 s = 0; s < records; ++s)
    {
        seg = SegmentStartingAt(spline, s, seg.first + seg.count);
        const Int32 count = SpanCount(seg);
        ev->ranges[s] = {totalSpans, count, static_cast<Float>(count), Vector()};
        totalSpans += ev->ranges[s].count;
    }

    ev->spans = NewMemClear<SpanCubic>(std::max(1, totalSpans));
    if (!ev->spans)
    {
        ReleaseEvaluator(ev);
        return nullptr;
    }
    const SPLINETYPE type = spline.GetInterpolationType();
    seg = {};
    for (Int32 s = 0; s < records; ++s)
    {
        seg = SegmentStartingAt(spline, s, seg.first + seg.count);
        const ControlPolygon poly = PolygonOf(seg, spline.GetPointR(), spline.GetTangentR());
        for (Int32 k = 0; k < ev->ranges[s].count; ++k)
            ev->spans[ev->ranges[s].first + k] = BuildSpan(type, poly, k);
        if (ev->ranges[s].count > 0)
            ev->ranges[s].end = SegmentEnd(poly, ev->spans[ev->ranges[s].first]);
    }
    return ev;
}

// The same without an evaluator: the span is built from points. Kept out of line, so that
// evaluations with an evaluator carry nothing of it.
template <typename Visit>
[[gnu::noinline]] Vector VisitBuiltSpan(const SplineObject& spline, const Vector* points, Float t,
                                        Int32 segment, Visit visit)
{
    const SegmentPoints seg = ResolveSegment(spline, segment);
    const Int32 spanCount = SpanCount(seg);
    if (spanCount == 0 || !points)
        return Vector();
    const SpanPosition at = SpanPosition::Of(t, spanCount);
    const ControlPolygon poly = PolygonOf(seg, points, spline.GetTangentR());
    return visit(BuildSpan(spline.GetInterpolationType(), poly, at.span), at.u, spanCount);
}

// SegmentEnd without an evaluator; zero for a segment without points.
[[gnu::noinline]] Vector BuiltSegmentEnd(const SplineObject& spline, const Vector* points,
                                         Int32 segment)
{
    const SegmentPoints seg = ResolveSegment(spline, segment);
    if (SpanCount(seg) == 0 || !points)
        return Vector();
    const ControlPolygon poly = PolygonOf(seg, points, spline.GetTangentR());
    return SegmentEnd(poly, BuildSpan(spline.GetInterpolationType(), poly, 0));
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
    ReleaseEvaluator(evaluator_);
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
    // One writable segment record of all points, so that callers can set how it closes.
    const Int32 segmentCount = pointCount > 0 ? 1 : 0;
    if (!spline->ResizeObject(pointCount, segmentCount))
    {
        DeleteObj(spline);
        return nullptr;
    }
    if (segmentCount > 0)
        spline->segments_[0] = Segment{pointCount, false};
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

void SplineObject::ExchangeGeometry(BaseObject& other)
{
    PointObject::ExchangeGeometry(other);
    auto& target = static_cast<SplineObject&>(other);
    std::swap(tangents_, target.tangents_);
    std::swap(segments_, target.segments_);
    std::swap(segmentCount_, target.segmentCount_);
    // The evaluators describe the points they were built from, and the copies they came from
    // hold other points now.
    ReleaseEvaluator(evaluator_);
    ReleaseEvaluator(target.evaluator_);
    origin_ = {};
    target.origin_ = {};
}

SplineEvaluator* SplineObject::Evaluator() const
{
    if (EvaluatorMatches(evaluator_, evaluatorDirty_, *this))
        return evaluator_;
    return RebuildEvaluator();
}

// Out of line, so that the evaluations that inline Evaluator() stay small.
[[gnu::noinline]] SplineEvaluator* SplineObject::RebuildEvaluator() const
{
    ReleaseEvaluator(evaluator_);
    evaluator_ = BuildEvaluator(*this);
    evaluatorDirty_ = GetDirty(DIRTYFLAGS::DATA);
    ShareWithOrigin();
    return evaluator_;
}

void SplineObject::ShareWithOrigin() const
{
    const CopyOrigin origin = origin_;
    origin_ = {};
    if (!evaluator_ || origin.serial == 0 || GetDirty(DIRTYFLAGS::DATA) != origin.copyDirty)
        return;
    SplineObject* source = dynamic_cast<SplineObject*>(BaseList2D::FindBySerial(origin.serial));
    if (!source || source->GetDirty(DIRTYFLAGS::DATA) != origin.sourceDirty ||
        EvaluatorMatches(source->evaluator_, source->evaluatorDirty_, *source))
        return;
    ReleaseEvaluator(source->evaluator_);
    source->evaluator_ = ShareEvaluator(evaluator_);
    source->evaluatorDirty_ = origin.sourceDirty;
}

Vector SplineObject::SplinePointAnew(Float t, Int32 segment, const Vector* padr) const
{
    if (!padr)
        if (const SplineEvaluator* ev = Evaluator())
            return ev->Point(t, segment);
    const Vector* points = padr ? padr : GetPointR();
    if (t >= 1.0)
        return BuiltSegmentEnd(*this, points, segment);
    const auto point = [](const SpanCubic& span, Float u, Int32) { return span.PointAt(u); };
    return VisitBuiltSpan(*this, points, t, segment, point);
}

Vector SplineObject::GetSplineTangent(Float t, Int32 segment) const
{
    // dp/dt = dp/du * du/dt, and every span covers 1 / spanCount of t.
    const auto tangent = [](const SpanCubic& span, Float u, Int32 spanCount)
    { return span.DerivativeAt(u) * static_cast<Float>(spanCount); };
    if (const SplineEvaluator* ev = Evaluator())
        return ev->VisitSpan(t, segment, tangent);
    return VisitBuiltSpan(*this, GetPointR(), t, segment, tangent);
}

namespace
{

// A line point for every 5 degrees a span turns, at level of detail 1, and at most this many
// per span.
constexpr Float kLineTurnPerPoint = 5.0 * 3.141592653589793 / 180.0;
constexpr Int32 kMostLinePieces = 64;
// The steps a span's turn is measured in.
constexpr Int32 kTurnSteps = 8;

// How far the curve of segment turns from natural parameter t0 to t1: the sum of the angles
// between its directions at kTurnSteps + 1 even places (places without a direction skipped).
Float SpanTurn(const SplineObject& spline, Int32 segment, Float t0, Float t1)
{
    Float turn = 0.0;
    Vector last;
    for (Int32 i = 0; i <= kTurnSteps; ++i)
    {
        const Vector direction = spline.GetSplineTangent(t0 + (t1 - t0) * i / kTurnSteps, segment);
        const Float lengths = last.GetLength() * direction.GetLength();
        if (lengths > 0.0)
            turn += std::acos(std::clamp(Dot(last, direction) / lengths, -1.0, 1.0));
        if (direction.GetLength() > 0.0)
            last = direction;
    }
    return turn;
}

// The pieces span k of spans of a segment is cut into for a line at most turnPerPiece apart:
// one for a straight span.
Int32 LinePieces(const SplineObject& spline, Int32 segment, Int32 k, Int32 spans,
                 Float turnPerPiece)
{
    if (spline.GetInterpolationType() == SPLINETYPE::LINEAR)
        return 1;
    const Float turn =
        SpanTurn(spline, segment, static_cast<Float>(k) / spans, static_cast<Float>(k + 1) / spans);
    if (!(turn > 0.0))
        return 1;
    return static_cast<Int32>(std::min<Float>(std::ceil(turn / turnPerPiece), kMostLinePieces));
}

// The line points of one segment: its spans' pieces (pieces[k] for span k), each vertex and
// each piece's start, then the segment's end.
struct SegmentLine
{
    SegmentPoints points;
    Int32 spans = 0;
    Int32* pieces = nullptr;

    Int64 PointCount() const
    {
        if (points.count <= 1)
            return points.count;
        Int64 count = 1;
        for (Int32 k = 0; k < spans; ++k)
            count += pieces[k];
        return count;
    }
};

// Writes the line points of segment, from line point first on, with their parameters; length
// data measures the segment for the uniform ones. False when a segment of two or more points
// cannot be measured.
Bool WriteSegmentLine(const SplineObject& spline, Int32 segment, const SegmentLine& seg,
                      SplineLengthData& length, LineObject& line, Int32 first)
{
    Vector* points = line.GetPointW() + first;
    LineParameter* parameters = line.GetParameterW() + first;
    if (seg.points.count <= 1)
    {
        for (Int32 at = 0; at < seg.points.count; ++at)
        {
            points[at] = spline.GetSplinePoint(0.0, segment);
            parameters[at] = {};
        }
        return true;
    }
    if (!length.Init(&spline, segment))
        return false;
    const auto write = [&](Int32 at, Float t)
    {
        points[at] = spline.GetSplinePoint(t, segment);
        parameters[at] = {t, length.NaturalToUniform(t)};
    };
    Int32 at = 0;
    for (Int32 k = 0; k < seg.spans; ++k)
    {
        // In whole numbers over one denominator, so that a vertex's parameter is k / spans
        // exactly, as GetSegmentLength takes it.
        const Float denominator = static_cast<Float>(seg.spans) * seg.pieces[k];
        for (Int32 i = 0; i < seg.pieces[k]; ++i)
            write(at++, (static_cast<Float>(k) * seg.pieces[k] + i) / denominator);
    }
    write(at, 1.0);
    return true;
}

} // namespace

LineObject* SplineObject::GetLineObject(const BaseDocument*, Float lod, BaseThread*) const
{
    if (!(lod > 0.0) || !std::isfinite(lod))
        return nullptr;
    const Float turnPerPiece = kLineTurnPerPoint / lod;
    const Int32 records = SegmentRecordCount(*this);
    SegmentLine* segs = NewMemClear<SegmentLine>(records);
    SplineLengthData* length = SplineLengthData::Alloc();
    LineObject* line = nullptr;
    Bool ok = segs && length;
    Int64 total = 0;
    SegmentPoints at;
    for (Int32 s = 0; ok && s < records; ++s)
    {
        at = s == 0 ? ResolveSegment(*this, 0) : SegmentStartingAt(*this, s, at.first + at.count);
        SegmentLine& seg = segs[s];
        seg.points = at;
        seg.spans = at.count <= 1 ? 0 : SpanCount(at);
        seg.pieces = seg.spans > 0 ? NewMemClear<Int32>(seg.spans) : nullptr;
        ok = seg.spans == 0 || seg.pieces;
        for (Int32 k = 0; ok && k < seg.spans; ++k)
            seg.pieces[k] = LinePieces(*this, s, k, seg.spans, turnPerPiece);
        total += ok ? seg.PointCount() : 0;
    }
    ok = ok && total <= INT32_MAX;
    if (ok)
        line = LineObject::Alloc(static_cast<Int32>(total), GetSegmentCount() > 0 ? records : 0);
    Int32 first = 0;
    for (Int32 s = 0; line && s < records; ++s)
    {
        if (!WriteSegmentLine(*this, s, segs[s], *length, *line, first))
        {
            LineObject::Free(line);
            break;
        }
        const Int32 count = static_cast<Int32>(segs[s].PointCount());
        if (line->GetSegmentCount() > 0)
            line->GetSegmentW()[s] = count;
        first += count;
    }
    for (Int32 s = 0; segs && s < records; ++s)
        DeleteMem(segs[s].pieces);
    DeleteMem(segs);
    SplineLengthData::Free(length);
    return line;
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
    ReleaseEvaluator(target->evaluator_);
    target->SetDirty(DIRTYFLAGS::DATA);
    // The copy is the same curve: it shares this spline's evaluator (and the length table that
    // remembers), or else hands this spline the first one it builds. Builds that work on
    // copies of unchanged splines so measure them only once.
    if (EvaluatorMatches(evaluator_, evaluatorDirty_, *this))
    {
        target->evaluator_ = ShareEvaluator(evaluator_);
        target->evaluatorDirty_ = target->GetDirty(DIRTYFLAGS::DATA);
        target->origin_ = {};
    }
    else
    {
        target->origin_ = {GetSerial(), GetDirty(DIRTYFLAGS::DATA),
                           target->GetDirty(DIRTYFLAGS::DATA)};
    }
    return true;
}

namespace
{

// Samples of the length table. Between samples the mapping is linear, so each sample must
// cover little enough of the curve for searches that step by 0.0001 of the length to see a
// smooth one. 64 per span (at least 512) see to that on any spline. Long splines need fewer
// per span: from 65536 samples on they start with 4 per span, and take twice as many, up to
// 64, while a sample covers more than 1/16384 of the length; so measuring stays cheap per
// point where the spans are alike.
constexpr Int64 kSamplesPerSpan = 64;
constexpr Int64 kMinSamples = 512;
constexpr Int64 kManySamples = 1 << 16;
constexpr Int64 kFewSamplesPerSpan = 4;
constexpr Float kLongestSampleShare = 1.0 / 16384;
// Bucket indices are Int32.
constexpr Int64 kMostSamples = INT32_MAX - 1;

Int64 FirstSampleCount(Int64 spans)
{
    return std::max(std::clamp(spans * kSamplesPerSpan, kMinSamples, kManySamples),
                    spans * kFewSamplesPerSpan);
}

// The chords of a run of consecutive samples, in structure-of-arrays form so that their
// points and lengths are computed many at a time: sample m runs from end point m through
// its middle point to end point m + 1.
struct ChordRun
{
    static constexpr Int64 kSamples = 64;

    Float midT[kSamples], endT[kSamples];
    Float endX[kSamples + 1], endY[kSamples + 1], endZ[kSamples + 1];
    Float midX[kSamples], midY[kSamples], midZ[kSamples];
    // Squared lengths and then lengths: whole chords, first halves, second halves.
    Float lengths[3 * kSamples];
};

// PointAt u = at[i] - first for the count places at, all of them on span s (which
// starts at span place first).
[[gnu::always_inline]] inline void EvaluateSpan(const SpanCubic s, Float first, const Float* at,
                                                Int64 count, Float* x, Float* y, Float* z)
{
    for (Int64 i = 0; i < count; ++i)
    {
        const Float u = at[i] - first;
        x[i] = s.a.x + (s.b.x + (s.c.x + s.d.x * u) * u) * u;
        y[i] = s.a.y + (s.b.y + (s.c.y + s.d.y * u) * u) * u;
        z[i] = s.a.z + (s.b.z + (s.c.z + s.d.z * u) * u) * u;
    }
}

// The points of one segment read straight from the evaluator's spans, by the same
// arithmetic as GetSplinePoint but without its per-call checks.
class SpanPoints
{
  public:
    SpanPoints(const SplineEvaluator& ev, Int32 segment)
        : spans_(ev.spans + ev.ranges[segment].first), count_(ev.ranges[segment].count)
    {
    }

    // The points at the count (at most ChordRun::kSamples) rising parameters t, 0 or above.
    [[gnu::always_inline]] void Evaluate(const Float* t, Int64 count, Float* x, Float* y,
                                         Float* z) const
    {
        // Each parameter's place in units of spans, as SpanPosition computes it; parameters
        // of lengths are numbers never below 0, so only its clamp to 1 is left. Rounding is
        // monotonic, so clamping the product to spans gives the same number, and a select
        // of the product runs packed.
        Float at[ChordRun::kSamples];
        const Float spans = static_cast<Float>(count_);
        for (Int64 m = 0; m < count; ++m)
        {
            const Float place = t[m] * spans;
            at[m] = place < spans ? place : spans;
        }
        // Rising parameters visit the spans in runs, each a polynomial of fixed coefficients
        // that ends at the first parameter of the next span.
        const Int32 last = count_ - 1;
        for (Int64 m = 0; m < count;)
        {
            const Int32 span = std::min(static_cast<Int32>(at[m]), last);
            const Int64 end =
                span == last
                    ? count
                    : std::lower_bound(at + m + 1, at + count, static_cast<Float>(span + 1)) - at;
            EvaluateSpan(spans_[span], static_cast<Float>(span), at + m, end - m, x + m, y + m,
                         z + m);
            m = end;
        }
    }

  private:
    const SpanCubic* spans_;
    Int32 count_;
};

// The points of one segment through GetSplinePoint, for a spline without an evaluator.
struct SplinePoints
{
    const SplineObject& spline;
    Int32 segment;

    void Evaluate(const Float* t, Int64 count, Float* x, Float* y, Float* z) const
    {
        for (Int64 m = 0; m < count; ++m)
        {
            const Vector p = spline.GetSplinePoint(t[m], segment);
            x[m] = p.x;
            y[m] = p.y;
            z[m] = p.z;
        }
    }
};

// The square of the length of (x, y, z), rounded as Vector::GetLength rounds it.
Float SquaredLength(Float x, Float y, Float z)
{
    return x * x + y * y + z * z;
}

// values[i] = sqrt(values[i]); every root rounds exactly.
[[gnu::always_inline]] inline void TakeSquareRoots(Float* values, Int64 count)
{
    for (Int64 i = 0; i < count; ++i)
        values[i] = std::sqrt(values[i]);
}

// Adds the count samples of run to the running total, writing each new total to table.
// Each sample is its two half chords, improved by Richardson extrapolation against its
// whole chord (a chord sum's error falls with the square of the step).
[[gnu::always_inline]] inline Float AccumulateRun(ChordRun& run, Int64 count, Float total,
                                                  Float* table)
{
    Float* whole = run.lengths;
    Float* first = run.lengths + count;
    Float* second = run.lengths + 2 * count;
    for (Int64 m = 0; m < count; ++m)
    {
        whole[m] = SquaredLength(run.endX[m + 1] - run.endX[m], run.endY[m + 1] - run.endY[m],
                                 run.endZ[m + 1] - run.endZ[m]);
        first[m] = SquaredLength(run.midX[m] - run.endX[m], run.midY[m] - run.endY[m],
                                 run.midZ[m] - run.endZ[m]);
        second[m] = SquaredLength(run.endX[m + 1] - run.midX[m], run.endY[m + 1] - run.midY[m],
                                  run.endZ[m + 1] - run.midZ[m]);
    }
    TakeSquareRoots(run.lengths, 3 * count);
    for (Int64 m = 0; m < count; ++m)
    {
        const Float halves = first[m] + second[m];
        whole[m] = halves + (halves - whole[m]) / 3.0;
    }
#pragma GCC unroll 4
    for (Int64 m = 0; m < count; ++m)
    {
        total += whole[m];
        table[m] = total;
    }
    return total;
}

// 0, 1, 2, ... as Floats: a sample's index is its run's first index plus one of these, the
// same number as the sum's conversion, but converted without a conversion per sample.
constexpr auto kRunPlaces = []
{
    std::array<Float, ChordRun::kSamples> places{};
    for (size_t m = 0; m < places.size(); ++m)
        places[m] = static_cast<Float>(m);
    return places;
}();

// Fills table[1..samples] with the cumulative length at natural parameters i / samples of
// the curve that points trace, and answers the total.
template <typename Points>
[[gnu::always_inline]] inline Float MeasureCurve(const Points& points, Int64 samples, Float* table)
{
    const Float step = 1.0 / static_cast<Float>(samples);
    const Float halfStep = 0.5 * step;
    ChordRun run;
    const Float zero = 0.0;
    points.Evaluate(&zero, 1, run.endX, run.endY, run.endZ);
    Float total = 0.0;
    for (Int64 first = 1; first <= samples; first += ChordRun::kSamples)
    {
        const Int64 count = std::min(ChordRun::kSamples, samples - first + 1);
        const Float firstPlace = static_cast<Float>(first);
        for (Int64 m = 0; m < count; ++m)
        {
            const Float t = (firstPlace + kRunPlaces[m]) * step;
            run.midT[m] = t - halfStep;
            run.endT[m] = t;
        }
        points.Evaluate(run.midT, count, run.midX, run.midY, run.midZ);
        points.Evaluate(run.endT, count, run.endX + 1, run.endY + 1, run.endZ + 1);
        total = AccumulateRun(run, count, total, table + first);
        run.endX[0] = run.endX[count];
        run.endY[0] = run.endY[count];
        run.endZ[0] = run.endZ[count];
    }
    return total;
}

// MeasureCurve of the evaluator's spans, as many samples at a time as the processor's packed
// arithmetic takes. Without fused multiply-adds every operation rounds as it does one at a
// time, so every machine gets the same numbers.
__attribute__((target_clones("avx", "default"))) Float
MeasureSpans(const SplineEvaluator& ev, Int32 segment, Int64 samples, Float* table)
{
    return MeasureCurve(SpanPoints(ev, segment), samples, table);
}

// A table of samples + 1 lengths (the first 0, then the end mark) and samples buckets for
// segment, its arrays in its own block and left for the measurement or copy to fill; or null.
LengthTable* AllocLengthTable(Int32 segment, Int64 samples)
{
    static_assert(sizeof(LengthTable) % alignof(Float) == 0);
    void* block = HostAlloc(sizeof(LengthTable) + sizeof(Float) * static_cast<size_t>(samples + 2) +
                            sizeof(Int32) * static_cast<size_t>(samples));
    if (!block)
        return nullptr;
    LengthTable* table = new (block) LengthTable();
    table->segment = segment;
    table->samples = samples;
    table->sampleCount = static_cast<Float>(samples);
    if ((samples & (samples - 1)) == 0)
        table->inverse = 1.0 / static_cast<Float>(samples);
    table->lengths = reinterpret_cast<Float*>(table + 1);
    table->lengths[0] = 0.0;
    table->lengths[samples + 1] = kInfinity;
    table->firsts = reinterpret_cast<Int32*>(table->lengths + samples + 2);
    return table;
}

// Copies what table holds into copy, a table of the same sample count with arrays of its own.
void CopyInto(LengthTable& copy, const LengthTable& table)
{
    copy.segment = table.segment;
    copy.length = table.length;
    std::memcpy(copy.lengths, table.lengths,
                sizeof(Float) * static_cast<size_t>(table.samples + 1));
    std::memcpy(copy.firsts, table.firsts, sizeof(Int32) * static_cast<size_t>(table.samples));
}

LengthTable* CopyLengthTable(const LengthTable& table)
{
    LengthTable* copy = AllocLengthTable(table.segment, table.samples);
    if (copy)
        CopyInto(*copy, table);
    return copy;
}

// A table of its own that reads the arrays of table, or null.
LengthTable* ShareLengthTable(LengthTable& table)
{
    LengthTable* share = NewObjClear<LengthTable>(table);
    if (!share)
        return nullptr;
    share->references = 1;
    share->source = table.source ? table.source : &table;
    ++share->source->references;
    return share;
}

// Fills the buckets' first samples in one walk along the lengths. The searches only start
// there, so a bucket's first target need not be rounded as theirs are.
void IndexTable(LengthTable& table)
{
    const Float bucketLength = table.length / static_cast<Float>(table.samples);
    Int64 above = 1;
    for (Int64 b = 0; b < table.samples; ++b)
    {
        const Float target = static_cast<Float>(b) * bucketLength;
        while (table.lengths[above] <= target) // the end mark stops it
            ++above;
        table.firsts[b] = static_cast<Int32>(above);
    }
}

// Keeps a copy of table for the next measurements of its segment, which share it. Remembering
// is an optimisation only: without memory for the copy, the next measurement measures.
void RememberLengths(SplineEvaluator& ev, const LengthTable& table)
{
    if (ev.length && ev.length->references == 1 && ev.length->samples == table.samples)
    {
        CopyInto(*ev.length, table);
        return;
    }
    FreeTable(ev.length);
    ev.length = CopyLengthTable(table);
}

// A measurement of segment at this sample count, from the evaluator's spans when there is an
// evaluator, point by point otherwise; both give the same numbers. Null for a zero or
// non-finite length, or without memory for the table.
LengthTable* MeasureSegment(const SplineObject& spline, const SplineEvaluator* ev, Int32 segment,
                            Int64 samples)
{
    LengthTable* table = AllocLengthTable(segment, samples);
    if (!table)
        return nullptr;
    table->length = ev ? MeasureSpans(*ev, segment, samples, table->lengths)
                       : MeasureCurve(SplinePoints{spline, segment}, samples, table->lengths);
    if (!(table->length > 0.0) || !std::isfinite(table->length))
    {
        FreeTable(table);
        return nullptr;
    }
    IndexTable(*table);
    return table;
}

// Whether a sample of table, measured at fewer than most samples, covers too much of the
// length.
Bool NeedsMoreSamples(const LengthTable& table, Int64 most)
{
    if (table.samples >= most)
        return false;
    const Float longest = table.length * kLongestSampleShare;
    for (Int64 i = 0; i < table.samples; ++i)
        if (table.lengths[i + 1] - table.lengths[i] > longest)
            return true;
    return false;
}

// The length table of segment, of spans spans: one sharing the arrays of the table the
// evaluator remembers, or else a measurement with as many samples as the curve needs, which
// the evaluator then remembers. Null when no measurement is possible.
LengthTable* SegmentLengths(const SplineObject& spline, SplineEvaluator* ev, Int32 segment,
                            Int64 spans)
{
    if (ev && ev->length && ev->length->segment == segment)
        return ShareLengthTable(*ev->length);
    Int64 samples = FirstSampleCount(spans);
    if (samples > kMostSamples)
        return nullptr;
    const Int64 most = std::min(spans * kSamplesPerSpan, kMostSamples);
    LengthTable* table = MeasureSegment(spline, ev, segment, samples);
    while (table && NeedsMoreSamples(*table, most))
    {
        samples = std::min(samples * 2, most);
        FreeTable(table);
        table = MeasureSegment(spline, ev, segment, samples);
    }
    if (table && ev)
        RememberLengths(*ev, *table);
    return table;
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
    FreeTable(table_);
}

Bool SplineLengthData::Init(const SplineObject* spline, Int32 segment, Int32 flags)
{
    FreeTable(table_);
    length_ = 0.0;
    spans_ = 0;
    if (!spline)
        return false;
    SplineEvaluator* ev = spline->Evaluator();
    const Int64 spans = ev ? ev->SpanCount(segment) : SpanCount(ResolveSegment(*spline, segment));
    if (spans == 0)
        return false;
    table_ = SegmentLengths(*spline, ev, segment, spans);
    if (!table_)
        return false;
    length_ = table_->length;
    spans_ = static_cast<Int32>(spans);
    return true;
}

Float SplineLengthData::VertexUniform(Int32 j) const
{
    if (spans_ == 0 || j <= 0)
        return 0.0;
    return NaturalToUniform(static_cast<Float>(std::min(j, spans_)) / spans_);
}

Float SplineLengthData::NaturalToUniform(Float t) const
{
    if (!(t > 0.0)) // also NaN
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    if (!table_)
        return t;
    const Float* lengths = table_->lengths;
    const Int64 samples = table_->samples;
    const Float x = t * samples;
    const Int64 i = std::min<Int64>(static_cast<Int64>(x), samples - 1);
    const Float length = lengths[i] + (x - static_cast<Float>(i)) * (lengths[i + 1] - lengths[i]);
    return std::min(1.0, length / length_);
}
