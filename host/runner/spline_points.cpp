#include "spline_points.h"

#include <cassert>
#include <cstring>

namespace
{

// Moves the elements after index down by one (down) or back up (not down), in an array of
// count elements.
template <typename T> void Shift(T* array, Int32 count, Int32 index, bool down)
{
    const size_t bytes = sizeof(T) * static_cast<size_t>(count - index - 1);
    if (down)
        std::memmove(static_cast<void*>(array + index), array + index + 1, bytes);
    else
        std::memmove(static_cast<void*>(array + index + 1), array + index, bytes);
}

// The segment record that holds point index, or -1 without records (or past them).
Int32 SegmentHolding(const SplineObject& spline, Int32 index)
{
    Int32 end = 0;
    for (Int32 s = 0; s < spline.GetSegmentCount(); ++s)
    {
        end += spline.GetSegmentR()[s].cnt;
        if (index < end)
            return s;
    }
    return -1;
}

} // namespace

bool RemoveSplinePoint(SplineObject& spline, Int32 index)
{
    const Int32 count = spline.GetPointCount();
    assert(index >= 0 && index < count);
    Vector* points = spline.GetPointW();
    Tangent* tangents = spline.GetTangentW();
    const Vector point = points[index];
    const Tangent tangent = tangents[index];
    // The resize keeps the first points, so the removed one goes to the end first.
    Shift(points, count, index, true);
    Shift(tangents, count, index, true);
    points[count - 1] = point;
    tangents[count - 1] = tangent;
    const Int32 segment = SegmentHolding(spline, index);
    if (!spline.ResizeObject(count - 1, spline.GetSegmentCount()))
    {
        Shift(points, count, index, false);
        Shift(tangents, count, index, false);
        points[index] = point;
        tangents[index] = tangent;
        return false;
    }
    if (segment >= 0)
        --spline.GetSegmentW()[segment].cnt;
    return true;
}
