#include "corvella/buttons.h"

#include "corvella/border_loop.h"
#include "corvella/border_selection.h"
#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"
#include "corvella/patch_split.h"
#include "corvella/uv_fit.h"
#include "updater/update_button.h"

#include <cassert>
#include <utility>

namespace
{

constexpr Int32 kSpacingResetLast = PATCH_SPACING_RESET_1 + 3;
constexpr Int32 kSelectBorderLast = PATCH_SELECT_BORDER_1 + 3;
// Each spacing reset button sits this far before its curve.
constexpr Int32 kResetToCurve = PATCH_SPACING_1 - PATCH_SPACING_RESET_1;

// An undo step that records op as it is before the button changes it.
void RecordUndoStep(BaseDocument* doc, BaseObject* op, Int32 type)
{
    doc->StartUndo();
    doc->AddUndo(type, op);
    doc->EndUndo();
}

// A spacing curve back to flat at 50; its ranges stay. A value that holds no curve stays.
void ResetSpacingCurve(BaseContainer& bc, Int32 id)
{
    const GeData* stored = bc.GetDataPointer(id);
    if (!stored)
        return;
    GeData copy = *stored;
    SplineData* curve = copy.GetCustomDataType<SplineData>();
    if (!curve)
        return;
    curve->Reset();
    curve->InsertKnot(0.0, 50.0, FLAG_KNOT_LOCK);
    curve->InsertKnot(100.0, 50.0, FLAG_KNOT_LOCK);
    bc.SetData(id, std::move(copy));
}

void ResetUvCorners(BaseContainer& bc)
{
    constexpr Float kUvCorners[8] = {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    for (Int32 i = 0; i < 8; ++i)
        bc.SetFloat(PATCH_UV_A_U + i, kUvCorners[i]);
}

void ResetRanges(BaseContainer& bc)
{
    for (Int32 k = 0; k < 4; ++k)
    {
        bc.SetFloat(PatchRangeStartId(k), 0.0);
        bc.SetFloat(PatchRangeEndId(k), 1.0);
    }
}

// A split needs U of at least 2 for three borders and down a column (direction 0), and V of
// at least 2 along a row (direction 1); a four-border patch with any other direction passes.
Bool CanSplit(const BaseContainer& bc)
{
    const Int32 direction = bc.GetInt32(PATCH_SPLIT_DIRECTION);
    if ((ReadBorderCount(bc) == 3 || direction == 0) && bc.GetInt32(PATCH_SUBDIV_U) < 2)
        return false;
    return !(direction == 1 && bc.GetInt32(PATCH_SUBDIV_V) < 2);
}

// The split's undo group stays open until the split is done, so that the objects it makes
// are undone with the patch's change.
void SplitInUndoGroup(BaseDocument* doc, BaseObject* op, BaseContainer& bc)
{
    if (!CanSplit(bc))
        return;
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE, op);
    SplitPatch(doc, op, bc);
    doc->EndUndo();
}

} // namespace

void PressPatchButton(BaseObject* op, Int32 button)
{
    assert(op);
    BaseDocument* doc = op->GetDocument();
    if (!doc)
        return;
    BaseContainer& bc = *op->GetDataInstance();
    if (button >= PATCH_SPACING_RESET_1 && button <= kSpacingResetLast)
    {
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE_SMALL);
        ResetSpacingCurve(bc, button + kResetToCurve);
        return;
    }
    if (button >= PATCH_SELECT_BORDER_1 && button <= kSelectBorderLast)
    {
        SelectBorderSpline(doc, op, button - PATCH_SELECT_BORDER_1);
        return;
    }
    switch (button)
    {
    case PATCH_UPDATE:
        PressUpdateButton();
        break;
    case PATCH_UV_RESET:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE_SMALL);
        ResetUvCorners(bc);
        break;
    case PATCH_FIT_UV:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE_SMALL);
        FitUvRange(op);
        break;
    case PATCH_RANGE_RESET:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE_SMALL);
        ResetRanges(bc);
        break;
    case PATCH_REVERSE:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE);
        ReverseBorderLoop(doc, op);
        break;
    case PATCH_ROTATE:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE);
        RotateBorderLoop(doc, op);
        break;
    case PATCH_CENTER_AXIS:
        RecordUndoStep(doc, op, UNDOTYPE_CHANGE);
        CenterPatchAxis(op, bc);
        break;
    case PATCH_SELECT_BORDERS:
        SelectBorderSplines(doc, op);
        break;
    case PATCH_SPLIT:
        SplitInUndoGroup(doc, op, bc);
        break;
    default:
        break;
    }
}
