// The patch object's cache generation.
#include "corvella/classify.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "corvella/quad_build.h"
#include "corvella/spline_access.h"
#include "corvella/triangle_build.h"

namespace
{

constexpr Int32 kMaxBorders = 4;

// An Instance border follows the global matrix of the spline it links to.
void SnapInstanceBorder(const BaseDocument* doc, BaseObject* child)
{
    if (child->GetType() != Oinstance)
        return;
    BaseObject* link = child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, doc);
    if (link && GetSplineFromLink(doc, link, false))
        child->SetMg(link->GetMg());
}

// The number of border children (at most four), snapping instance borders on the way.
Int32 PrepareBorders(const BaseDocument* doc, BaseObject* op, Bool snapInstances)
{
    Int32 count = 0;
    for (BaseObject* child = op->GetDown(); child && count < kMaxBorders;
         child = child->GetNext(), ++count)
        if (snapInstances)
            SnapInstanceBorder(doc, child);
    return count;
}

// Whether the linked guide changed since the last look; only real guides are watched.
Bool GuideChanged(const BaseDocument* doc, const BaseContainer& bc, Int32& lastDirty)
{
    BaseObject* guide = bc.GetObjectLink(PATCH_GUIDE, doc);
    if (ClassifyGuide(doc, guide) <= GUIDE_KIND_NONE)
        return false;
    const Int32 dirty = static_cast<Int32>(
        guide->GetDirty(DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE));
    if (dirty == lastDirty)
        return false;
    lastDirty = dirty;
    return true;
}

// A failed build switches the object off until the user switches it on again.
void ReportBuildError(BaseObject* op, Int32 borderCount, Int32 error)
{
    op->SetDeformMode(false);
    GePrint(String("Corvella (") + String::IntToString(borderCount) + String("): Error ") +
            String::IntToString(error));
}

// Carries out a button press left in the object's parameters. The update button is never
// replayed: a stored document must not start a download.
void RunPendingCommand(BaseObject* op)
{
    BaseContainer& bc = *op->GetDataInstance();
    const Int32 command = bc.GetInt32(PATCH_PENDING_COMMAND);
    if (command <= 0)
        return;
    bc.SetInt32(PATCH_PENDING_COMMAND, 0);
    if (command == PATCH_UPDATE)
        return;
    DescriptionCommand press;
    press._descId = DescID(DescLevel(command, 0, 0));
    op->Message(MSG_DESCRIPTION_COMMAND, &press);
}

} // namespace

BaseObject* Corvella::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh)
{
    BaseDocument* doc = hh->GetDocument();
    const BaseContainer& bc = *op->GetDataInstance();
    const Int32 borderCount = PrepareBorders(doc, op, bc.GetBool(PATCH_SNAP_INSTANCES));
    if (borderCount < 3)
        return nullptr;

    Bool dirty = GuideChanged(doc, bc, guideDirty);
    BaseObject* clone = op->GetAndCheckHierarchyClone(
        hh, op->GetDown(), HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true);
    if (!dirty)
        return clone;
    if (!clone)
        return nullptr;

    Int32 error = PATCH_BUILD_OK;
    PolygonObject* mesh = borderCount == 3
                              ? BuildTrianglePatch(doc, op, clone, hh->GetThread(), error)
                              : BuildQuadPatch(doc, op, clone, hh->GetThread(), error);
    if (!mesh && error > PATCH_ERROR_NO_BORDERS)
        ReportBuildError(op, borderCount, error);
    RunPendingCommand(op);
    BaseObject::Free(clone);
    return mesh;
}
