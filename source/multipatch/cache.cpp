// The MultiPatch's cache generation.
#include "multipatch/build_errors.h"
#include "multipatch/mesh_build.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

namespace
{

constexpr DIRTYFLAGS kLinkDirtyFlags = DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE;

// Whether the linked object (if any) changed since its count was stored; stores the new one.
Bool LinkChanged(const BaseContainer& bc, Int32 id, const BaseDocument* doc, Int32& lastDirty)
{
    const BaseObject* link = bc.GetObjectLink(id, doc);
    if (!link)
        return false;
    const Int32 dirty = static_cast<Int32>(link->GetDirty(kLinkDirtyFlags));
    if (dirty == lastDirty)
        return false;
    lastDirty = dirty;
    return true;
}

// A failed build switches the object off until the user switches it on again.
void ReportBuildError(BaseObject* op, Int32 error)
{
    op->SetDeformMode(false);
    GePrint(String("MultiPatch: Error ") + String::IntToString(error));
}

} // namespace

BaseObject* MultiPatch::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh)
{
    const BaseContainer& bc = *op->GetDataInstance();
    BaseDocument* doc = hh->GetDocument();
    if (!op->GetDown())
        return nullptr;

    // Every link is looked at, so that each stores its count.
    Bool dirty = false;
    for (Int32 k = 0; k < MULTIPATCH_CUT_GROUP_COUNT; ++k)
        dirty |= LinkChanged(bc, MultiPatchCutId(MULTIPATCH_CUT_LINK, k), doc, lastCutDirty[k]);
    dirty |= LinkChanged(bc, MULTIPATCH_CAP_PROFILE, doc, lastProfileDirty);

    BaseObject* clone = op->GetAndCheckHierarchyClone(hh, op->GetDown(), HIERARCHYCLONEFLAGS_ASPOLY,
                                                      &dirty, nullptr, true);
    if (!dirty)
        return clone;
    if (!clone)
        return nullptr;

    Int32 error = MULTIPATCH_BUILD_OK;
    PolygonObject* mesh = BuildMultiPatchMesh(doc, op, clone, hh->GetThread(), error);
    if (!mesh && error > MULTIPATCH_ERROR_EMPTY_NULL)
        ReportBuildError(op, error);
    BaseObject::Free(clone);
    return mesh;
}
