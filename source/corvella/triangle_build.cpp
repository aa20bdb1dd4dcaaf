#include "corvella/triangle_build.h"

#include "corvella/corvella_ids.h"
#include "multipatch/multipatch_ids.h"

namespace
{

constexpr Int32 kBorderCount = 3;

struct TriangleLayout
{
    Int32 n;         // intervals along every border
    Bool threeQuads; // three quad regions instead of the triangle grid
};

// The patch object's subdivisions, or its MultiPatch group's, times the group's factor
// rounded to the nearest whole number; the three-quad layout needs an even n.
TriangleLayout ReadLayout(const BaseObject* patch, const BaseContainer& bc)
{
    Int64 n = bc.GetInt32(PATCH_SUBDIV_U);
    Bool threeQuads = bc.GetBool(PATCH_TRIANGLE_QUADS);
    if (const BaseContainer* group = GetGroupSettings(patch))
    {
        if (bc.GetBool(PATCH_USE_GROUP_SUBDIV))
            n = group->GetInt32(MULTIPATCH_SUBDIV_U);
        n *= TruncateToInt32(group->GetFloat(MULTIPATCH_SUBDIV_FACTOR) + 0.5);
        if (n < 1)
        {
            n = 1;
            threeQuads = false;
        }
    }
    if (n % 2 != 0)
        threeQuads = false;
    return {ClampToInt32(n), threeQuads};
}

// Corners, edges and normal (D repeats C), and the centre: the centre point of the
// three-quad layout, or a grid point near the middle of the triangle.
void WriteTriangleResults(BaseContainer& bc, const Vector* points, Int32 pointCount,
                          TriangleLayout layout)
{
    const Int32 n = layout.n;
    Vector corners[kBorderCount];
    Vector centre;
    if (layout.threeQuads)
    {
        const ThreeQuadGridIndex region{n / 2};
        corners[0] = points[0];
        corners[1] = points[region.Region()];
        corners[2] = points[2 * region.Region()];
        centre = points[region.Centre()];
    }
    else
    {
        corners[0] = points[0];
        corners[1] = points[n];
        corners[2] = points[pointCount - 1];
        centre = points[TriangleGridIndex{n}((n - 1) / 2, (n / 2 + 1) / 2)];
    }
    WriteCornerResults(bc, corners, kBorderCount);
    bc.SetVector(PATCH_CENTER, centre);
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
    ReparametriseRegionTwo(corners, n, region, uv);
    uv[region.Centre()] = (a + b + c + d) * 0.25;
}

} // namespace

PolygonObject* BuildTrianglePatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                                  BaseThread* thread, Int32& error)
{
    PatchSide sides[kBorderCount];
    if (!BeginPatchBuild(doc, patch, clone, kBorderCount, false, sides, error))
        return nullptr;
    BaseContainer& bc = *patch->GetDataInstance();

    const TriangleLayout layout = ReadLayout(patch, bc);
    bc.SetInt32(PATCH_USED_SUBDIV_U, layout.n);
    bc.SetInt32(PATCH_USED_SUBDIV_V, layout.n);

    Vector uvCorners[4];
    ReadUvCorners(bc, uvCorners);

    if (layout.n < 1)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    const Int64 pointCount = TriangleGridPointCount(layout.n, layout.threeQuads);
    PatchMesh mesh =
        AllocPatchMesh(pointCount, TriangleGridPolygonCount(layout.n, layout.threeQuads), error);
    if (!mesh)
        return nullptr;

    Float starts[kBorderCount];
    Float ends[kBorderCount];
    if (BuildTriangleGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(), &bc, layout.n, starts,
                          ends, layout.threeQuads) == 0)
    {
        error = PATCH_ERROR_GRID;
        return nullptr;
    }
    if (!WriteBorderResults(patch, sides, starts, ends, kBorderCount, HintRangeStyle::Widened,
                            error))
        return nullptr;
    // A three-border patch has no fourth border.
    bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, 3), 0);
    WriteTriangleResults(bc, mesh->GetPointR(), mesh->GetPointCount(), layout);

    UvBuffer uv = AllocUvBuffer(pointCount + layout.n / 2, error);
    if (!uv)
        return nullptr;
    if (layout.threeQuads)
        FillThreeQuadUvs(uvCorners, layout.n, uv.get());
    else
        FillTriangleUvs(uvCorners, layout.n, uv.get());

    if (thread && thread->TestBreak())
    {
        error = TRIANGLE_ERROR_STOPPED;
        return nullptr;
    }
    return FinishPatchMesh(patch, mesh, uv, kBorderCount, layout.threeQuads, TRIANGLE_ERROR_UVW_TAG,
                           error);
}
