#include "corvella/quad_build.h"

#include "corvella/corvella_ids.h"
#include "multipatch/multipatch_ids.h"

#include <algorithm>

namespace
{

constexpr Int32 kBorderCount = 4;

struct QuadSize
{
    Int32 u;
    Int32 v;
};

// The patch object's subdivisions, or those of its MultiPatch group, times the group's
// factor rounded to the nearest whole number.
QuadSize ReadSubdivisions(const BaseObject* patch, const BaseContainer& bc)
{
    Int64 u = bc.GetInt32(PATCH_SUBDIV_U);
    Int64 v = bc.GetInt32(PATCH_SUBDIV_V);
    if (const BaseContainer* group = GetGroupSettings(patch))
    {
        if (bc.GetBool(PATCH_USE_GROUP_SUBDIV))
        {
            u = group->GetInt32(MULTIPATCH_SUBDIV_U);
            v = group->GetInt32(MULTIPATCH_SUBDIV_V);
        }
        const Int64 factor =
            TruncateToInt32(group->GetFloat(MULTIPATCH_SUBDIV_FACTOR) + 0.0001 + 0.5);
        u = std::max<Int64>(1, u * factor);
        v = std::max<Int64>(1, v * factor);
    }
    return {ClampToInt32(u), ClampToInt32(v)};
}

// Corners, edges and normal, and the centre: the mean of the four points around the middle.
void WriteQuadResults(BaseContainer& bc, const Vector* points, QuadSize size)
{
    const Int32 u = size.u;
    const Int32 v = size.v;
    const Vector corners[kBorderCount] = {
        points[QuadGridIndex(0, 0, u)], points[QuadGridIndex(u, 0, u)],
        points[QuadGridIndex(u, v, u)], points[QuadGridIndex(0, v, u)]};
    WriteCornerResults(bc, corners, kBorderCount);

    const Int32 hu = u / 2;
    const Int32 hv = v / 2;
    const Vector centre =
        (points[QuadGridIndex(hu, hv, u)] + points[QuadGridIndex(hu, v - hv, u)] +
         points[QuadGridIndex(u - hu, hv, u)] + points[QuadGridIndex(u - hu, v - hv, u)]) *
        0.25;
    bc.SetVector(PATCH_CENTER, centre);
}

// Bilinear UVs between the UV corners, accumulated row by row and along each row.
void FillQuadUvs(const Vector corners[4], QuadSize size, Vector* uv)
{
    const Vector& a = corners[0];
    const Vector& b = corners[1];
    const Vector& c = corners[2];
    const Vector& d = corners[3];
    const Int32 u = size.u;
    const Int32 v = size.v;
    FillUvRows(
        a, (d - a) / v, b, (c - b) / v, u, v, u,
        [u](Int32 j, Int32 i) { return QuadGridIndex(i, j, u); }, uv);
    // The last row on its own, from D to C.
    FillUvRows(
        d, Vector(), c, Vector(), u, 1, u,
        [u, v](Int32, Int32 i) { return QuadGridIndex(i, v, u); }, uv);
}

} // namespace

PolygonObject* BuildQuadPatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                              BaseThread* thread, Int32& error)
{
    PatchSide sides[kBorderCount];
    if (!BeginPatchBuild(doc, patch, clone, kBorderCount, true, sides, error))
        return nullptr;
    BaseContainer& bc = *patch->GetDataInstance();

    const QuadSize size = ReadSubdivisions(patch, bc);
    bc.SetInt32(PATCH_USED_SUBDIV_U, size.u);
    bc.SetInt32(PATCH_USED_SUBDIV_V, size.v);

    Vector uvCorners[4];
    ReadUvCorners(bc, uvCorners);

    if (size.u < 1 || size.v < 1)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    const Int64 pointCount = QuadGridPointCount(size.u, size.v);
    PatchMesh mesh = AllocPatchMesh(pointCount, Int64(size.u) * size.v, error);
    if (!mesh)
        return nullptr;

    Float starts[kBorderCount];
    Float ends[kBorderCount];
    if (BuildQuadGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(), &bc, size.u, size.v, starts,
                      ends) == 0)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    if (!WriteBorderResults(patch, sides, starts, ends, kBorderCount, HintRangeStyle::Exact, error))
        return nullptr;
    WriteQuadResults(bc, mesh->GetPointR(), size);

    UvBuffer uv = AllocUvBuffer(pointCount, error);
    if (!uv)
        return nullptr;
    FillQuadUvs(uvCorners, size, uv.get());
    return FinishPatchMesh(patch, mesh, uv, kBorderCount, true, QUAD_ERROR_UVW_TAG, error);
}
