/*
 * Turns the picked borders into a temporary mesh and draws it. One drawing takes the counts from
 * the layout, allocates the mesh, lets a grid builder write straight into its arrays, derives the
 * centre from a few points and frees the mesh, so no geometry outlives the call. The same layout
 * value has to reach counting, filling and the centre, because it fixes both the array sizes and
 * the point indices.
 */
#include "tool/patch_preview.h"

#include "main/draw_helpers.h"
#include "main/patch_tool_settings.h"

#include <cassert>

namespace
{

const Vector kPreviewColor(117.0 / 255.0, 218.0 / 255.0, 169.0 / 255.0);
const Vector kDrawColor(0.5, 0.5, 0.5);
const Vector kHandleColor(1.0, 84.0 / 255.0, 84.0 / 255.0);
// The weight of each corner of a triangle preview's centre.
constexpr Float kTriangleCentreWeight = 0.3333;

// Fills points and polygons of the preview; answers the builder's polygon count.
Int32 FillPreview(PatchSide sides[4], Int32 borderCount, const PreviewLayout& layout,
                  PolygonObject& mesh)
{
    // The builders take these arrays as arguments; nothing in the preview reads them afterwards.
    Float starts[4], ends[4];
    const GridSettings settings;
    if (borderCount == 4)
        return BuildQuadGrid(sides, mesh.GetPointW(), mesh.GetPolygonW(), settings, layout.u,
                             layout.v, starts, ends);
    return BuildTriangleGrid(sides, mesh.GetPointW(), mesh.GetPolygonW(), settings, layout.u,
                             starts, ends, layout.threeQuads);
}

Vector PreviewCentre(const PolygonObject& mesh, Int32 borderCount, const PreviewLayout& layout)
{
    const Vector* p = mesh.GetPointR();
    const Int32 last = mesh.GetPointCount() - 1;
    if (borderCount == 4)
    {
        // Grid indices run from 0 to the subdivision count inclusive, so u and v themselves name
        // the far corners.
        const Int32 u = layout.u, v = layout.v;
        return 0.25 * (p[QuadGridIndex(0, 0, u)] + p[QuadGridIndex(u, 0, u)] +
                       p[QuadGridIndex(0, v, u)] + p[QuadGridIndex(u, v, u)]);
    }
    if (layout.threeQuads)
        return p[last];
    // Without three regions the corners sit at the first point, at index u and at the last point.
    return kTriangleCentreWeight * (p[0] + p[layout.u] + p[last]);
}

} // namespace

PreviewLayout ReadPreviewLayout()
{
    const PatchToolSettings& settings = g_patchToolSettings;
    // An odd U turns the three-quad option off for this layout only: 6 keeps it, 5 does not, and
    // the stored setting stays as it is.
    return {settings.subdivU, settings.subdivV,
            settings.triangleQuads && settings.subdivU % 2 == 0};
}

PreviewSize MeasurePreview(Int32 borderCount, const PreviewLayout& layout)
{
    assert(borderCount == 3 || borderCount == 4);
    if (borderCount == 4)
    {
        const Int64 points = QuadGridPointCount(layout.u, layout.v);
        // Widening one factor first keeps the product in 64 bits: 65536 by 65536 gives 4294967296,
        // which BuildPreview can then reject.
        return {points, points > 0 ? Int64(layout.u) * layout.v : 0};
    }
    return {TriangleGridPointCount(layout.u, layout.threeQuads),
            TriangleGridPolygonCount(layout.u, layout.threeQuads)};
}

PolygonObject* BuildPreview(PatchSide sides[4], Int32 borderCount, const PreviewLayout& layout,
                            Vector& centre, Bool& complete)
{
    const PreviewSize size = MeasurePreview(borderCount, layout);
    complete = false;
    // The range check must come before the narrowing casts below; complete is already false for
    // these early returns.
    if (size.points < 1 || !FitsInt32(size.points) || !FitsInt32(size.polygons))
        return nullptr;
    PolygonObject* mesh =
        PolygonObject::Alloc(static_cast<Int32>(size.points), static_cast<Int32>(size.polygons));
    if (!mesh)
        return nullptr;
    complete = FillPreview(sides, borderCount, layout, *mesh) == size.polygons;
    centre = PreviewCentre(*mesh, borderCount, layout);
    return mesh;
}

void DrawPatchPreview(BaseDraw* bd, BaseDrawHelp* bh, PatchSide sides[4], Int32 borderCount,
                      const PreviewLayout& layout, Vector& centre)
{
    Bool complete = false;
    PolygonObject* mesh = BuildPreview(sides, borderCount, layout, centre, complete);
    if (mesh && complete)
    {
        SetObjectColor(mesh, kPreviewColor);
        // The points were written directly into the arrays, so the object has to be told to
        // refresh what it derives from them before it is drawn.
        mesh->Message(MSG_UPDATE);
        bd->DrawObject(bh, mesh, DRAWOBJECT::FORCELINES | DRAWOBJECT::NOBACKCULL, DRAWPASS_OBJECT,
                       nullptr, kDrawColor);
    }
    // BuildPreview hands over ownership, so a mesh that was built but left undrawn as incomplete
    // is freed here too.
    BaseObject* object = mesh;
    BaseObject::Free(object);
    bd->SetPen(kHandleColor);
}
