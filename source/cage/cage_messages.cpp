// SplineCage's messages: the document read and store, and its three buttons.
#include "cage/cage_ids.h"
#include "cage/cage_settings.h"
#include "cage/joint_points.h"
#include "cage/joint_store.h"
#include "cage/patch_creation.h"
#include "cage/spline_cage.h"
#include "corvella/corvella_ids.h"

namespace
{

// Build: the joints in one undo group, then the cells; a failure switches the cage off.
void PressBuild(SplineCage& cage, BaseDocument* doc, BaseObject* op)
{
    doc->StartUndo();
    if (!cage.BuildJoints(doc, op, op->GetDataInstance()->GetFloat(SPLINECAGE_TOLERANCE)))
    {
        doc->EndUndo();
        op->SetDeformMode(false);
        return;
    }
    op->SetDeformMode(true);
    doc->EndUndo();
    cage.TraceCells(op);
}

// Add points: a vertex for every on-segment record, then the cells again.
void PressAddPoints(SplineCage& cage, BaseDocument* doc, BaseObject* op)
{
    doc->StartUndo();
    if (InsertJointPoints(doc, op, cage.splines, cage.joints))
        cage.TraceCells(op);
    else
        op->SetDeformMode(false);
    doc->EndUndo();
}

void PressCreate(SplineCage& cage, BaseDocument* doc, BaseObject* op)
{
    if (cage.patches.IsEmpty())
        return;
    doc->StartUndo();
    CreatePatchObjects(doc, op, cage.splines, cage.patches);
    doc->EndUndo();
    EventAdd(EVENT_NONE);
}

// The buttons that work on the held records first check that these still name the live
// children; after a change of the set they do nothing.
void PressButton(SplineCage& cage, BaseObject* op, Int32 button)
{
    BaseDocument* doc = op->GetDocument();
    if (!doc)
        return;
    switch (button)
    {
    case SPLINECAGE_BUILD:
        PressBuild(cage, doc, op);
        break;
    case SPLINECAGE_ADDPOINTS:
        if (cage.MatchChildren(op))
            PressAddPoints(cage, doc, op);
        break;
    case SPLINECAGE_CREATE:
        if (cage.MatchChildren(op))
            PressCreate(cage, doc, op);
        break;
    default:
        break;
    }
}

} // namespace

Bool SplineCage::Message(GeListNode* node, Int32 type, void* data)
{
    BaseObject* op = static_cast<BaseObject*>(node);
    switch (type)
    {
    case MSG_DOCUMENTINFO:
        op->GetDataInstance()->SetString(SPLINECAGE_VERSION, kCorvellaVersionText);
        // The stored joints replace whatever the object holds, so that nothing is doubled.
        ClearRecords();
        Restore(op);
        break;
    case MSG_DESCRIPTION_COMMAND:
        if (data)
            PressButton(*this, op, static_cast<const DescriptionCommand*>(data)->_descId[0].id);
        break;
    case MSG_DOCUMENT_STORE:
        if (data && static_cast<const DocumentStoreData*>(data)->_type == DOCUMENT_STORE_SAVE &&
            !keepStoredJoints)
            StoreJoints(*op->GetDataInstance(), joints);
        break;
    default:
        break;
    }
    return true;
}
