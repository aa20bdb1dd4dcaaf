#include "host/mesh/insert_point.h"

#include "host/splines/spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

Vector Lerp(const Vector& a, const Vector& b, Float u)
{
    return a + (b - a) * u;
}

// The first segment of spline as the command sees it.
struct FirstSegment
{
    Int32 count = 0;
    Bool closed = false;
};

FirstSegment FirstSegmentOf(const SplineObject& spline)
{
    const Int32 points = spline.GetPointCount();
    if (spline.GetSegmentCount() == 0)
        return {points, spline.IsClosed()};
    const Segment& record = spline.GetSegmentR()[0];
    return {std::clamp(record.cnt, 0, points), spline.IsClosed() || record.closed};
}

// The new point, where it goes, and the tangents of it and of its span's ends.
struct Insertion
{
    Int32 before = 0; // the span's first point
    Int32 after = 0;  // the span's last point
    Int32 index = 0;  // of the new point
    Vector point;
    Tangent tangent;
    Vector beforeRight;
    Vector afterLeft;
};

// The span of the segment holding parameter t and the new point at t. A Bezier span is split
// by de Casteljau's construction, so that its two halves draw the curve it drew.
Insertion PlanInsertion(const SplineObject& spline, const FirstSegment& segment, Float t)
{
    const Int32 spans = segment.closed ? segment.count : segment.count - 1;
    const Float place = t * spans;
    Insertion plan;
    plan.before = std::min(static_cast<Int32>(place), spans - 1);
    plan.after = (plan.before + 1) % segment.count;
    plan.index = plan.before + 1;
    plan.point = spline.GetSplinePoint(t);
    const Tangent* tangents = spline.GetTangentR();
    if (spline.GetInterpolationType() != SPLINETYPE::BEZIER || !tangents)
        return plan;
    const Float u = place - plan.before;
    const Vector* points = spline.GetPointR();
    const Vector b0 = points[plan.before], b3 = points[plan.after];
    const Vector b1 = b0 + tangents[plan.before].vr, b2 = b3 + tangents[plan.after].vl;
    const Vector b01 = Lerp(b0, b1, u), b12 = Lerp(b1, b2, u), b23 = Lerp(b2, b3, u);
    const Vector b012 = Lerp(b01, b12, u), b123 = Lerp(b12, b23, u);
    plan.point = Lerp(b012, b123, u);
    plan.tangent = {b012 - plan.point, b123 - plan.point};
    plan.beforeRight = b01 - b0;
    plan.afterLeft = b23 - b3;
    return plan;
}

// Opens a place at index in an array of count elements that has room for one more.
template <typename T> void OpenPlace(T* array, Int32 count, Int32 index)
{
    std::memmove(static_cast<void*>(array + index + 1), array + index,
                 sizeof(T) * static_cast<size_t>(count - index));
}

} // namespace

Bool RunInsertPointCommand(ModelingCommandData& data)
{
    if (!data.bc || !data.op || data.op->GetType() != Ospline)
        return false;
    const Float t = data.bc->GetFloat(MDATA_INSERTPOINT_PARAMETER);
    if (data.bc->GetInt32(MDATA_INSERTPOINT_MODE) != 0 || !std::isfinite(t))
        return false;
    auto* spline = static_cast<SplineObject*>(data.op);
    const FirstSegment segment = FirstSegmentOf(*spline);
    const Int32 count = spline->GetPointCount();
    if (segment.count < 2 || count == INT32_MAX)
        return false;

    const Insertion plan = PlanInsertion(*spline, segment, std::clamp(t, 0.0, 1.0));
    const Bool bezier = spline->GetInterpolationType() == SPLINETYPE::BEZIER;
    if (!spline->ResizeObject(count + 1, spline->GetSegmentCount()))
        return false;
    OpenPlace(spline->GetPointW(), count, plan.index);
    OpenPlace(spline->GetTangentW(), count, plan.index);
    spline->GetPointW()[plan.index] = plan.point;
    Tangent* tangents = spline->GetTangentW();
    tangents[plan.index] = plan.tangent;
    if (bezier)
    {
        // The span's last point moved up by one unless it is the segment's first point.
        const Int32 after = plan.after == 0 ? 0 : plan.after + 1;
        tangents[plan.before].vr = plan.beforeRight;
        tangents[after].vl = plan.afterLeft;
    }
    if (spline->GetSegmentCount() > 0)
        ++spline->GetSegmentW()[0].cnt;
    spline->Message(MSG_UPDATE);
    return true;
}
