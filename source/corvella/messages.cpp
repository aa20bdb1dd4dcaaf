// The patch object's reactions to host messages.
#include "corvella/build_results.h"
#include "corvella/buttons.h"
#include "corvella/classify.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "corvella/creation.h"
#include "corvella/int32_conversion.h"
#include "main/geometry_helpers.h"

namespace
{

constexpr Int32 kHintIdCount = 4 * PATCH_HINT_STRIDE;

// A document was read: its hints were meant for a first build that has happened, and curves
// of older documents still lie in the unit range.
void RefreshAfterRead(BaseContainer& bc)
{
    for (Int32 id = PATCH_HINT_START; id < PATCH_HINT_START + kHintIdCount; ++id)
        bc.RemoveData(id);
    bc.SetString(PATCH_VERSION, kCorvellaVersionText);
    for (Int32 k = 0; k < 4; ++k)
        RescaleSplineParameter(bc, PatchSpacingId(k), 0.0, 100.0, 1.0, 0.0, 100.0, 1.0,
                               CUSTOMSPLINE_KNOT_INTERPOL_CUBIC);
}

// B.u stays right of A.u, C.u right of D.u, C.v above B.v and D.v above A.v, all within 1.
void KeepUvCornersOrdered(BaseContainer& bc)
{
    bc.ClampFloat(PATCH_UV_B_U, bc.GetFloat(PATCH_UV_A_U), 1.0);
    bc.ClampFloat(PATCH_UV_C_U, bc.GetFloat(PATCH_UV_D_U), 1.0);
    bc.ClampFloat(PATCH_UV_C_V, bc.GetFloat(PATCH_UV_B_V), 1.0);
    bc.ClampFloat(PATCH_UV_D_V, bc.GetFloat(PATCH_UV_A_V), 1.0);
}

// Rectangular UV: B shares A's v, C B's u, D A's u and C's v.
void MakeUvRectangular(BaseContainer& bc)
{
    bc.SetFloat(PATCH_UV_B_V, bc.GetFloat(PATCH_UV_A_V));
    bc.SetFloat(PATCH_UV_C_U, bc.GetFloat(PATCH_UV_B_U));
    bc.SetFloat(PATCH_UV_D_U, bc.GetFloat(PATCH_UV_A_U));
    bc.SetFloat(PATCH_UV_D_V, bc.GetFloat(PATCH_UV_C_V));
}

// The split index stays below the subdivisions across the split: U for direction 0 and for
// every three-border patch, V for direction 1; other directions have no bound.
void BoundSplitIndex(BaseContainer& bc)
{
    Int32 limitId = PATCH_SUBDIV_U;
    const Int32 direction = bc.GetInt32(PATCH_SPLIT_DIRECTION);
    if (direction != 0 && ReadBorderCount(bc) != 3)
    {
        if (direction != 1)
            return;
        limitId = PATCH_SUBDIV_V;
    }
    // In 64 bits, as one below the least Int32 is not an Int32.
    const Int64 highest = static_cast<Int64>(bc.GetInt32(limitId)) - 1;
    if (bc.GetInt32(PATCH_SPLIT_INDEX) > highest)
        bc.SetInt32(PATCH_SPLIT_INDEX, ClampToInt32(highest));
}

void CorrectAfterSet(const BaseObject& op, BaseContainer& bc)
{
    KeepUvCornersOrdered(bc);
    if (bc.GetBool(PATCH_UV_RECTANGULAR))
        MakeUvRectangular(bc);
    if (op.GetDocument())
        BoundSplitIndex(bc);
}

// Only spline and polygon guides may be dropped onto the guide link.
void CheckGuideDrop(DescriptionCheckDragAndDrop& check)
{
    if (check._descId[0].id != PATCH_GUIDE)
        return;
    BaseObject* dragged = dynamic_cast<BaseObject*>(check._element);
    check._result = ClassifyGuide(GetActiveDocument(), dragged) > GUIDE_KIND_NONE;
}

} // namespace

Bool Corvella::Message(GeListNode* node, Int32 type, void* data)
{
    if (!node)
        return true;
    BaseObject* op = static_cast<BaseObject*>(node);
    BaseContainer& bc = *op->GetDataInstance();
    switch (type)
    {
    case MSG_DOCUMENTINFO:
        RefreshAfterRead(bc);
        break;
    case MSG_DESCRIPTION_COMMAND:
        if (data)
            PressPatchButton(op, static_cast<DescriptionCommand*>(data)->_descId[0].id);
        break;
    case MSG_DESCRIPTION_POSTSETPARAMETER:
        CorrectAfterSet(*op, bc);
        break;
    case MSG_MENUPREPARE:
        SetUpMenuCreatedPatch(static_cast<BaseDocument*>(data), op);
        break;
    case MSG_DESCRIPTION_CHECKDRAGANDDROP:
        if (data)
            CheckGuideDrop(*static_cast<DescriptionCheckDragAndDrop*>(data));
        break;
    default:
        break;
    }
    return true;
}
