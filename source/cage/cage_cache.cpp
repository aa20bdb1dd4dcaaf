// SplineCage's cache: the clone of its children, and on the way the upkeep of its records.
#include "cage/cage_ids.h"
#include "cage/cage_settings.h"
#include "cage/cell_tracing.h"
#include "cage/joint_finding.h"
#include "cage/joint_store.h"
#include "cage/joint_sync.h"
#include "cage/spline_cage.h"
#include "cage/used_splines.h"

namespace
{

// Switching the cage off: no patches, the enabled switch off and no cache.
BaseObject* SwitchOff(BaseObject* op)
{
    op->GetDataInstance()->SetInt32(SPLINECAGE_PATCHCOUNT, 0);
    op->SetDeformMode(false);
    return nullptr;
}

} // namespace

// Refills the records from the object's stored joints. The cells are traced only after the
// children were collected and the joints were found to fit their number, since tracing follows
// both lists.
Bool SplineCage::Restore(BaseObject* op)
{
    if (!LoadJoints(*op->GetDataInstance(), joints, handleCount) || !CollectSplines(op, splines) ||
        !JointsFitSplines(joints, splines.GetCount()))
        return false;
    TraceCells(op);
    // The held joints now come from the stored ones, so a save may write them again.
    keepStoredJoints = false;
    return true;
}

// Searches the joints anew from the current children. On success patches is still empty, and the
// caller has to run TraceCells afterwards.
Bool SplineCage::BuildJoints(BaseDocument* doc, BaseObject* op, Float tolerance)
{
    JointSearchSettings settings;
    settings.tolerance = tolerance;
    settings.cageMatrix = op->GetMg();
    joints.Clear();
    patches.Clear();
    if (!CollectSplines(op, splines) || !FindJoints(doc, settings, splines, joints, handleCount))
        return false;
    keepStoredJoints = false;
    return true;
}

void SplineCage::TraceCells(BaseObject* op)
{
    FindPatches(joints, splines, patches);
    op->GetDataInstance()->SetInt32(SPLINECAGE_PATCHCOUNT, patches.GetCount());
}

Bool SplineCage::SyncSelectedSplines(BaseDocument* doc, BaseObject* op)
{
    AtomArray* selected = AtomArray::Alloc();
    if (!selected)
        return true;
    doc->GetActiveObjectsFilter(*selected, false, Ospline, NOTOK);
    const Matrix inverseCage = InvertMatrix(op->GetMg());
    const Int32 count = selected->GetCount();
    Bool ok = true;
    // The first spline that fails to sync ends the loop; the array is freed either way.
    for (Int32 i = 0; ok && i < count; ++i)
        ok = SyncSpline(splines, joints, inverseCage,
                        static_cast<BaseObject*>(selected->GetIndex(i)));
    AtomArray::Free(selected);
    if (ok && count > 0)
    {
        EventAdd(EVENT_FORCEREDRAW);
        // The splines are collected again before UpdatePatches, which reads them.
        CollectSplines(op, splines);
        UpdatePatches(joints, splines, patches);
    }
    return ok;
}

BaseObject* SplineCage::GetVirtualObjects(BaseObject* op, HierarchyHelp* hh)
{
    BaseDocument* doc = hh->GetDocument();
    // After loading, or after the records were cleared.
    if (splines.IsEmpty() || joints.IsEmpty())
    {
        // The test above also holds when just one of the lists is empty, so what is left in the
        // other goes before Restore loads.
        ClearRecords();
        if (!Restore(op))
            return SwitchOff(op);
    }
    // When the records no longer match the children, only a successful automatic rebuild keeps the
    // cage on.
    if (!MatchChildren(op))
    {
        const CageSettings settings = ReadCageSettings(*op->GetDataInstance());
        if (!settings.autoBuild || !BuildJoints(doc, op, settings.tolerance))
        {
            ClearRecords();
            return SwitchOff(op);
        }
        TraceCells(op);
    }

    Bool dirty = false;
    BaseObject* clone = op->GetAndCheckHierarchyClone(hh, op->GetDown(), HIERARCHYCLONEFLAGS_ASIS,
                                                      &dirty, nullptr, true);
    // The children are unchanged, so the existing clone is returned and the sync of the selected
    // splines is skipped.
    if (!dirty)
        return clone;
    if (!clone)
    {
        ClearRecords();
        return SwitchOff(op);
    }
    if (!SyncSelectedSplines(doc, op))
    {
        // The cage stays on: its next build restores the joints last stored, which a store
        // must not replace by none until then.
        ClearRecords();
        op->GetDataInstance()->SetInt32(SPLINECAGE_PATCHCOUNT, 0);
        keepStoredJoints = true;
        // This path returns null, so the clone does not reach the host and has to be freed here.
        BaseObject::Free(clone);
        return nullptr;
    }
    return clone;
}
