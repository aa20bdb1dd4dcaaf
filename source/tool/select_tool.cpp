/*
 * Carries the picks from cursor movement through the highlight drawing to a click. A cursor update
 * renews the picks, their count and their links together; the drawing turns three or four picks
 * into a preview and stores its centre; a click uses the same picks and that centre to build the
 * patch object. A patch therefore lands where the last drawing put the centre, not at a position
 * computed by the click. The picks hold plain pointers into the document, so drawing and click
 * first ask the links whether the splines are still there.
 */
#include "tool/select_tool.h"

#include "corvella/corvella_ids.h"
#include "corvella/instances.h"
#include "corvella/naming.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/registration.h"
#include "main/resource_ids.h"
#include "tool/border_picking.h"
#include "tool/patch_preview.h"
#include "tool/select_tool_dialog.h"

namespace
{

constexpr Int32 kNormalPointer = 2;               // the host's cursor shape
constexpr Float kPhongAngle = 1.0471975511965976; // 60 degrees
constexpr Int32 kHandleFlags = 2048;

// How the cursor update picks, from the qualifier of the mouse action.
struct PickMode
{
    Int32 limit = 4; // Shift: 3
    Int32 trace = 0; // Ctrl: 1
};

PickMode ReadPickMode()
{
    PickMode mode;
    BaseContainer state;
    if (!GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state))
        return mode;
    const Int32 qualifier = state.GetInt32(BFM_INPUT_QUALIFIER);
    // The two qualifiers are tested independently, so Shift and Ctrl together give a trace limited
    // to three borders. When the input state cannot be read, the defaults of four borders and ray
    // picking hold.
    if (qualifier & QUALIFIER_SHIFT)
        mode.limit = 3;
    if (qualifier & QUALIFIER_CTRL)
        mode.trace = 1;
    return mode;
}

} // namespace

Bool SelectToolData::InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* bt)
{
    // A count of 0 is enough to start empty, since the picks are read only up to pickCount.
    pickCount = 0;
    traceMode = 0;
    return true;
}

Int32 SelectToolData::GetState(BaseDocument* doc)
{
    return CMD_ENABLED;
}

SubDialog* SelectToolData::AllocSubDialog(BaseContainer* bc)
{
    return NewObjClear<SelectToolDialog>();
}

// A single lost spline voids the whole set: with four picks and the third one gone the answer is
// 0, not 3, because the remaining borders no longer describe the previewed patch. pickCount itself
// is not changed.
Int32 SelectToolData::PicksInDocument(const BaseDocument* doc) const
{
    for (Int32 k = 0; k < pickCount; ++k)
        if (picks[k].spline && !pickLinks_[k].GetLink(doc))
            return 0;
    return pickCount;
}

// --- Cursor update ---

Bool SelectToolData::GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, Float x,
                                   Float y, BaseContainer& bc)
{
    if (bc.GetId() == BFM_CURSORINFO_REMOVE)
        return true;
    bc.SetString(RESULT_BUBBLEHELP, GeLoadString(IDS_SELECT_TOOL_HINT));
    bc.SetInt32(RESULT_CURSOR, kNormalPointer);
    if (!doc->GetFirstObject())
    {
        pickCount = 0;
        return true;
    }
    if (RenewPicks(doc, *bd, x, y))
        SpecialEventAdd(kHighlightUpdateEvent, 0, 0);
    return true;
}

Bool SelectToolData::RenewPicks(const BaseDocument* doc, const BaseDraw& bd, Float x, Float y)
{
    const PickMode mode = ReadPickMode();
    traceMode = mode.trace;
    // All four slots are cleared because the pickers may fill fewer; a slot past the new count
    // then holds no pointer from an earlier update.
    for (PatchSide& pick : picks)
        pick.spline = nullptr;
    pickCount = 0;

    PickableSplines splines;
    // Stays true when sampling fails, so the highlight event still goes out, with no picks. Only a
    // failed trace suppresses it.
    Bool posts = true;
    if (splines.Sample(doc, bd, doc->GetFirstObject()))
    {
        if (traceMode)
            posts = PickByTracing(splines, x, y, mode.limit, picks, pickCount);
        else
            pickCount = PickAlongRays(splines, x, y, mode.limit, picks);
    }
    // Links beyond the new count may still point to older splines; PicksInDocument never looks at
    // them.
    for (Int32 k = 0; k < pickCount; ++k)
        pickLinks_[k].SetLink(picks[k].spline);
    return posts;
}

// --- Highlight drawing ---

TOOLDRAW SelectToolData::Draw(BaseDocument* doc, BaseContainer& data, BaseDraw* bd,
                              BaseDrawHelp* bh, BaseThread* bt, TOOLDRAWFLAGS flags)
{
    const TOOLDRAW drawn = TOOLDRAW::HANDLES | TOOLDRAW::AXIS;
    if (!HasFlag(flags, TOOLDRAWFLAGS::HIGHLIGHT))
        return drawn;
    const Int32 count = PicksInDocument(doc);
    // The pick limit is at most 4, so count is 3 or 4 here, as MeasurePreview requires. The call
    // also sets the pen used by the handles below, so it has to come first.
    if (count >= 3)
        DrawPatchPreview(bd, bh, picks, count, ReadPreviewLayout(), previewCentre);
    for (Int32 k = 0; k < count && picks[k].spline; ++k)
        bd->DrawHandle(picks[k].hitPoint, DRAWHANDLE::BIG, kHandleFlags);
    return drawn;
}

// --- Click ---

Bool SelectToolData::MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* bd,
                                EditorWindow* win, const BaseContainer& msg)
{
    // This check must precede the loop below: the spline pointers may be followed only after the
    // links have confirmed them. It also guarantees at least three picks for the steps of the
    // click.
    if (msg.GetInt32(BFM_INPUT_CHANNEL) != BFM_INPUT_MOUSELEFT || PicksInDocument(doc) < 3)
        return true;
    // One pick of another type cancels the whole click before anything is inserted, even if the
    // preview included it.
    for (Int32 k = 0; k < pickCount; ++k)
        if (!picks[k].spline || picks[k].spline->GetType() != Ospline)
            return true;
    BaseObject* patch = InsertPatch(doc);
    if (!patch)
        return true;
    WriteHints(*patch->GetDataInstance());
    AddBorderInstances(doc, patch);
    if (g_patchToolSettings.autoRename)
        NamePatch(patch);
    doc->SetActiveObject(patch, SELECTION_NEW);
    EventAdd(EVENT_NONE);
    return true;
}

BaseObject* SelectToolData::InsertPatch(BaseDocument* doc)
{
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    if (!patch)
        return nullptr;
    // The object goes in before its undo entry because a new-object undo is recorded for an object
    // already in the document. Undoing it removes the object as a whole, so the position, hints
    // and children set later need no entries of their own.
    doc->InsertObject(patch, nullptr, nullptr, true);
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_NEWOBJ, patch);
    doc->EndUndo();
    // The object has no parent, so its relative position equals the global position that
    // previewCentre holds.
    patch->SetRelPos(previewCentre);
    patch->SetPhong(true, true, kPhongAngle);
    return patch;
}

void SelectToolData::WriteHints(BaseContainer& bc) const
{
    for (Int32 k = 0; k < pickCount; ++k)
    {
        // Each pick has its own group of ids: pick 0 uses the base ids, pick 2 those 2 *
        // PATCH_HINT_STRIDE higher. The index k is also the pick's place among the children.
        const Int32 base = PATCH_HINT_STRIDE * k;
        bc.SetFloat(PATCH_HINT_DIRECTION + base, picks[k].direction);
        bc.SetFloat(PATCH_HINT_START + base, picks[k].start);
        bc.SetFloat(PATCH_HINT_END + base, picks[k].end);
        bc.SetInt32(PATCH_HINT_MODE + base, picks[k].mode);
    }
}

void SelectToolData::AddBorderInstances(BaseDocument* doc, BaseObject* patch) const
{
    // Each new instance is passed on as the predecessor of the next, which keeps the children in
    // pick order. A null result ends the loop, so later borders cannot move up into the place of a
    // missing one.
    BaseObject* previous = CreateInstanceOf(doc, patch, nullptr, picks[0].spline);
    for (Int32 k = 1; k < pickCount && previous; ++k)
        previous = CreateInstanceOf(doc, patch, previous, picks[k].spline);
}

void SelectToolData::NamePatch(BaseObject* patch) const
{
    // Entries past pickCount stay null: three picks leave borders[3] empty.
    const BaseObject* borders[4] = {};
    for (Int32 k = 0; k < pickCount; ++k)
        borders[k] = picks[k].spline;
    patch->SetName(BuildPatchName(borders, pickCount));
}

// --- Registration ---

Bool RegisterSelectTool()
{
    const String name = MenuName("#$2 ", IDS_SELECT_TOOL_NAME);
    SelectToolData* tool = NewObjClear<SelectToolData>();
    BaseBitmap* icon = LoadPluginIcon("icon_selector.tif");
    const Bool ok = RegisterToolPlugin(ID_SELECT_TOOL, name, 0, icon, name, tool);
    // The icon remains this function's to free, whatever the registration answered.
    BaseBitmap::Free(icon);
    return ok;
}
