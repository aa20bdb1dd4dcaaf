/*
 * Turns four resolved borders into a grid mesh and reports what it found along the way.
 * BuildQuadPatch hands an empty results record to BuildQuadMesh, which fills it step by step and
 * returns null at the first failure, and then stores the record in either case. The grid has to
 * exist before its borders can be measured and its corners read, and the UVs depend on the
 * subdivisions alone.
 */
#include "corvella/quad_build.h"

#include "corvella/build_results.h"
#include "corvella/patch_borders.h"
#include "corvella/patch_mesh.h"
#include "corvella/patch_settings.h"
#include "corvella/uv_rows.h"

#include <cassert>

namespace
{

constexpr Int32 kBorderCount = 4;

// The corners, and the centre: the mean of the four points around the middle.
void RecordQuadCorners(const Vector* points, Int32 u, Int32 v, PatchResults& found)
{
    found.cornerCount = kBorderCount;
    found.corners[0] = points[QuadGridIndex(0, 0, u)];
    found.corners[1] = points[QuadGridIndex(u, 0, u)];
    found.corners[2] = points[QuadGridIndex(u, v, u)];
    found.corners[3] = points[QuadGridIndex(0, v, u)];

    const Int32 hu = u / 2;
    const Int32 hv = v / 2;
    // Integer halves make this work for odd and even counts. With u = 3, hu is 1 and u - hu is 2,
    // so the two middle columns are averaged; with u = 4 both are 2 and the same column counts
    // twice.
    found.centre =
        (points[QuadGridIndex(hu, hv, u)] + points[QuadGridIndex(hu, v - hv, u)] +
         points[QuadGridIndex(u - hu, hv, u)] + points[QuadGridIndex(u - hu, v - hv, u)]) *
        0.25;
}

// Bilinear UVs between the UV corners, accumulated row by row and along each row.
void FillQuadUvs(const Vector corners[4], Int32 u, Int32 v, Vector* uv)
{
    const Vector& a = corners[0];
    const Vector& b = corners[1];
    const Vector& c = corners[2];
    const Vector& d = corners[3];
    FillUvRows(
        a, (d - a) / v, b, (c - b) / v, u, v, u,
        [u](Int32 j, Int32 i) { return QuadGridIndex(i, j, u); }, uv);
    // The last row on its own, from D to C.
    FillUvRows(
        d, Vector(), c, Vector(), u, 1, u,
        [u, v](Int32, Int32 i) { return QuadGridIndex(i, v, u); }, uv);
}

// The build, gathering what it finds in found; the patch object is only read.
PolygonObject* BuildQuadMesh(const BaseDocument* doc, const BaseObject* patch,
                             const BaseObject* clone, PatchResults& found, Int32& error)
{
    const PatchSettings settings = ReadPatchSettings(*patch, kBorderCount);
    PatchSide sides[kBorderCount];
    if (!ResolveBorders(doc, clone, kBorderCount, settings.hints, sides, error))
        return nullptr;
    const Int32 u = settings.u;
    const Int32 v = settings.v;
    // Set only once the borders are resolved, but before the range check, so that subdivisions
    // rejected below are still recorded.
    found.subdivisionsRead = true;
    found.usedU = u;
    found.usedV = v;

    // Both counts must be at least 1 here, because FillQuadUvs divides by v.
    if (u < 1 || v < 1)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    // Counted in 64 bits: 50000 x 50000 quads are 2,500,000,000, beyond Int32, so u is widened
    // before the multiplication.
    const Int64 pointCount = QuadGridPointCount(u, v);
    PatchMesh mesh = AllocPatchMesh(pointCount, Int64(u) * v, error);
    if (!mesh)
        return nullptr;

    Float starts[kBorderCount];
    Float ends[kBorderCount];
    if (BuildQuadGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(), settings.grid, u, v, starts,
                      ends) == 0)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    if (!MeasureBorders(patch, sides, starts, ends, kBorderCount, HintRangeStyle::Exact, found,
                        error))
        return nullptr;
    // Taken before ShapeToGuide receives the mesh, so these are points of the grid as built from
    // the borders.
    RecordQuadCorners(mesh->GetPointR(), u, v, found);

    UvBuffer uv = AllocUvBuffer(pointCount, error);
    if (!uv)
        return nullptr;
    FillQuadUvs(settings.uvCorners, u, v, uv.get());
    ShapeToGuide(doc, patch, settings.guide, *mesh, u, v);
    return FinishPatchMesh(patch, mesh, uv, kBorderCount, true, QUAD_ERROR_UVW_TAG, found, error);
}

} // namespace

PolygonObject* BuildQuadPatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                              BaseThread* thread, Int32& error)
{
    assert(patch && clone);
    PatchResults found;
    PolygonObject* mesh = BuildQuadMesh(doc, patch, clone, found, error);
    WritePatchResults(*patch->GetDataInstance(), found);
    return mesh;
}
