// MultiPatch's reactions to host messages.
#include "corvella/corvella_ids.h"
#include "corvella/spline_access.h"
#include "main/plugin_ids.h"
#include "multipatch/find_object.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/stored_counts.h"

#include <memory>

namespace
{

constexpr Float kPhongAngle = 1.0471975511965976; // 60 degrees
// Copy the settings only: no children, bits or branches (so the tags stay).
constexpr Int32 kSettingsCopyFlags =
    COPYFLAGS_NO_HIERARCHY | COPYFLAGS_NO_BITS | COPYFLAGS_NO_BRANCHES;

struct AtomArrayDeleter
{
    void operator()(AtomArray* array) const { AtomArray::Free(array); }
};
using AtomArrayPtr = std::unique_ptr<AtomArray, AtomArrayDeleter>;

// Marks every direct child patch changed, so that it and the group are built again.
void MarkChildPatchesDirty(BaseObject* op)
{
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        if (child->GetType() == ID_CORVELLA_OBJECT)
            child->SetDirty(DIRTYFLAGS::DATA);
}

// Buttons 1030 and 1031: every direct child patch takes the group's subdivisions or its own.
// The undo step records the group alone, before the children change.
void SetChildrenGroupSubdivisions(BaseObject* op, Bool useGroup)
{
    BaseDocument* doc = op->GetDocument();
    if (!doc)
        return;
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE, op);
    doc->EndUndo();
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        if (child->GetType() == ID_CORVELLA_OBJECT)
        {
            child->GetDataInstance()->SetBool(PATCH_USE_GROUP_SUBDIV, useGroup);
            child->SetDirty(DIRTYFLAGS::DATA);
        }
}

void PressButton(BaseObject* op, Int32 button)
{
    if (button == MULTIPATCH_CHILDREN_GROUP_SUBDIV)
        SetChildrenGroupSubdivisions(op, true);
    else if (button == MULTIPATCH_CHILDREN_OWN_SUBDIV)
        SetChildrenGroupSubdivisions(op, false);
}

// A cut group that deletes its region does nothing else to it.
void KeepCutDeleteAlone(BaseContainer& bc, Int32 k)
{
    if (!bc.GetBool(MultiPatchCutId(MULTIPATCH_CUT_DELETE, k)))
        return;
    for (Int32 id : {MULTIPATCH_CUT_DISCONNECT, MULTIPATCH_CUT_EXTRUDE, MULTIPATCH_CUT_INNER_BEVEL,
                     MULTIPATCH_CUT_EDGE_BEVEL})
        bc.SetBool(MultiPatchCutId(id, k), false);
}

// The corrections after a parameter was set. A change of the subdivision factor (NaN on either
// side counts as one) marks the child patches changed.
void CorrectAfterSet(BaseObject* op, Float& lastSubdivFactor)
{
    BaseContainer& bc = *op->GetDataInstance();
    bc.ClampFloat(MULTIPATCH_CAP_CHAMFER, 0.0, 0.99 * bc.GetFloat(MULTIPATCH_CAP_SIZE));
    if (bc.GetBool(MULTIPATCH_TRIANGULATE))
        bc.SetBool(MULTIPATCH_UNTRIANGULATE, false);
    for (Int32 k = 0; k < MULTIPATCH_CUT_GROUP_COUNT; ++k)
        KeepCutDeleteAlone(bc, k);
    const Int32 seams = ReadSeamCount(bc);
    for (Int32 s = 0; s < seams; ++s)
        bc.ClampFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s), 0.0,
                      bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, s)) - 0.01);

    const Float factor = bc.GetFloat(MULTIPATCH_SUBDIV_FACTOR);
    if (factor == lastSubdivFactor)
        return;
    lastSubdivFactor = factor;
    MarkChildPatchesDirty(op);
}

// Whether op lies below ancestor.
Bool Holds(const BaseObject* ancestor, const BaseObject* op)
{
    for (const BaseObject* up = op->GetUp(); up; up = up->GetUp())
        if (up == ancestor)
            return true;
    return false;
}

// The selected patches (their order in the selection kept) become the first children of op,
// which takes over the settings of the document's first other MultiPatch when anything was
// selected.
void GatherSelection(BaseDocument* doc, BaseObject* op)
{
    const AtomArrayPtr active(AtomArray::Alloc());
    if (!active)
        return;
    doc->GetActiveObjects(*active, GETACTIVEOBJECTFLAGS_NONE);
    for (Int32 i = active->GetCount() - 1; i >= 0; --i)
    {
        C4DAtom* atom = active->GetIndex(i);
        if (atom->GetType() != ID_CORVELLA_OBJECT)
            continue;
        BaseObject* patch = static_cast<BaseObject*>(atom);
        // A patch holding op cannot go below it.
        if (Holds(patch, op))
            continue;
        patch->Remove();
        patch->InsertUnder(op);
    }
    if (active->GetCount() == 0 || !doc->GetFirstObject())
        return;
    BaseObject* model = FindObjectOfType(doc->GetFirstObject(), ID_MULTIPATCH_OBJECT, true);
    if (!model || model == op)
        return;
    const String name = op->GetName();
    model->CopyTo(op, kSettingsCopyFlags);
    op->SetName(name);
}

// Created from the menu in doc: smoothing, the selected patches as children, the settings of
// an earlier MultiPatch.
void SetUpMenuCreatedGroup(BaseDocument* doc, BaseObject* op)
{
    op->SetPhong(true, true, kPhongAngle);
    GatherSelection(doc, op);
}

// The projection plane across the least of the half extents: 3 when x is strictly the least,
// else 1 when z is no larger than x and y, else 2.
Int32 PlaneOfLeastExtent(const Vector& rad)
{
    if (rad.z > rad.y)
        return rad.y > rad.x ? 3 : 2;
    return rad.z > rad.x ? 3 : 1;
}

Bool IsCutLink(Int32 id)
{
    for (Int32 k = 0; k < MULTIPATCH_CUT_GROUP_COUNT; ++k)
        if (id == MultiPatchCutId(MULTIPATCH_CUT_LINK, k))
            return true;
    return false;
}

// Only a closed spline (or what stands for one) may be dropped onto a cut link; it sets the
// group's projection plane.
void CheckCutDrop(BaseContainer& bc, DescriptionCheckDragAndDrop& check)
{
    const Int32 link = check._descId[0].id;
    if (!IsCutLink(link))
        return;
    BaseObject* dragged = dynamic_cast<BaseObject*>(check._element);
    // With real true the answer is the spline form itself.
    SplineObject* spline =
        static_cast<SplineObject*>(GetSplineFromLink(GetActiveDocument(), dragged, true));
    check._result = spline && spline->IsClosed();
    if (check._result)
        bc.SetInt32(link + (MULTIPATCH_CUT_PLANE - MULTIPATCH_CUT_LINK),
                    PlaneOfLeastExtent(spline->GetRad()));
}

} // namespace

Bool MultiPatch::Message(GeListNode* node, Int32 type, void* data)
{
    if (!node)
        return true;
    BaseObject* op = static_cast<BaseObject*>(node);
    BaseContainer& bc = *op->GetDataInstance();
    switch (type)
    {
    case MSG_DOCUMENTINFO:
        bc.SetString(MULTIPATCH_VERSION, kCorvellaVersionText);
        break;
    case MSG_DESCRIPTION_COMMAND:
        if (data)
            PressButton(op, static_cast<DescriptionCommand*>(data)->_descId[0].id);
        break;
    case MSG_DESCRIPTION_POSTSETPARAMETER:
        CorrectAfterSet(op, lastSubdivFactor);
        break;
    case MSG_MENUPREPARE:
        if (data)
            SetUpMenuCreatedGroup(static_cast<BaseDocument*>(data), op);
        break;
    case MSG_DESCRIPTION_CHECKDRAGANDDROP:
        if (data)
            CheckCutDrop(bc, *static_cast<DescriptionCheckDragAndDrop*>(data));
        break;
    default:
        break;
    }
    return true;
}
