#include "patch_grid.h"

#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch_ids.h"

namespace
{

constexpr Int32 kRow = kGridPatchCells + 1;
constexpr Int32 kPatchPoints = kRow * kRow;
constexpr Int32 kPatchPolygons = kGridPatchCells * kGridPatchCells;

// The corner of patch (i, j) in the grid: its point (0, 0).
Vector PatchOrigin(Int32 i, Int32 j)
{
    return Vector(Float(i) * kGridPatchCells, Float(j) * kGridPatchCells, 0);
}

// What a patch build records for a border from one corner to the next along a straight
// spline: a signature of the segment, so that only the patch across it matches.
void WriteBorder(BaseContainer& bc, Int32 side, const Vector& from, const Vector& to)
{
    bc.SetFloat(PatchBorderId(PATCH_BORDER_START, side), 0.0);
    bc.SetFloat(PatchBorderId(PATCH_BORDER_END, side), 1.0);
    bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, side), 2);
    bc.SetInt32(PatchBorderId(PATCH_BORDER_LENGTH, side), kGridPatchCells * 100);
    // The spline runs from the lower corner to the higher, whichever way the side runs.
    const Bool forward = from.x + from.y < to.x + to.y;
    const Vector& first = forward ? from : to;
    const Vector& last = forward ? to : from;
    bc.SetVector(PatchBorderId(PATCH_BORDER_FIRST_POINT, side), first);
    bc.SetVector(PatchBorderId(PATCH_BORDER_SECOND_POINT, side), last);
    bc.SetVector(PatchBorderId(PATCH_BORDER_LAST_POINT, side), last);
}

// A patch object at (i, j) with its build results and four border children.
BaseObject* MakePatch(BaseDocument& doc, BaseObject* parent, Int32 i, Int32 j)
{
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    if (!patch)
        return nullptr;
    doc.InsertObject(patch, parent, parent->GetDownLast());
    BaseContainer& bc = *patch->GetDataInstance();
    bc.SetInt32(PATCH_BORDER_COUNT, 4);
    bc.SetInt32(PATCH_USED_SUBDIV_U, kGridPatchCells);
    bc.SetInt32(PATCH_USED_SUBDIV_V, kGridPatchCells);
    bc.SetInt32(PATCH_QUAD_LAYOUT, 1);
    bc.SetVector(PATCH_NORMAL, Vector(0, 0, kGridPatchCells / 2.0));
    const Vector a = PatchOrigin(i, j);
    const Vector corners[4] = {a, PatchOrigin(i + 1, j), PatchOrigin(i + 1, j + 1),
                               PatchOrigin(i, j + 1)};
    for (Int32 side = 0; side < 4; ++side)
    {
        WriteBorder(bc, side, corners[side], corners[(side + 1) % 4]);
        BaseObject* border = BaseObject::Alloc(Onull);
        if (!border)
            return nullptr;
        doc.InsertObject(border, patch, patch->GetDownLast());
    }
    return patch;
}

// The patch's mesh as its build lays it out: row by row from corner A, with UVWs.
PolygonObject* MakePatchMesh(Int32 i, Int32 j)
{
    PolygonObject* mesh = PolygonObject::Alloc(kPatchPoints, kPatchPolygons);
    VariableTag* tag = mesh ? mesh->MakeVariableTag(Tuvw, kPatchPolygons) : nullptr;
    if (!tag)
    {
        BaseObject* op = mesh;
        BaseObject::Free(op);
        return nullptr;
    }
    const Vector origin = PatchOrigin(i, j);
    Vector* points = mesh->GetPointW();
    for (Int32 y = 0; y < kRow; ++y)
        for (Int32 x = 0; x < kRow; ++x)
            points[y * kRow + x] = origin + Vector(x, y, 0);
    CPolygon* polygons = mesh->GetPolygonW();
    UVWHandle uvws = tag->GetDataAddressW();
    const Float step = 1.0 / kGridPatchCells;
    for (Int32 y = 0; y < kGridPatchCells; ++y)
        for (Int32 x = 0; x < kGridPatchCells; ++x)
        {
            const Int32 p = y * kRow + x;
            polygons[y * kGridPatchCells + x] = CPolygon(p, p + 1, p + 1 + kRow, p + kRow);
            const Vector uv(x * step, y * step, 0);
            UVWTag::Set(uvws, y * kGridPatchCells + x,
                        UVWStruct(uv, uv + Vector(step, 0, 0), uv + Vector(step, step, 0),
                                  uv + Vector(0, step, 0)));
        }
    return mesh;
}

} // namespace

PatchGrid::PatchGrid(Int32 k) : k_(k)
{
    multipatch_ = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    BaseObject* clone = BaseObject::Alloc(Onull);
    if (!multipatch_ || !clone)
    {
        BaseObject::Free(clone);
        return;
    }
    doc_.InsertObject(multipatch_, nullptr, nullptr);
    BaseContainer& bc = *multipatch_->GetDataInstance();
    bc.SetBool(MULTIPATCH_UVW, true);
    bc.SetBool(MULTIPATCH_SEAMS, true);
    // Timed: the merge, the seam stage, the UVW tag and the first optimize; the hole step and
    // the last optimize are left out.
    bc.SetBool(MULTIPATCH_OPTIMIZE, false);
    bc.SetBool(MULTIPATCH_HOLES, false);
    for (Int32 j = 0; j < k; ++j)
        for (Int32 i = 0; i < k; ++i)
        {
            PolygonObject* mesh = MakePatchMesh(i, j);
            if (!MakePatch(doc_, multipatch_, i, j) || !mesh)
            {
                BaseObject::Free(clone);
                return;
            }
            mesh->InsertUnderLast(clone);
        }
    clone_ = clone;
}

PatchGrid::~PatchGrid()
{
    BaseObject::Free(clone_);
}

Int64 PatchGrid::WeldedPointCount() const
{
    const Int64 side = Int64(k_) * kGridPatchCells + 1;
    return side * side;
}

std::vector<Vector> PatchGrid::SoupPoints() const
{
    std::vector<Vector> points;
    for (const BaseObject* op = clone_->GetDown(); op; op = op->GetNext())
    {
        const auto* mesh = static_cast<const PolygonObject*>(op);
        points.insert(points.end(), mesh->GetPointR(), mesh->GetPointR() + mesh->GetPointCount());
    }
    return points;
}

std::vector<CPolygon> PatchGrid::SoupQuads() const
{
    std::vector<CPolygon> quads;
    Int32 base = 0;
    for (const BaseObject* op = clone_->GetDown(); op; op = op->GetNext())
    {
        const auto* mesh = static_cast<const PolygonObject*>(op);
        for (Int32 p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            const CPolygon& q = mesh->GetPolygonR()[p];
            quads.emplace_back(q.a + base, q.b + base, q.c + base, q.d + base);
        }
        base += mesh->GetPointCount();
    }
    return quads;
}
