/*
 * Carries a patch mesh from allocation to hand-over, with ownership held by smart pointers so that
 * a build that stops early frees its mesh and UVs. Shaping to the guide moves the points in place
 * and has to come before finishing, which empties both owners on success.
 */
#include "corvella/patch_mesh.h"

#include "corvella/build_errors.h"
#include "corvella/corvella_ids.h"
#include "corvella/grid.h"

#include <cassert>

namespace
{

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
        // Polygon corners look up their UV by point index, so polygons that share a point share
        // its UV.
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
    // Settings missing from the tag's container fall back to no angle limit and an angle of 0.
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

PatchMesh AllocPatchMesh(Int64 pointCount, Int64 polygonCount, Int32& error)
{
    PatchMesh mesh;
    // The counts are checked in 64 bits before the narrowing casts: 50000 by 50000 quads make 2.5
    // billion polygons, more than an Int32 holds. Such a count leaves mesh null and takes the same
    // error path as a failed allocation.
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

void ShapeToGuide(const BaseDocument* doc, const BaseObject* patch, const GuideSettings& settings,
                  PolygonObject& mesh, Int32 u, Int32 v)
{
    // Without a linked guide the points stay as they were built.
    BaseObject* guide = patch->GetDataInstance()->GetObjectLink(PATCH_GUIDE, doc);
    if (guide)
        ConformToGuide(doc, patch, guide, settings, mesh.GetPointW(), mesh.GetPolygonR(),
                       mesh.GetPointCount(), mesh.GetPolygonCount(), u, v);
}

PolygonObject* FinishPatchMesh(const BaseObject* patch, PatchMesh& mesh, UvBuffer& uv,
                               Int32 borderCount, Bool allQuads, Int32 uvTagError,
                               PatchResults& found, Int32& error)
{
    assert(patch && mesh && uv);
    // On failure the mesh stays with the caller's owner, and found is left untouched.
    if (!AttachUvwTag(mesh.get(), uv.get()))
    {
        error = uvTagError;
        return nullptr;
    }
    // The tag now has its own records, so the point UVs are no longer needed.
    uv.reset();
    CopyPhong(patch, mesh.get());
    mesh->Message(MSG_UPDATE);
    found.borderCount = borderCount;
    found.quadLayout = allQuads;
    // Release comes last: from here the caller must free or insert the mesh, and the PatchMesh
    // passed in is null.
    return mesh.release();
}
