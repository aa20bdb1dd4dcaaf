/*
 * Feeds mouse moves, clicks and redraws to the document's active tool, standing in for a user at
 * the view. Each mouse action brackets the tool call with the input state, then carries out the
 * posted events, so evaluation and redrawing happen after the tool has returned. The active tool
 * is the one whose id the document holds as its action.
 */
#include "host/viewport/tool_events.h"

#include "host/evaluation/evaluation.h"
#include "host/gui/event_add.h"
#include "host/gui/special_events.h"
#include "host/memory/memory.h"
#include "host/viewport/draw_pass.h"

namespace
{

ToolData* RegisteredTool(Int32 id)
{
    // The kind must be checked before the cast, since other plugin kinds keep different data
    // behind the same pointer.
    const PluginEntry* entry = FindPlugin(id);
    if (!entry || entry->kind != PLUGINTYPE_TOOL)
        return nullptr;
    return static_cast<ToolData*>(entry->data);
}

Bool InView(const BaseDraw& bd, Float x, Float y)
{
    return x >= 0.0 && y >= 0.0 && x < bd.GetWidth() && y < bd.GetHeight();
}

// What the host does between two user actions with what was posted meanwhile.
void CarryOutPostedEvents(BaseDocument* doc, BaseDraw* bd)
{
    // However many events were posted, there is at most one evaluation and one drawing. A
    // highlight change alone redraws without evaluating, and evaluation comes first so that the
    // drawing shows its result.
    const Bool update = !HostTakeEvents().empty();
    Bool highlight = false;
    for (const SpecialEvent& event : HostTakeSpecialEvents())
        highlight = highlight || event.id == kHighlightUpdateEvent;
    if (update)
        HostEvaluateDocument(doc);
    if (update || highlight)
        HostDrawDocument(doc, bd);
}

} // namespace

BaseContainer* GetToolData(BaseDocument* doc, Int32 pluginid)
{
    if (!doc || !RegisteredTool(pluginid))
        return nullptr;
    return doc->GetToolContainer(pluginid, false);
}

ToolData* HostGetActiveTool(BaseDocument* doc, BaseContainer** data)
{
    ToolData* tool = doc ? RegisteredTool(doc->GetAction()) : nullptr;
    // Written only when a tool is found; callers dereference it after checking the tool alone.
    if (tool)
        *data = doc->GetToolContainer(doc->GetAction(), true);
    return tool;
}

Bool HostActivateTool(BaseDocument* doc, Int32 id)
{
    ToolData* tool = doc ? RegisteredTool(id) : nullptr;
    if (!tool || !(tool->GetState(doc) & CMD_ENABLED))
        return false;
    BaseThread thread;
    if (!tool->InitTool(doc, *doc->GetToolContainer(id, true), &thread))
        return false;
    // Set last, so a disabled tool or a failed InitTool leaves the previous tool active.
    doc->SetAction(id);
    return true;
}

BaseContainer HostMouseMove(BaseDocument* doc, BaseDraw* bd, Float x, Float y, Int32 qualifier)
{
    const Bool inView = bd && InView(*bd, x, y);
    BaseContainer bc(inView ? BFM_GETCURSORINFO : BFM_CURSORINFO_REMOVE);
    if (!bd)
        return bc;
    bd->SetCursor(inView, x, y);
    BaseContainer* data = nullptr;
    if (ToolData* tool = HostGetActiveTool(doc, &data))
    {
        HostBeginMouseInput(qualifier);
        // Also called when the cursor is outside the view; bc then carries BFM_CURSORINFO_REMOVE.
        tool->GetCursorInfo(doc, *data, bd, x, y, bc);
        HostEndMouseInput();
    }
    CarryOutPostedEvents(doc, bd);
    return bc;
}

Bool HostMouseClick(BaseDocument* doc, BaseDraw* bd, Float x, Float y, Int32 qualifier)
{
    if (!doc || !bd)
        return false;
    // A click implies a move to its position, so the tool sees the hover first. The tool is looked
    // up afterwards, because the move has run tool code and events.
    HostMouseMove(doc, bd, x, y, qualifier);
    BaseContainer* data = nullptr;
    ToolData* tool = HostGetActiveTool(doc, &data);
    if (!tool || !InView(*bd, x, y))
        return false;
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSELEFT);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    HostBeginMouseInput(qualifier);
    const Bool handled = tool->MouseInput(doc, *data, bd, nullptr, msg);
    HostEndMouseInput();
    CarryOutPostedEvents(doc, bd);
    return handled;
}

void HostDrawActiveTool(BaseDocument* doc, BaseDraw* bd)
{
    BaseContainer* data = nullptr;
    ToolData* tool = bd ? HostGetActiveTool(doc, &data) : nullptr;
    if (!tool)
        return;
    BaseDrawHelp bh(doc, nullptr);
    BaseThread thread;
    // A tool may leave its own matrix set, so each pass starts, and the function ends, with a
    // fresh one.
    bd->ResetMatrix();
    tool->Draw(doc, *data, bd, &bh, &thread, TOOLDRAWFLAGS::NONE);
    Float x = 0.0, y = 0.0;
    if (bd->GetCursor(&x, &y))
    {
        bd->ResetMatrix();
        tool->Draw(doc, *data, bd, &bh, &thread, TOOLDRAWFLAGS::HIGHLIGHT);
    }
    bd->ResetMatrix();
}

SubDialog* HostOpenToolPanel(BaseDocument* doc, Int32 id)
{
    ToolData* tool = RegisteredTool(id);
    SubDialog* panel =
        tool ? tool->AllocSubDialog(doc ? doc->GetToolContainer(id, false) : nullptr) : nullptr;
    // A panel that can't be laid out is freed here, not left to the caller.
    if (panel && !panel->HostLayOutPanel())
        HostFreeToolPanel(panel);
    return panel;
}

void HostFreeToolPanel(SubDialog*& panel)
{
    DeleteObj(panel);
}
