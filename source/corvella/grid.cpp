#include "corvella/grid.h"

#include "corvella/corner_search.h"
#include "corvella/host_blocks.h"
#include "corvella/interior_fill.h"
#include "corvella/patch_settings.h"
#include "corvella/spline_access.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace
{

constexpr Int32 kQuadBorders = 4;
constexpr Int32 kTriangleBorders = 3;
constexpr Float kCornerSearchLimit = 100000.0;
// How far a search from a hint start reaches along a closed spline when no end is given.
constexpr Float kHintReach = 0.6;

// The arc-length data of every border spline, released with the scope.
class BorderLengths
{
  public:
    // False when a length data cannot be allocated or a spline cannot be measured.
    Bool Measure(const PatchSide* sides, Int32 count)
    {
        for (Int32 k = 0; k < count; ++k)
        {
            data_[k].reset(SplineLengthData::Alloc());
            if (!data_[k] || !data_[k]->Init(sides[k].spline, 0, 0))
                return false;
        }
        return true;
    }
    const SplineLengthData* operator[](Int32 k) const { return data_[k].get(); }

  private:
    LengthDataPtr data_[kQuadBorders];
};

// A hint parameter counts when it is a finite number of 0 or more.
Bool HasParam(Float x)
{
    return std::isfinite(x) && x >= 0.0;
}

Float SideDirection(const PatchSide& side)
{
    return std::isfinite(side.direction) ? side.direction : 0.0;
}

// Where the corner search runs along a border: from the side's start when it has one, to
// its end or as far as its direction suggests; otherwise the stored range.
ParamRange SearchRange(const PatchSide& side, ParamRange stored)
{
    if (!HasParam(side.start))
        return stored;
    if (HasParam(side.end))
        return {side.start, side.end};
    const Bool closed = side.spline->IsClosed();
    if (SideDirection(side) >= 0.0)
        return {side.start, closed ? side.start + kHintReach : 1.0};
    return {side.start, closed ? side.start - kHintReach : 0.0};
}

// Corner k is where border k meets border k + 1: its point, the parameter at which border k
// ends and the one at which border k + 1 starts. False when a corner is not found.
Bool FindCorners(const PatchSide* sides, const BorderLengths& lengths, const GridSettings& settings,
                 Int32 count, Bool round, Vector* corners, Float* starts, Float* ends)
{
    ParamRange ranges[kQuadBorders];
    for (Int32 k = 0; k < count; ++k)
        ranges[k] = SearchRange(sides[k], UnwrapRange(settings.ranges[k]));
    for (Int32 k = 0; k < count; ++k)
    {
        const Int32 m = (k + 1) % count;
        Float tA = 0.0;
        Float tB = 0.0;
        const Float distance = FindClosestApproach(
            sides[k].spline, lengths[k], sides[m].spline, lengths[m], ranges[k].start,
            ranges[m].start, ranges[k].end, ranges[m].end, kCornerSearchLimit, settings.cornerStep,
            tA, tB, corners[k], sides[k].mode);
        if (distance < 0.0)
            return false;
        ends[k] = round ? RoundToThousandth(tA) : tA;
        starts[m] = round ? RoundToThousandth(tB) : tB;
    }
    return true;
}

// A border running against its spline's parameter ends below its start, so that its row
// runs through the wrap point when needed.
void FixDirections(const PatchSide* sides, Int32 count, const Float* starts, Float* ends)
{
    for (Int32 k = 0; k < count; ++k)
    {
        const Float direction = SideDirection(sides[k]);
        if (ends[k] > starts[k] && direction < 0.0)
            ends[k] -= 1.0;
        else if (ends[k] < starts[k] && direction > 0.0)
            ends[k] += 1.0;
    }
}

// Border positions 1 to n - 1 at the spacing values between start and end; place(i) names
// the point of position i.
template <typename Place>
void PlaceBorderRow(const PatchSide& side, const SplineLengthData* length, Float start, Float end,
                    const Float* values, Int32 n, Vector* points, Place place)
{
    const Matrix mg = side.spline->GetMg();
    for (Int32 i = 1; i < n; ++i)
        points[place(i)] =
            GlobalSplinePoint(side.spline, length, mg, start + (end - start) * values[i]);
}

// Quad layout: the point of border k's position i.
Int32 QuadBorderPoint(Int32 k, Int32 i, Int32 u, Int32 v)
{
    const Int32 row = u + 1;
    switch (k)
    {
    case 0:
        return i;
    case 1:
        return i * row + u;
    case 2:
        return v * row + u - i;
    default:
        return (v - i) * row;
    }
}

// Quad layout: corners and border rows. False on any failure.
Bool PlaceQuadBorders(const PatchSide* sides, Vector* points, const GridSettings& settings, Int32 u,
                      Int32 v, Float* starts, Float* ends)
{
    BorderLengths lengths;
    if (!lengths.Measure(sides, kQuadBorders))
        return false;
    Vector corners[kQuadBorders];
    if (!FindCorners(sides, lengths, settings, kQuadBorders, true, corners, starts, ends))
        return false;
    for (Int32 k = 0; k < kQuadBorders; ++k)
        points[QuadBorderPoint((k + 1) % kQuadBorders, 0, u, v)] = corners[k];
    FixDirections(sides, kQuadBorders, starts, ends);

    const HostBlock<Float> values = AllocHostBlock<Float>(std::max(u, v) + 1);
    if (!values)
        return false;
    for (Int32 k = 0; k < kQuadBorders; ++k)
    {
        const Int32 n = k % 2 == 0 ? u : v;
        BuildSpacing(settings.spacing[k], n, values.get());
        PlaceBorderRow(sides[k], lengths[k], starts[k], ends[k], values.get(), n, points,
                       [=](Int32 i) { return QuadBorderPoint(k, i, u, v); });
    }
    return true;
}

// list[k * (n + 1) + i] is the point of border k's position i, i = 0 to n.
void ListTriangleBorders(Int32 n, Int32* list)
{
    const TriangleGridIndex p{n};
    for (Int32 i = 0; i <= n; ++i)
    {
        list[i] = p(0, i);
        list[(n + 1) + i] = p(i, n - i);
        list[2 * (n + 1) + i] = p(n - i, 0);
    }
}

// Border k runs along row 0 of region k up to its middle, then along column 0 of region
// k + 1 down to that region's corner.
void ListThreeQuadBorders(Int32 n, Int32* list)
{
    const ThreeQuadGridIndex p{n / 2};
    for (Int32 k = 0; k < kTriangleBorders; ++k)
        for (Int32 i = 0; i <= n; ++i)
            list[k * (n + 1) + i] = i < p.h ? p(k, 0, i) : p(k + 1, n - i, 0);
}

// Triangle and three-quad layouts: corners and border rows. False on any failure.
Bool PlaceTriangleBorders(const PatchSide* sides, Vector* points, const GridSettings& settings,
                          Int32 n, Bool threeQuads, Float* starts, Float* ends)
{
    BorderLengths lengths;
    if (!lengths.Measure(sides, kTriangleBorders))
        return false;
    Vector corners[kTriangleBorders];
    if (!FindCorners(sides, lengths, settings, kTriangleBorders, false, corners, starts, ends))
        return false;

    const HostBlock<Int32> list = AllocHostBlock<Int32>(Int64(kTriangleBorders) * (n + 1));
    if (!list)
        return false;
    if (threeQuads)
        ListThreeQuadBorders(n, list.get());
    else
        ListTriangleBorders(n, list.get());
    // Corner k ends border k and starts border k + 1.
    for (Int32 k = 0; k < kTriangleBorders; ++k)
        points[list[((k + 1) % kTriangleBorders) * (n + 1)]] = corners[k];
    FixDirections(sides, kTriangleBorders, starts, ends);

    const HostBlock<Float> values = AllocHostBlock<Float>(Int64(n) + 1);
    if (!values)
        return false;
    for (Int32 k = 0; k < kTriangleBorders; ++k)
    {
        BuildSpacing(settings.spacing[k], n, values.get());
        const Int32* border = list.get() + Int64(k) * (n + 1);
        PlaceBorderRow(sides[k], lengths[k], starts[k], ends[k], values.get(), n, points,
                       [=](Int32 i) { return border[i]; });
    }
    return true;
}

Bool ValidTriangleCount(Int64 n, Bool threeQuads)
{
    return n >= 1 && !(threeQuads && n % 2 != 0);
}

// Whether a layout's count is one the builders can index: above 0 and within Int32.
Bool UsableCount(Int64 count)
{
    return count > 0 && FitsInt32(count);
}

} // namespace

ParamRange UnwrapRange(ParamRange range)
{
    if (range.start > range.end)
        range.start -= 1.0;
    return range;
}

Float RoundToThousandth(Float x)
{
    return std::floor(x * 1000.0 + 0.5) * 0.001;
}

Bool FitsInt32(Int64 count)
{
    return count >= 0 && count <= std::numeric_limits<Int32>::max();
}

Int64 QuadGridPointCount(Int64 u, Int64 v)
{
    return u < 1 || v < 1 ? 0 : (u + 1) * (v + 1);
}

Int64 TriangleGridPointCount(Int64 n, Bool threeQuads)
{
    if (!ValidTriangleCount(n, threeQuads))
        return 0;
    if (threeQuads)
        return 3 * (n / 2) * (n / 2 + 1) + 1;
    return (n + 1) * (n + 2) / 2;
}

Int64 TriangleGridPolygonCount(Int64 n, Bool threeQuads)
{
    if (!ValidTriangleCount(n, threeQuads))
        return 0;
    return threeQuads ? 3 * (n / 2) * (n / 2) : n * n;
}

Int32 BuildQuadGrid(PatchSide sides[4], Vector* points, CPolygon* polygons,
                    const GridSettings& settings, Int32 u, Int32 v, Float starts[4], Float ends[4])
{
    const Int64 pointCount = QuadGridPointCount(u, v);
    if (!UsableCount(pointCount))
        return 0;
    assert(sides && points && polygons && starts && ends);
    if (!PlaceQuadBorders(sides, points, settings, u, v, starts, ends))
        return 0;
    return FillPatchInterior(points, polygons, nullptr, u, v);
}

Int32 BuildQuadGrid(PatchSide sides[4], Vector* points, CPolygon* polygons, const BaseContainer* bc,
                    Int32 u, Int32 v, Float starts[4], Float ends[4])
{
    return BuildQuadGrid(sides, points, polygons, ReadGridSettings(bc), u, v, starts, ends);
}

Int32 BuildTriangleGrid(PatchSide sides[3], Vector* points, CPolygon* polygons,
                        const GridSettings& settings, Int32 n, Float starts[3], Float ends[3],
                        Bool threeQuads)
{
    if (!UsableCount(TriangleGridPointCount(n, threeQuads)) ||
        !UsableCount(TriangleGridPolygonCount(n, threeQuads)))
        return 0;
    assert(sides && points && polygons && starts && ends);
    if (!PlaceTriangleBorders(sides, points, settings, n, threeQuads, starts, ends))
        return 0;
    if (threeQuads)
        return FillThreeQuadInterior(points, polygons, n);
    return FillTriangleInterior(points, polygons, n);
}

Int32 BuildTriangleGrid(PatchSide sides[3], Vector* points, CPolygon* polygons,
                        const BaseContainer* bc, Int32 n, Float starts[3], Float ends[3],
                        Bool threeQuads)
{
    return BuildTriangleGrid(sides, points, polygons, ReadGridSettings(bc), n, starts, ends,
                             threeQuads);
}
