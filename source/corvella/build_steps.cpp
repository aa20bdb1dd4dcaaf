/*
 * Holds the steps around a patch build: taking border splines from the clone's children,
 * allocating the mesh and UV buffer, and turning the filled mesh into the object handed to the
 * host. The mesh stays in its owner until FinishPatchMesh releases it, so an early return frees
 * it. Error codes are written only on failure, so the caller must start with PATCH_BUILD_OK.
 */
#include "corvella/build_steps.h"

#include "corvella/corvella_ids.h"
#include "corvella/spline_access.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr Int32 kInt32Min = std::numeric_limits<Int32>::min();
constexpr Int32 kInt32Max = std::numeric_limits<Int32>::max();

// A UVW tag on mesh with one record per polygon from the point UVs (a triangle's fourth UV
// repeats its third); false when the tag cannot be made.
Bool AttachUvwTag(PolygonObject* mesh, const Vector* uv)
{
    const Int32 polygonCount = mesh->GetPolygonCount();
    VariableTag* tag = mesh->MakeVariableTag(Tuvw, polygonCount, nullptr);
    if (!tag)
        return false;
    const CPolygon* polygons = mesh->GetPolygonR();
    UVWHandle data = tag->GetDataAddressW();
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const CPolygon& poly = polygons[p];
        // The polygons' point indices look up uv directly, so the polygons must be filled in
        // already and uv must hold an entry for every point they name.
        UVWTag::Set(data, p, UVWStruct(uv[poly.a], uv[poly.b], uv[poly.c], uv[poly.d]));
    }
    return true;
}

// Gives mesh the Phong setting of the patch object's first Phong tag, if it has one.
void CopyPhong(const BaseObject* patch, PolygonObject* mesh)
{
    const BaseTag* phong = patch->GetTag(Tphong);
    if (!phong)
        return;
    const BaseContainer& settings = *phong->GetDataInstance();
    mesh->SetPhong(true, settings.GetBool(PHONGTAG_PHONG_ANGLELIMIT, false),
                   settings.GetFloat(PHONGTAG_PHONG_ANGLE, 0.0));
}

} // namespace

void PatchMeshDeleter::operator()(PolygonObject* mesh) const
{
    BaseObject* op = mesh;
    BaseObject::Free(op);
}

Int32 TruncateToInt32(Float value)
{
    if (std::isnan(value))
        return 0;
    // The bounds are tested before the cast because converting a value beyond Int32 is undefined:
    // 3e9 gives 2147483647, while -2.7 passes both tests and gives -2. NaN fails every comparison,
    // so it had to be caught earlier.
    if (value <= static_cast<Float>(kInt32Min))
        return kInt32Min;
    if (value >= static_cast<Float>(kInt32Max))
        return kInt32Max;
    return static_cast<Int32>(value);
}

Int32 ClampToInt32(Int64 value)
{
    return static_cast<Int32>(std::clamp<Int64>(value, kInt32Min, kInt32Max));
}

PatchMesh AllocPatchMesh(Int64 pointCount, Int64 polygonCount, Int32& error)
{
    PatchMesh mesh;
    // Checked while still 64 bits wide; a count that does not fit leaves mesh empty and takes the
    // same error path as a failed allocation.
    if (FitsInt32(pointCount) && FitsInt32(polygonCount))
        mesh.reset(
            PolygonObject::Alloc(static_cast<Int32>(pointCount), static_cast<Int32>(polygonCount)));
    if (!mesh)
        error = PATCH_ERROR_MESH_ALLOC;
    return mesh;
}

UvBuffer AllocUvBuffer(Int64 count, Int32& error)
{
    UvBuffer uv = AllocHostBlock<Vector>(count);
    if (!uv)
        error = PATCH_ERROR_UV_ALLOC;
    return uv;
}

Bool ResolveBorders(const BaseDocument* doc, const BaseObject* clone, Int32 count,
                    const BorderHint* hints, PatchSide* sides, Int32& error)
{
    BaseObject* children[4] = {};
    children[0] = clone->GetDown();
    if (!children[0])
    {
        error = PATCH_ERROR_NO_BORDERS;
        return false;
    }
    // All children are found before one is resolved, so a missing child leaves sides untouched.
    for (Int32 k = 1; k < count; ++k)
    {
        children[k] = children[k - 1]->GetNext();
        if (!children[k])
            return false;
    }
    for (Int32 k = 0; k < count; ++k)
    {
        BaseObject* resolved = GetSplineFromLink(doc, children[k], false);
        SplineObject* spline = resolved ? resolved->GetRealSpline() : nullptr;
        if (!spline)
        {
            error = PATCH_ERROR_BORDER_SPLINE;
            return false;
        }
        // Clears what an earlier use left behind. The spline pointer is only borrowed:
        // GetVirtualObjects frees the clone after the build, so sides must not be used beyond it.
        sides[k] = PatchSide{};
        sides[k].spline = spline;
        sides[k].start = hints[k].start;
        sides[k].end = hints[k].end;
        sides[k].direction = hints[k].direction;
        sides[k].mode = hints[k].mode;
    }
    return true;
}

PolygonObject* FinishPatchMesh(const BaseObject* patch, PatchMesh& mesh, UvBuffer& uv,
                               Int32 uvTagError, Int32& error)
{
    if (!AttachUvwTag(mesh.get(), uv.get()))
    {
        error = uvTagError;
        return nullptr;
    }
    uv.reset();
    CopyPhong(patch, mesh.get());
    mesh->Message(MSG_UPDATE);
    // Empties the owner, so that its deleter does not free the mesh the caller now holds.
    return mesh.release();
}
