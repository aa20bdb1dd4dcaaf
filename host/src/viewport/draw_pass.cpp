/*
 * Draws a document into a viewport and runs handle picking and dragging on top of that drawing. A
 * frame walks the object tree once, drawing geometry and plugin objects' own output, and collects
 * the visible plugin objects in a shared pass record. Their handles follow in a second loop, then
 * the active tool. A drag evaluates and draws the document before it picks a handle, and again
 * after each step.
 */
#include "host/viewport/draw_pass.h"

#include "host/evaluation/evaluation.h"
#include "host/plugins/plugins.h"
#include "host/scene/layer.h"
#include "host/viewport/tool_events.h"

#include <algorithm>
#include <vector>

namespace
{

ObjectData* PluginData(BaseObject* op)
{
    return dynamic_cast<ObjectData*>(op->GetNodeData());
}

// Whether an object on layer (null: on none) shows in the editor.
Bool LayerShows(const LayerData* layer)
{
    return !layer || layer->view;
}

// Whether op, on layer (null: on none), is a generator that builds.
Bool IsWorkingGenerator(const BaseObject* op, const LayerData* layer)
{
    if (!(op->GetInfo() & OBJECT_GENERATOR) || !op->GetDeformMode())
        return false;
    return !layer || layer->generators;
}

struct DrawPass
{
    BaseDocument* doc;
    BaseDraw* bd;
    BaseDrawHelp bh;
    std::vector<const C4DAtom*> active;
    std::vector<BaseObject*> pluginObjects; // visible ones, in tree order

    Bool IsActive(const BaseObject* op) const
    {
        return std::find(active.begin(), active.end(), op) != active.end();
    }
};

void DrawOwnGeometry(DrawPass& pass, BaseObject* op, const LayerData* layer, Bool splinesOnly)
{
    // A generator that does not work shows nothing of its own, whatever cache it kept.
    if (op->GetCache() && !IsWorkingGenerator(op, layer))
        return;
    // Below a generator that shows its inputs through its cache, only objects with a real spline
    // still draw themselves.
    if (splinesOnly && !op->GetRealSpline())
        return;
    DRAWOBJECT flags = DRAWOBJECT::NOBACKCULL;
    if (pass.IsActive(op))
        flags = flags | DRAWOBJECT::FORCELINES;
    pass.bh.SetObject(op);
    pass.bd->DrawGeometry(&pass.bh, op, flags);
}

void CallDraw(DrawPass& pass, BaseObject* op, Int32 drawpass)
{
    pass.bd->ResetMatrix();
    pass.bh.SetObject(op);
    PluginData(op)->Draw(op, drawpass, pass.bd, &pass.bh);
}

void DrawObjects(DrawPass& pass, BaseObject* first, Bool parentShown, Bool splinesOnly)
{
    for (BaseObject* op = first; op; op = op->GetNext())
    {
        // An undefined mode inherits from the parent, while an explicit one overrides it, so a
        // child set to on shows under a hidden parent. A hidden layer stops this object's drawing
        // but is not passed down to its children.
        const Int32 mode = op->GetEditorMode();
        const Bool modeShown = mode == MODE_ON || (mode == MODE_UNDEF && parentShown);
        const LayerData* layer = op->GetLayerData(pass.doc);
        if (modeShown && LayerShows(layer))
        {
            DrawOwnGeometry(pass, op, layer, splinesOnly);
            if (PluginData(op))
            {
                CallDraw(pass, op, DRAWPASS_OBJECT);
                pass.pluginObjects.push_back(op);
            }
        }
        const Bool cacheShowsInputs =
            (op->GetInfo() & OBJECT_INPUT) && op->GetCache() && IsWorkingGenerator(op, layer);
        // Once set, the splines-only state holds for the whole subtree. The walk also enters
        // hidden objects, since their children may show.
        DrawObjects(pass, op->GetDown(), modeShown, splinesOnly || cacheShowsInputs);
    }
}

void CollectActive(const BaseDocument* doc, std::vector<const C4DAtom*>* out)
{
    AtomArray active;
    doc->GetActiveObjects(active);
    for (Int32 i = 0; i < active.GetCount(); ++i)
        out->push_back(active.GetIndex(i));
}

} // namespace

void HostDrawDocument(BaseDocument* doc, BaseDraw* bd)
{
    if (!bd)
        return;
    // Clearing comes before the document check, so a null document leaves an empty frame.
    bd->ClearFrame();
    bd->ClearDrawLog();
    if (!doc)
        return;
    DrawPass pass{doc, bd, BaseDrawHelp(doc, nullptr), {}, {}};
    CollectActive(doc, &pass.active);
    DrawObjects(pass, doc->GetFirstObject(), true, false);
    for (BaseObject* op : pass.pluginObjects)
        CallDraw(pass, op, DRAWPASS_HANDLES);
    HostDrawActiveTool(doc, bd);
    bd->ResetMatrix();
}

Int32 HostDetectHandle(BaseDocument* doc, BaseDraw* bd, BaseObject* op, Int32 x, Int32 y,
                       Int32 qualifier)
{
    if (!bd || !op)
        return -1;
    ObjectData* data = PluginData(op);
    // Any negative result becomes -1, as does an object without plugin data or from another
    // document.
    const Int32 hit = data && doc && op->GetDocument() == doc
                          ? std::max(-1, data->DetectHandle(op, bd, x, y, qualifier))
                          : -1;
    bd->SetHighlightedHandle(op, hit);
    return hit;
}

Bool HostDragHandle(BaseDocument* doc, BaseDraw* bd, BaseObject* op, Int32 x0, Int32 y0, Int32 x1,
                    Int32 y1, Int32 qualifier, Int32 steps)
{
    if (!doc || !bd || !op || steps < 1 || steps > kMaxDragSteps)
        return false;
    HostEvaluateDocument(doc);
    HostDrawDocument(doc, bd);
    const Int32 hit = HostDetectHandle(doc, bd, op, x0, y0, qualifier);
    if (hit < 0)
        return false;

    // The clone keeps the state from before the drag. Each step gets it with the same handle
    // index, and it is freed at the end.
    auto* undo = static_cast<BaseObject*>(op->GetClone(COPYFLAGS_NONE));
    Bool moved = false;
    for (Int32 i = 1; i <= steps; ++i)
    {
        // With 4 steps, t runs 0.25, 0.5, 0.75, 1, so the last step lands on the end position.
        const Float t = static_cast<Float>(i) / steps;
        // In Floats: pixel positions far apart overflow an Int32 difference.
        const Vector mouse(x0 + (static_cast<Float>(x1) - x0) * t,
                           y0 + (static_cast<Float>(y1) - y0) * t, 0.0);
        // MoveHandle stands left of the || so that it still runs after an earlier step has
        // returned true.
        moved = PluginData(op)->MoveHandle(op, undo, mouse, hit, qualifier, bd) || moved;
        op->SetDirty(DIRTYFLAGS::DATA);
        HostEvaluateDocument(doc);
        HostDrawDocument(doc, bd);
    }
    BaseObject::Free(undo);
    return moved;
}
