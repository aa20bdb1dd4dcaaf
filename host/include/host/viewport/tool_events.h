// The editor's work with the active tool: making a tool active, the cursor moving over a view,
// a click, the tool's settings panel and the tool's container in a document.
//
// The order the host keeps: a mouse move calls the tool's GetCursorInfo; then the host carries
// out what was posted (host/gui/event_add.h, special_events.h): after an EventAdd it evaluates the
// document, and after an EventAdd or the highlight update (kHighlightUpdateEvent) it draws the view
// again. Every draw of a view while the cursor is in it ends with the active tool's highlight
// drawing (HostDrawDocument). A click is a mouse move to its pixel, then MouseInput.
#pragma once

#include "host/gui/gui.h"
#include "host/plugins/plugins.h"
#include "host/viewport/input_state.h"
#include "host/viewport/viewport.h"

enum : Int32
{
    BFM_GETCURSORINFO = 1667853926,     // 'cinf': the cursor moved in the view
    BFM_CURSORINFO_REMOVE = 1667854957, // 'cirm': the cursor left the view
    RESULT_CURSOR = 1,                  // Int32: the cursor shape the tool asks for
    RESULT_BUBBLEHELP = 2,              // String: the help text shown at the cursor
};

// The container doc keeps for tool pluginid, or null: without doc, for an id that is no
// registered tool, or while the tool has never been active in doc.
BaseContainer* GetToolData(BaseDocument* doc, Int32 pluginid);

// The tool data of doc's active tool with its container in doc (made if it has none yet), or
// null without doc or when the active tool is no registered tool.
ToolData* HostGetActiveTool(BaseDocument* doc, BaseContainer** data);

// Makes tool id the active tool of doc: the tool must report CMD_ENABLED (GetState), then its
// InitTool runs with its container in doc. False, with the active tool unchanged, without doc,
// for an id that is no registered tool, a tool that is not enabled or an InitTool that fails.
Bool HostActivateTool(BaseDocument* doc, Int32 id);

// The mouse moves to view pixel (x, y) of bd with the qualifier (QUALIFIER_* bits, reported by
// GetInputState meanwhile). Inside the view (0 <= x < width, 0 <= y < height) the active tool's
// GetCursorInfo gets a container with the id BFM_GETCURSORINFO; elsewhere the cursor has left
// the view and the container's id is BFM_CURSORINFO_REMOVE. bd keeps where the cursor is.
// Then the posted events are carried out. Answers the container as the tool left it (empty
// with the id, without an active tool). Nothing happens without bd.
BaseContainer HostMouseMove(BaseDocument* doc, BaseDraw* bd, Float x, Float y, Int32 qualifier);

// A left click at view pixel (x, y): the mouse move there, then, with the cursor in the view,
// the active tool's MouseInput with a BFM_INPUT message of the channel BFM_INPUT_MOUSELEFT and
// the qualifier; then the posted events are carried out. Answers MouseInput's answer; false
// without doc or bd, without an active tool, or outside the view.
Bool HostMouseClick(BaseDocument* doc, BaseDraw* bd, Float x, Float y, Int32 qualifier);

// Draws the active tool into bd as the end of each draw of the view: its Draw with
// TOOLDRAWFLAGS::NONE, then, while the cursor is in the view, with TOOLDRAWFLAGS::HIGHLIGHT;
// each from the identity matrix. Called by HostDrawDocument.
void HostDrawActiveTool(BaseDocument* doc, BaseDraw* bd);

// The settings panel of tool id, as the attribute manager shows it: the tool's AllocSubDialog
// (given its container in doc, null while it has none), laid out (GeDialog::HostLayOutPanel).
// Null for an id that is no registered tool, a tool without a panel, or a layout that fails
// (the panel is freed then). The caller frees the panel with HostFreeToolPanel.
SubDialog* HostOpenToolPanel(BaseDocument* doc, Int32 id);
void HostFreeToolPanel(SubDialog*& panel);
