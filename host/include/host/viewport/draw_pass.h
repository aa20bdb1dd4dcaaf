// The host's editor passes over a document in one view: drawing the scene, and the mouse's
// work with the handles of objects (their own DetectHandle and MoveHandle, or the defaults
// that work through GetHandle and SetHandle).
#pragma once

#include "host/scene/document.h"
#include "host/viewport/viewport.h"

// The most moves one handle drag may take.
constexpr Int32 kMaxDragSteps = 10000;

// Draws the document into bd as the editor shows it:
// 1. clears the frame and the draw log;
// 2. walks the objects in tree order; for each visible one draws its geometry (polygon objects,
//    splines, instances, the cache of a working generator; active objects with their polygon
//    edges), then calls its plug-in's Draw in DRAWPASS_OBJECT;
// 3. calls Draw in DRAWPASS_HANDLES for every visible plug-in object in the same order (each
//    plug-in tells for itself whether it is active);
// 4. draws the active tool (HostDrawActiveTool): the highlight last while the cursor is in bd.
// Visible: the editor mode is MODE_ON, or MODE_UNDEF under a visible parent (top level counts
// as visible), and the layer's view switch is on. A generator works when it is enabled and its
// layer's generators switch is on. Under a working generator that takes input (OBJECT_INPUT) and
// has a cache, the cache shows the children's polygons, so only their splines are drawn.
// Without bd nothing happens; without doc only step 1.
void HostDrawDocument(BaseDocument* doc, BaseDraw* bd);

// The handle of op under (x, y) with the qualifier (QUALIFIER_* bits) as op's DetectHandle
// reports it, or -1: also without bd, for an object that is not in doc or has no plug-in data.
// The answer becomes op's highlight handle in bd (BaseObject::GetHighlightHandle).
Int32 HostDetectHandle(BaseDocument* doc, BaseDraw* bd, BaseObject* op, Int32 x, Int32 y,
                       Int32 qualifier);

// A mouse drag from (x0, y0) to (x1, y1) in steps moves, as a user makes it:
// 1. the document is evaluated and drawn (the view the user presses the mouse in);
// 2. the handle under (x0, y0) is detected with the qualifier (HostDetectHandle); none: false;
// 3. for move i = 1 to steps, with the mouse at (x0, y0) + i / steps * (x1 - x0, y1 - y0):
//    op's MoveHandle gets an undo copy of op from before the drag (null when memory is short),
//    the mouse position (z 0), the hit handle, the qualifier and bd; then op is marked changed
//    and the document evaluated and drawn, so that the object's handle records follow.
// Answers whether a handle was hit and a MoveHandle answered true. False without doc, bd or
// op, or for steps outside [1, kMaxDragSteps], with nothing done.
Bool HostDragHandle(BaseDocument* doc, BaseDraw* bd, BaseObject* op, Int32 x0, Int32 y0, Int32 x1,
                    Int32 y1, Int32 qualifier, Int32 steps);
