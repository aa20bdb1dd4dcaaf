// SplineCage's viewport drawing: joint handles and markers, cell previews and numbers.
#include "cage/cage_ids.h"
#include "cage/cage_settings.h"
#include "cage/cage_subdivisions.h"
#include "cage/spline_cage.h"
#include "corvella/grid.h"
#include "main/draw_helpers.h"

namespace
{

const Vector kHandleColour(1.0, 0.5019607843137255, 0.5019607843137255);
const Vector kMarkerColour(0.4588235294117647, 0.8549019607843137, 0.6627450980392157);
const Vector kLabelText(1.0, 1.0, 1.0);
const Vector kLabelBox(0.22941176470588234, 0.42745098039215684, 0.33137254901960783);
// The preview mesh is freed right after the draw call, so it is drawn immediately.
constexpr DRAWOBJECT kPreviewFlags = DRAWOBJECT::FORCELINES | DRAWOBJECT::NOBACKCULL |
                                     DRAWOBJECT::USE_CUSTOM_COLOR | DRAWOBJECT::IMMEDIATELY;

// The active object, or else the first of the active objects; null when none is.
BaseObject* ActiveObject(BaseDocument* doc)
{
    if (BaseObject* active = doc->GetActiveObject())
        return active;
    // Covers the case that GetActiveObject names none although objects are selected.
    AtomArray* selected = AtomArray::Alloc();
    if (!selected)
        return nullptr;
    doc->GetActiveObjects(*selected, GETACTIVEOBJECTFLAGS_NONE);
    BaseObject* first =
        selected->GetCount() > 0 ? static_cast<BaseObject*>(selected->GetIndex(0)) : nullptr;
    AtomArray::Free(selected);
    return first;
}

// The cage draws while it or one of its direct children is the active object.
Bool CageIsActive(BaseDocument* doc, BaseObject* op)
{
    const BaseObject* active = doc ? ActiveObject(doc) : nullptr;
    return active && (active == op || active->GetUp() == op);
}

// Prints m as it is, so callers pass the patch index plus 1. The position is in global space, and
// WS turns it into screen space.
void DrawNumber(Int32 m, const Vector& global, BaseDraw* bd)
{
    DrawLabel(String::IntToString(m), bd->WS(global), kLabelText, kLabelBox, bd);
}

// A cell's preview mesh: its counts and which point carries the number.
struct PreviewLayout
{
    Int32 u;
    Int32 v;
    // False for a four-sided cell; a three-sided one takes it from the settings.
    Bool threeQuads;
    Int32 pointCount;
    Int32 polygonCount;
    // Index into the mesh's points.
    Int32 labelPoint;
};

// The layout for a cell, or false when the grid refuses its counts (below 1, beyond Int32).
Bool ChoosePreviewLayout(const CagePatch& patch, const CageSettings& settings,
                         PreviewLayout& layout)
{
    const CageSubdivisions sub = PatchSubdivisions(patch, settings);
    // Counted in 64 bits, so that totals beyond Int32 can be refused before they are narrowed.
    Int64 points = 0;
    Int64 polygons = 0;
    layout.u = sub.u;
    layout.v = sub.v;
    layout.threeQuads = false;
    if (patch.sides == 4)
    {
        points = QuadGridPointCount(sub.u, sub.v);
        polygons = Int64(sub.u) * sub.v;
        // The middle column of the middle row, with u + 1 points to a row: u = 4 and v = 3 give 1
        // * 5 + 2 = 7.
        layout.labelPoint = static_cast<Int32>(Int64(sub.v / 2) * (sub.u + 1) + sub.u / 2);
    }
    else
    {
        layout.threeQuads = settings.triangleQuads;
        // An odd count is rounded down to an even one, 7 to 6, because the centre is addressed by
        // half of it.
        if (layout.threeQuads)
            layout.u = sub.u - (sub.u & 1);
        points = TriangleGridPointCount(layout.u, layout.threeQuads);
        polygons = TriangleGridPolygonCount(layout.u, layout.threeQuads);
        layout.labelPoint = static_cast<Int32>(points / 2);
        if (layout.threeQuads)
            layout.labelPoint = ThreeQuadGridIndex{layout.u / 2}.Centre();
    }
    // Past this test the narrowing below loses nothing. On refusal the layout is only partly
    // filled and must not be used.
    if (points <= 0 || polygons <= 0 || !FitsInt32(points) || !FitsInt32(polygons))
        return false;
    layout.pointCount = static_cast<Int32>(points);
    layout.polygonCount = static_cast<Int32>(polygons);
    return true;
}

} // namespace

void SplineCage::DrawHandles(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
    const Int32 highlight = op->GetHighlightHandle(bd);
    // Handle and record positions are in cage space, so the cage's matrix has to be set before
    // both loops.
    bd->SetMatrix_Matrix(op, bh->GetMg());
    // Handle i belongs to the joint with id i + 1. GetHandle reports INVALID unless the joint's
    // first two records both lie on vertices.
    for (Int32 i = GetHandleCount(op) - 1; i >= 0; --i)
    {
        HandleInfo info;
        GetHandle(op, i, info);
        if (info.type == HANDLECONSTRAINTTYPE::INVALID)
            continue;
        bd->SetPen(i == highlight ? GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE) : kHandleColour);
        bd->DrawHandle(info.position, DRAWHANDLE::BIG, 0);
    }
    // A joint whose first or second record lies on a segment has no handle: a marker shows it.
    bd->SetPen(kMarkerColour);
    // Joint ids start at 1, so 0 means that no joint was seen yet.
    Int32 previous = 0;
    // Looks at each joint once, at its first record, which relies on the list being sorted by id.
    // With the ids 1, 1, 2, 2 the records 0 and 2 are examined and record 1 is skipped. The bound
    // keeps j + 1 inside the list.
    for (Int32 j = 0; j + 1 < joints.GetCount(); ++j)
    {
        const CageJoint& record = joints[j];
        if (record.id == previous)
            continue;
        previous = record.id;
        if (record.point < 0 || joints[j + 1].point < 0)
            bd->DrawHandle(record.position, DRAWHANDLE::BIG, 0);
    }
}

// Builds a temporary mesh for one cell, draws it with its number and frees it within the call, so
// the preview never enters the document.
void SplineCage::DrawPatchPreview(const CagePatch& patch, Int32 m, const CageSettings& settings,
                                  const Vector& colour, BaseDraw* bd, BaseDrawHelp* bh)
{
    // Zeroed, so the fourth entry stays empty for a three-sided cell.
    PatchSide sides[4] = {};
    for (Int32 k = 0; k < patch.sides; ++k)
    {
        sides[k].spline = splines[patch.sideSpline[k]].spline;
        sides[k].start = patch.sideStart[k];
        sides[k].end = patch.sideEnd[k];
        sides[k].direction = static_cast<Float>(patch.sideDir[k]);
    }
    PreviewLayout layout;
    if (!ChoosePreviewLayout(patch, settings, layout))
        return;
    PolygonObject* mesh = PolygonObject::Alloc(layout.pointCount, layout.polygonCount);
    if (!mesh)
        return;
    // The grid builders take these arrays; the preview does not read them afterwards.
    Float starts[4];
    Float ends[4];
    const Int32 built = patch.sides == 4
                            ? BuildQuadGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(), nullptr,
                                            layout.u, layout.v, starts, ends)
                            : BuildTriangleGrid(sides, mesh->GetPointW(), mesh->GetPolygonW(),
                                                nullptr, layout.u, starts, ends, layout.threeQuads);
    // A result of 0 or less draws nothing, but the mesh is still freed below.
    if (built > 0)
    {
        // The points were written directly, so the object has to be told before it is drawn.
        mesh->Message(MSG_UPDATE);
        bd->DrawObject(bh, mesh, kPreviewFlags, DRAWPASS_OBJECT, nullptr, colour);
        DrawNumber(m, mesh->GetPointR()[layout.labelPoint], bd);
    }
    // Free takes a reference to a BaseObject pointer, to which a PolygonObject pointer cannot
    // bind.
    BaseObject* object = mesh;
    BaseObject::Free(object);
}

void SplineCage::DrawPreviews(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
    const BaseContainer& bc = *op->GetDataInstance();
    const CageSettings settings = ReadCageSettings(bc);
    if (!settings.showPatches)
        return;
    const Vector colour = GetObjectColor(op);
    const Matrix mc = op->GetMg();
    for (Int32 i = 0; i < patches.GetCount(); ++i)
    {
        const CagePatch& patch = patches[i];
        if (PatchEnabled(bc, i))
            DrawPatchPreview(patch, i + 1, settings, colour, bd, bh);
        else
            DrawNumber(i + 1, mc * patch.centre, bd);
    }
}

Int32 SplineCage::Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh)
{
    if (drawpass != DRAWPASS_OBJECT && drawpass != DRAWPASS_HANDLES)
        return DRAWRESULT_SKIP;
    BaseDocument* doc = bh->GetDocument();
    if (splines.IsEmpty() || joints.IsEmpty() || !IsGeneratorEnabled(doc, op) ||
        !IsVisibleInEditor(doc, op) || !CageIsActive(doc, op))
        return DRAWRESULT_OK;
    // The host calls once per pass: handles and markers belong to the handles pass, meshes and
    // numbers to the object pass.
    if (drawpass == DRAWPASS_HANDLES)
        DrawHandles(op, bd, bh);
    else
        DrawPreviews(op, bd, bh);
    return DRAWRESULT_OK;
}
