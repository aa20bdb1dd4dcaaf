#include "corvella/grid.h"

#include "corvella/corner_search.h"
#include "corvella/host_blocks.h"
#include "corvella/interior_fill.h"
#include "corvella/patch_settings.h"
#include "corvella/spline_access.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr Int32 kQuadBorders = 4;
constexpr Int32 kTriangleBorders = 3;
constexpr Float kCornerSearchLimit = 100000.0;
// How far a search from a hint start reaches along a closed spline when no end is given.
constexpr Float kHintReach = 0.6;
// The three-quad centre is the mean of three seam estimates.
constexpr Float kExactThird = 0.3333333333333333;
// The weight of each of the triangle interior's six terms: the literal 0.3333333, not an
// exact third, so that patches keep the shape they have always had (the six weigh 0.9999999).
constexpr Float kTriangleTermWeight = 0.3333333;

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

// A blend of six estimates, each built from two of the borders, with s, w and q the
// position's fractions along the three directions of the grid.
void FillTriangleInterior(Vector* points, Int32 n)
{
    const TriangleGridIndex layout{n};
    auto p = [&](Int32 r, Int32 c) -> Vector& { return points[layout(r, c)]; };
    const Vector a = p(0, 0);
    const Vector b = p(0, n);
    const Vector c = p(n, 0);
    for (Int32 r = 1; r <= n - 2; ++r)
    {
        const Float ds = 1.0 / (n - r);
        Float s = ds;
        for (Int32 col = 1; col <= n - 1 - r; ++col, s += ds)
        {
            const Float w = static_cast<Float>(r) / (n - col);
            const Float q = static_cast<Float>(r) / (r + col);
            const Int32 rc = r + col;
            p(r, col) =
                (((p(rc, 0) - c) * q + (p(0, rc) - p(n - rc, rc)) * (1.0 - q) + p(n - col, col)) *
                     w +
                 ((p(r, 0) - a) * (1.0 - s) + (p(r, n - r) - p(0, n - r)) * s + p(0, col)) *
                     (1.0 - w) +
                 ((p(n - col, col) - p(n - col, 0)) * w + (p(0, col) - a) * (1.0 - w) + p(r, 0)) *
                     (1.0 - s) +
                 ((p(0, rc) - b) * (1.0 - q) + (p(rc, 0) - p(rc, n - rc)) * q + p(r, n - r)) * s +
                 ((p(r, 0) - p(0, r)) * (1.0 - s) + (p(r, n - r) - b) * s + p(0, rc)) * (1.0 - q) +
                 ((p(n - col, col) - c) * w + (p(0, col) - p(col, 0)) * (1.0 - w) + p(rc, 0)) * q) *
                kTriangleTermWeight;
        }
    }
}

// Row by row; a repeated last index marks a triangle.
Int32 WriteTriangles(Int32 n, CPolygon* polygons)
{
    const TriangleGridIndex p{n};
    Int32 count = 0;
    for (Int32 r = 0; r < n; ++r)
    {
        for (Int32 c = 0; c < n - r; ++c)
        {
            polygons[count++] = CPolygon(p(r, c), p(r, c + 1), p(r + 1, c));
            if (c < n - r - 1)
                polygons[count++] = CPolygon(p(r, c + 1), p(r + 1, c + 1), p(r + 1, c));
        }
    }
    return count;
}

// Seam k runs from the middle of border k to the centre, stored as row h of region k + 1.
// Each seam point blends the middle, moved by the borders' offsets from their corners, with
// the mean of the two border points beside it; the seam's own estimate of the centre is
// returned.
Vector PlaceSeam(Vector* points, const ThreeQuadGridIndex& p, Int32 k)
{
    const Int32 h = p.h;
    const Vector cornerK = points[p(k, 0, 0)];
    const Vector cornerNext = points[p(k + 1, 0, 0)];
    const Vector middle = points[p(k + 1, h, 0)];
    const Vector middleBefore = points[p(k, h, 0)];
    const Vector middleAfter = points[p(k + 2, h, 0)];
    const Float dw = 0.5 / h;
    Float w = dw;
    for (Int32 j = 1; j < h; ++j, w += dw)
    {
        const Vector left = points[p(k, j, 0)];
        const Vector right = points[p(k + 1, 0, j)];
        points[p(k + 1, h, j)] =
            (middle + ((left - cornerK) + (right - cornerNext)) * 0.5) * (1.0 - w) +
            (left + right) * 0.5 * w;
    }
    return (middle + ((middleBefore - cornerK) + (middleAfter - cornerNext)) * 0.5) * 0.5 +
           (middleBefore + middleAfter) * 0.5 * 0.5;
}

// Moves seam k linearly so that it ends at the centre instead of at its own estimate.
void BendSeamToCentre(Vector* points, const ThreeQuadGridIndex& p, Int32 k, const Vector& shift)
{
    const Float df = 1.0 / p.h;
    Float f = df;
    for (Int32 j = 1; j < p.h; ++j, f += df)
        points[p(k + 1, p.h, j)] += shift * f;
}

// Region k's grid: its own points, then seam k as its last column and the centre.
void MapRegion(const ThreeQuadGridIndex& p, Int32 k, Int32* map)
{
    const Int32 h = p.h;
    for (Int32 r = 0; r <= h; ++r)
        for (Int32 c = 0; c <= h; ++c)
            map[r * (h + 1) + c] = c < h ? p(k, r, c) : r < h ? p(k + 1, h, r) : p.Centre();
}

// The three seams and the centre, then each region as a Coons patch. 0 when the index map
// cannot be allocated.
Int32 FillThreeQuads(Vector* points, CPolygon* polygons, Int32 n)
{
    const ThreeQuadGridIndex p{n / 2};
    const Int32 h = p.h;
    Vector seamEnds[kTriangleBorders];
    Vector sum;
    for (Int32 k = 0; k < kTriangleBorders; ++k)
    {
        seamEnds[k] = PlaceSeam(points, p, k);
        sum += seamEnds[k];
    }
    const Vector centre = sum * kExactThird;
    points[p.Centre()] = centre;
    for (Int32 k = 0; k < kTriangleBorders; ++k)
        BendSeamToCentre(points, p, k, centre - seamEnds[k]);

    const HostBlock<Int32> map = AllocHostBlock<Int32>(Int64(h + 1) * (h + 1));
    if (!map)
        return 0;
    Int32 written = 0;
    for (Int32 k = 0; k < kTriangleBorders; ++k)
    {
        MapRegion(p, k, map.get());
        written += FillPatchInterior(points, polygons + written, map.get(), h, h);
    }
    return written;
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
    if (!PlaceTriangleBorders(sides, points, settings, n, threeQuads, starts, ends))
        return 0;
    if (threeQuads)
        return FillThreeQuads(points, polygons, n);
    if (n >= 3)
        FillTriangleInterior(points, n);
    return WriteTriangles(n, polygons);
}

Int32 BuildTriangleGrid(PatchSide sides[3], Vector* points, CPolygon* polygons,
                        const BaseContainer* bc, Int32 n, Float starts[3], Float ends[3],
                        Bool threeQuads)
{
    return BuildTriangleGrid(sides, points, polygons, ReadGridSettings(bc), n, starts, ends,
                             threeQuads);
}
