/*
 * Turns three resolved borders into a mesh with the same number of intervals on each side, in one
 * of two point layouts. BuildTrianglePatch passes a results record through BuildTriangleMesh and
 * stores it whether or not a mesh comes back. The layout flag is read once from the settings and
 * must be the same for the counts, the grid, the corners and the UVs, since each of them indexes
 * the points by it.
 */
#include "corvella/triangle_build.h"

#include "corvella/build_results.h"
#include "corvella/patch_borders.h"
#include "corvella/patch_mesh.h"
#include "corvella/patch_settings.h"
#include "corvella/uv_rows.h"

#include <cassert>

namespace
{

constexpr Int32 kBorderCount = 3;

// The corners (D repeats C), and the centre: the centre point of the three-quad layout, or
// a grid point near the middle of the triangle.
void RecordTriangleCorners(const Vector* points, Int32 pointCount, Int32 n, Bool threeQuads,
                           PatchResults& found)
{
    found.cornerCount = kBorderCount;
    if (threeQuads)
    {
        // Each region's block of points begins at its own corner of the triangle, so the corners
        // lie one block length apart.
        const ThreeQuadGridIndex region{n / 2};
        found.corners[0] = points[0];
        found.corners[1] = points[region.Region()];
        found.corners[2] = points[2 * region.Region()];
        found.centre = points[region.Centre()];
    }
    else
    {
        // The first row holds points 0 to n along the first border, and each later row is one
        // point shorter, which leaves the apex as the very last point.
        found.corners[0] = points[0];
        found.corners[1] = points[n];
        found.corners[2] = points[pointCount - 1];
        found.centre = points[TriangleGridIndex{n}((n - 1) / 2, (n / 2 + 1) / 2)];
    }
}

// The whole UV square, its top edge drawn together into the apex: row r runs from the left
// to the right UV edge, the apex takes D.
void FillTriangleUvs(const Vector corners[4], Int32 n, Vector* uv)
{
    const Vector& a = corners[0];
    const Vector& b = corners[1];
    const Vector& c = corners[2];
    const Vector& d = corners[3];
    const Vector leftStep = (d - a) / n;
    const Vector rightStep = (c - b) / n;
    Vector left = a;
    Vector right = b;
    Vector* out = uv;
    for (Int32 r = 0; r < n; ++r)
    {
        // Row r has n - r intervals, so the divisor never falls below 1 and the apex is written
        // after the loop. With n = 2 the rows take 3 and 2 points, and the apex makes 6. The
        // values go out in sequence, so this order must match the point order of the grid.
        const Vector step = (right - left) / (n - r);
        Vector p = left;
        for (Int32 col = 0; col <= n - r; ++col, p += step)
            *out++ = p;
        left += leftStep;
        right += rightStep;
    }
    *out = d;
}

// Region 2 again from UV corner C below its diagonal, so that the three regions meet
// without a fold; the diagonal takes the mean of both.
void ReparametriseRegionTwo(const Vector corners[4], Int32 n, const ThreeQuadGridIndex& region,
                            Vector* uv)
{
    const Vector& a = corners[0];
    const Vector& b = corners[1];
    const Vector& c = corners[2];
    const Vector& d = corners[3];
    const Vector leftStep = (d - c) / n;
    const Vector rightStep = (a - b) / n;
    Vector left = c;
    Vector right = b;
    for (Int32 col = 0; col < region.h; ++col)
    {
        const Vector step = (right - left) / n;
        Vector p = left;
        for (Int32 r = 0; r < region.h; ++r, p += step)
        {
            // With UV corners A (0,0), B (1,0), C (1,1), D (0,1) and n = 4, the point at r = col =
            // 1 holds (0.25, 0.75) from D and gets (0.75, 0.75) from C, so it ends at (0.5, 0.75).
            // At r = col = 0 the mean of D and C is (0.5, 1), the middle of the top edge. Row h is
            // not visited, as it holds the seam written for region 1.
            Vector& target = uv[region(2, r, col)];
            if (r == col)
                target = (target + p) * 0.5;
            else if (r > col)
                target = p;
        }
        left += leftStep;
        right += rightStep;
    }
}

// The regions start from UV corners A, B and D and advance by 1/n of the square, so their h
// intervals reach its middle: with n = 4, h is 2 and step 2 lies halfway. This needs an even n,
// because n / 2 would drop an interval of an odd one.
void FillThreeQuadUvs(const Vector corners[4], Int32 n, Vector* uv)
{
    const Vector& a = corners[0];
    const Vector& b = corners[1];
    const Vector& c = corners[2];
    const Vector& d = corners[3];
    const ThreeQuadGridIndex region{n / 2};
    const Int32 h = region.h;
    FillUvRows(
        a, (d - a) / n, b, (c - b) / n, n, h + 1, h - 1,
        [&](Int32 j, Int32 col) { return region(0, j, col); }, uv);
    // Region 1's last column is the seam that region 2 stores as its last row.
    FillUvRows(
        b, (a - b) / n, c, (d - c) / n, n, h + 1, h,
        [&](Int32 j, Int32 col) { return col < h ? region(1, j, col) : region(2, h, j); }, uv);
    FillUvRows(
        d, (c - d) / n, a, (b - a) / n, n, h, h - 1,
        [&](Int32 j, Int32 col) { return region(2, j, col); }, uv);
    // Must follow the fill of region 2, whose diagonal values it averages with its own; a second
    // run would shift the diagonal again.
    ReparametriseRegionTwo(corners, n, region, uv);
    uv[region.Centre()] = (a + b + c + d) * 0.25;
}

// The build, gathering what it finds in found; the patch object is only read.
PolygonObject* BuildTriangleMesh(const BaseDocument* doc, const BaseObject* patch,
                                 const BaseObject* clone, BaseThread* thread, PatchResults& found,
                                 Int32& error)
{
    const PatchSettings settings = ReadPatchSettings(*patch, kBorderCount);
    PatchSide sides[kBorderCount];
    if (!ResolveBorders(doc, clone, kBorderCount, settings.hints, sides, error))
        return nullptr;
    // Only the U count is used; it is recorded for both directions.
    const Int32 n = settings.u;
    const Bool threeQuads = settings.threeQuads;
    found.subdivisionsRead = true;
    found.usedU = n;
    found.usedV = n;

    // The UV fills divide by n, so zero has to be stopped here.
    if (n < 1)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    const Int64 pointCount = TriangleGridPointCount(n, threeQuads);
    PatchMesh mesh = AllocPatchMesh(pointCount, TriangleGridPolygonCount(n, threeQuads), error);
    if (!mesh)
        return nullptr;

    Float starts[kBorderCount];
    Float ends[kBorderCount];
    if (BuildTriangleGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(), settings.grid, n, starts,
                          ends, threeQuads) == 0)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    if (!MeasureBorders(patch, sides, starts, ends, kBorderCount, HintRangeStyle::Widened, found,
                        error))
        return nullptr;
    RecordTriangleCorners(mesh->GetPointR(), mesh->GetPointCount(), n, threeQuads, found);

    UvBuffer uv = AllocUvBuffer(pointCount + n / 2, error);
    if (!uv)
        return nullptr;
    if (threeQuads)
        FillThreeQuadUvs(settings.uvCorners, n, uv.get());
    else
        FillTriangleUvs(settings.uvCorners, n, uv.get());
    ShapeToGuide(doc, patch, settings.guide, *mesh, n, 0);

    // A stop discards the result even though the points and UVs are done, but what was gathered in
    // found is still written by the caller.
    if (thread && thread->TestBreak())
    {
        error = TRIANGLE_ERROR_STOPPED;
        return nullptr;
    }
    return FinishPatchMesh(patch, mesh, uv, kBorderCount, threeQuads, TRIANGLE_ERROR_UVW_TAG, found,
                           error);
}

} // namespace

PolygonObject* BuildTrianglePatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                                  BaseThread* thread, Int32& error)
{
    assert(patch && clone);
    PatchResults found;
    PolygonObject* mesh = BuildTriangleMesh(doc, patch, clone, thread, found, error);
    WritePatchResults(*patch->GetDataInstance(), found);
    return mesh;
}
