// The select tool: while the mouse moves over a view it picks the three or four splines around
// the cursor (border_picking.h), previews the patch they would give and marks the picked
// points; a left click makes that patch object, its borders instances of the picked splines.
// Its settings are PatchToolSettings, edited in its panel (select_tool_dialog.h).
#pragma once

#include "corvella/grid.h"

#include "host/host.h"
#include "host/viewport/tool_events.h"

class SelectToolData : public ToolData
{
  public:
    ~SelectToolData() override = default;

    // Starts without picks; answers true.
    Bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* bt) override;
    // A left click with at least three picks, all plain splines still in doc, makes a patch
    // object at the preview centre at the top of doc (one undo step, 60 degree Phong, the
    // picks' one-shot corner hints, an Instance of each picked spline as its children in pick
    // order, the automatic name when it is on) and selects it alone. Anything else does
    // nothing. When the patch object cannot be made nothing is inserted; after an Instance
    // that cannot be made no further one is, and the object keeps its hints and name. Always
    // true.
    Bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                    const BaseContainer& msg) override;
    // The highlight drawing (flags with HIGHLIGHT; otherwise nothing): with three or four
    // picks the preview and previewCentre renewed (patch_preview.h), then a handle at each
    // picked point. Picks whose spline has left doc count as none. Always HANDLES | AXIS.
    TOOLDRAW Draw(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, BaseDrawHelp* bh,
                  BaseThread* bt, TOOLDRAWFLAGS flags) override;
    // A new settings panel, which the host frees; null when memory is short.
    SubDialog* AllocSubDialog(BaseContainer* bc) override;
    // Sets the cursor and its help text and renews the picks at (x, y) in bd: ray picking, or
    // trace picking with Ctrl held; Shift limits them to three. Then posts the highlight update.
    // The cursor leaving the view keeps the picks; a document without objects clears them and
    // posts nothing. Always true.
    Bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, Float x, Float y,
                       BaseContainer& bc) override;
    // Always enabled.
    Int32 GetState(BaseDocument* doc) override;

    // The picks of the last cursor update, in pick order; the spline objects are the
    // document's.
    PatchSide picks[4] = {};
    Int32 pickCount = 0;
    Int32 traceMode = 0; // 1 when the last update picked in trace mode
    // The centre of the last preview: where a click puts the patch object.
    Vector previewCentre;

  private:
    // pickCount, or 0 when the spline of a pick has left doc since the cursor update.
    Int32 PicksInDocument(const BaseDocument* doc) const;
    // Renews the picks; false when the update posts no event.
    Bool RenewPicks(const BaseDocument* doc, const BaseDraw& bd, Float x, Float y);
    // The steps of a click.
    BaseObject* InsertPatch(BaseDocument* doc);
    void WriteHints(BaseContainer& bc) const;
    void AddBorderInstances(BaseDocument* doc, BaseObject* patch) const;
    void NamePatch(BaseObject* patch) const;

    BaseLink pickLinks_[4]; // to each pick's spline, to tell whether it is still there
};

// Registers the select tool with its name, icon and help text; answers the host's answer.
Bool RegisterSelectTool();
