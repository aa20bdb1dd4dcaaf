#include "corvella/border_order.h"

#include "corvella/corner_search.h"
#include "corvella/host_blocks.h"

#include <cassert>

namespace
{

constexpr Int32 kMaxBorders = 4;
// Only pairs closer than this count; splines further apart do not meet.
constexpr Float kDistanceLimit = 100000.0;
constexpr Float kStartStep = 1.0;

struct MeasuredSplines
{
    SplineObject* const* splines;
    LengthDataPtr lengths[kMaxBorders];

    // The distance of the closest approach of splines i and j; negative when none is found.
    Float Distance(Int32 i, Int32 j) const
    {
        Float tA = 0.0;
        Float tB = 0.0;
        Vector midpoint;
        return FindClosestApproach(splines[i], lengths[i].get(), splines[j], lengths[j].get(), 0.0,
                                   0.0, 1.0, 1.0, kDistanceLimit, kStartStep, tA, tB, midpoint,
                                   CORNER_SEARCH_RANGES);
    }
};

// Length data for each spline; false when one cannot be allocated or set up.
Bool MeasureLengths(MeasuredSplines& measured, Int32 count)
{
    for (Int32 i = 0; i < count; ++i)
    {
        measured.lengths[i].reset(SplineLengthData::Alloc());
        if (!measured.lengths[i] || !measured.lengths[i]->Init(measured.splines[i], 0, 0))
            return false;
    }
    return true;
}

// The index of the spline nearest to the first, or -1 when a distance cannot be measured.
Int32 NearestToFirst(const MeasuredSplines& measured, Int32 count)
{
    Float best = measured.Distance(0, 1);
    if (best < 0.0)
        return -1;
    Int32 nearest = 1;
    for (Int32 j = 2; j < count; ++j)
    {
        const Float distance = measured.Distance(0, j);
        if (distance < 0.0)
            return -1;
        if (distance < best)
        {
            best = distance;
            nearest = j;
        }
    }
    return nearest;
}

// The loop order as indices into the given list, the second border at index second.
void LoopOrder(const MeasuredSplines& measured, Int32 count, Int32 second, Int32* order)
{
    order[0] = 0;
    order[1] = second;
    Int32 rest[2];
    Int32 restCount = 0;
    for (Int32 i = 1; i < count; ++i)
        if (i != second)
            rest[restCount++] = i;
    if (count == 3)
    {
        order[2] = rest[0];
        return;
    }
    // The distances are compared as measured, also when one of them found nothing.
    const Bool laterIsNearer =
        measured.Distance(second, rest[1]) < measured.Distance(second, rest[0]);
    order[2] = laterIsNearer ? rest[1] : rest[0];
    order[3] = laterIsNearer ? rest[0] : rest[1];
}

} // namespace

Bool OrderBorderSplines(SplineObject** splines, Int32 count)
{
    assert(splines && (count == 3 || count == 4));
    MeasuredSplines measured{splines, {}};
    if (!MeasureLengths(measured, count))
        return false;
    const Int32 second = NearestToFirst(measured, count);
    if (second < 0)
        return false;

    Int32 order[kMaxBorders];
    LoopOrder(measured, count, second, order);
    SplineObject* given[kMaxBorders];
    for (Int32 i = 0; i < count; ++i)
        given[i] = splines[i];
    for (Int32 i = 0; i < count; ++i)
        splines[i] = given[order[i]];
    return true;
}
