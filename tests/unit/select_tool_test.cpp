// The select tool: its cursor update, its highlight drawing and the patch a click makes.
#include "pick_scene.h"
#include "vector_near.h"

#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/resource_ids.h"
#include "tool/select_tool.h"
#include "tool/select_tool_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

const SpecialEvent kHighlightUpdate{kHighlightUpdateEvent, 0, 0};

class SelectToolTest : public PickSceneTest
{
  protected:
    // Takes the tool instance from the plugin registry, and the tests then call its methods
    // directly. Events already waiting are dropped, so that they do not count as the tool's.
    SelectToolTest()
    {
        const PluginEntry* entry = FindPlugin(ID_SELECT_TOOL);
        tool = entry ? static_cast<SelectToolData*>(entry->data) : nullptr;
        ForgetEvents();
    }

    static void ForgetEvents()
    {
        HostTakeSpecialEvents();
        HostTakeEvents();
    }
    // Reading empties the queues, so this answers for the time since the last reading. If special
    // events are found, the other queue is not read and keeps its events.
    static Bool NothingPosted()
    {
        return HostTakeSpecialEvents().empty() && HostTakeEvents().empty();
    }

    // A cursor update at the cursor: the cursor info, then the highlight drawing. Answers the
    // cursor container.
    BaseContainer Move(Int32 qualifier = QUALIFIER_NONE, Int32 id = BFM_GETCURSORINFO)
    {
        BaseContainer bc(id);
        // The tool asks the host which keys are down, so the qualifier is held only for the length
        // of the call and released before the next one.
        if (qualifier)
            HostBeginMouseInput(qualifier);
        EXPECT_TRUE(tool->GetCursorInfo(&doc, data, &view, kPickCursor, kPickCursor, bc));
        if (qualifier)
            HostEndMouseInput();
        return bc;
    }
    TOOLDRAW Draw(TOOLDRAWFLAGS flags = TOOLDRAWFLAGS::HIGHLIGHT)
    {
        // Cleared first, so that Drawn counts the calls of this drawing alone.
        view.ClearDrawLog();
        BaseDrawHelp bh(&doc, nullptr);
        return tool->Draw(&doc, data, &view, &bh, nullptr, flags);
    }
    // Works on what the earlier steps left in the tool: the picks from Move and the centre from
    // Draw. A test that expects a patch calls them in that order first.
    Bool Click(Int32 channel = BFM_INPUT_MOUSELEFT)
    {
        BaseContainer msg(BFM_INPUT);
        msg.SetInt32(BFM_INPUT_CHANNEL, channel);
        return tool->MouseInput(&doc, data, &view, nullptr, msg);
    }
    Int32 Drawn(DrawCall::Kind kind) const
    {
        const auto& log = view.GetDrawLog();
        return static_cast<Int32>(std::count_if(
            log.begin(), log.end(), [&](const DrawCall& call) { return call.kind == kind; }));
    }
    std::vector<BaseObject*> TopObjects() const
    {
        std::vector<BaseObject*> objects;
        for (BaseObject* op = doc.GetFirstObject(); op; op = op->GetNext())
            objects.push_back(op);
        return objects;
    }
    // The patch object a click made: the first object of the document.
    BaseObject* Patch() const
    {
        // Without a new patch a scene spline comes first in the document, or nothing does, and the
        // type check turns either into null.
        BaseObject* op = doc.GetFirstObject();
        return op && op->GetType() == ID_CORVELLA_OBJECT ? op : nullptr;
    }

    static void Delete(SplineObject*& spline)
    {
        BaseObject* op = spline;
        BaseObject::Free(op);
        // The reference reaches the fixture's own member, so it does not dangle after the spline
        // is gone.
        spline = nullptr;
    }

    SelectToolData* tool = nullptr;
    BaseContainer data;
};

} // namespace

TEST_F(SelectToolTest, IsRegisteredFirstAndAlwaysEnabled)
{
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(ListPlugins().front()->id, ID_SELECT_TOOL);
    EXPECT_EQ(tool->GetState(&doc), 0x40000000);
    SubDialog* panel = tool->AllocSubDialog(&data);
    ASSERT_NE(dynamic_cast<SelectToolDialog*>(panel), nullptr);
    // The caller owns the dialog it asked for.
    DeleteObj(panel);
}

TEST_F(SelectToolTest, TheCursorUpdateSetsTheCursorAndPostsTheHighlightUpdate)
{
    AddSquare();
    const BaseContainer bc = Move();
    EXPECT_EQ(bc.GetString(RESULT_BUBBLEHELP), GeLoadString(IDS_SELECT_TOOL_HINT));
    // The comparison above would also hold for two empty strings, so the hint has to be present as
    // well.
    EXPECT_TRUE(bc.GetString(RESULT_BUBBLEHELP).IsPopulated());
    EXPECT_EQ(bc.GetInt32(RESULT_CURSOR), 2);
    EXPECT_EQ(HostTakeSpecialEvents(), std::vector<SpecialEvent>{kHighlightUpdate});
    EXPECT_EQ(tool->pickCount, 4);
    EXPECT_EQ(tool->traceMode, 0);
    EXPECT_EQ(tool->picks[0].spline, top);
}

TEST_F(SelectToolTest, TheQualifierChoosesTheModeAndTheLimit)
{
    AddSquare();
    const struct
    {
        Int32 qualifier;
        Int32 picks;
        Int32 trace;
        Int32 mode;
    } cases[] = {
        {QUALIFIER_NONE, 4, 0, 1},
        {QUALIFIER_SHIFT, 3, 0, 1},
        {QUALIFIER_CTRL, 4, 1, 0},
        {QUALIFIER_SHIFT | QUALIFIER_CTRL, 3, 1, 0},
    };
    // Shift lowers the limit from four picks to three. Ctrl switches tracing on and the mode of
    // the picks to 0, and the two combine freely.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.qualifier);
        Move(c.qualifier);
        EXPECT_EQ(tool->pickCount, c.picks);
        EXPECT_EQ(tool->traceMode, c.trace);
        EXPECT_EQ(tool->picks[0].mode, c.mode);
        // The round before had four picks, so with Shift the fourth entry must be emptied and not
        // merely left out of the count.
        EXPECT_EQ(tool->picks[3].spline != nullptr, c.picks == 4);
    }
}

TEST_F(SelectToolTest, LeavingTheViewKeepsThePicksAnEmptyDocumentClearsThem)
{
    AddSquare();
    Move();
    // The first update posted its own event, which would spoil the check that leaving posts
    // nothing.
    ForgetEvents();
    const BaseContainer bc = Move(QUALIFIER_NONE, BFM_CURSORINFO_REMOVE);
    EXPECT_EQ(tool->pickCount, 4);
    EXPECT_FALSE(bc.GetString(RESULT_BUBBLEHELP).IsPopulated());
    EXPECT_TRUE(NothingPosted());

    ClearDocument();
    Move();
    // An update over an empty document does drop the picks, but posts no highlight update.
    EXPECT_EQ(tool->pickCount, 0);
    EXPECT_TRUE(NothingPosted());
}

TEST_F(SelectToolTest, InitToolForgetsThePickCountAndTraceMode)
{
    AddSquare();
    // Ctrl sets the trace mode to 1, so there is something to reset.
    Move(QUALIFIER_CTRL);
    EXPECT_TRUE(tool->InitTool(&doc, data, nullptr));
    EXPECT_EQ(tool->pickCount, 0);
    EXPECT_EQ(tool->traceMode, 0);
    // The entry itself stays. The count alone says which entries are valid, so code must not read
    // picks beyond it.
    EXPECT_EQ(tool->picks[0].spline, top);
}

TEST_F(SelectToolTest, TheHighlightDrawsThePreviewAndAHandlePerPick)
{
    const struct
    {
        const char* name;
        Int32 splines; // 2: top and right only
        Int32 qualifier;
        Int32 handles;
        Int32 previews;
    } cases[] = {
        {"four picks", 4, QUALIFIER_NONE, 4, 1},
        {"three picks", 4, QUALIFIER_SHIFT, 3, 1},
        {"two picks", 2, QUALIFIER_NONE, 2, 0},
        {"one traced spline crossing nothing", 1, QUALIFIER_CTRL, 1, 0},
    };
    // The preview needs at least three picks, while each pick gets its handle however few there
    // are. The cases go from four splines down to one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        AddSquare();
        if (c.splines < 4)
        {
            Delete(left);
            Delete(bottom);
        }
        if (c.splines < 2)
            Delete(right);
        Move(c.qualifier);
        // The answer is the same in all cases, whether or not a preview was drawn.
        EXPECT_EQ(Draw(), TOOLDRAW::HANDLES | TOOLDRAW::AXIS);
        EXPECT_EQ(Drawn(DrawCall::HANDLE), c.handles);
        EXPECT_EQ(Drawn(DrawCall::OBJECT), c.previews);
        for (const DrawCall& call : view.GetDrawLog())
        {
            if (call.kind != DrawCall::HANDLE)
                continue;
            EXPECT_EQ(call.handleType, static_cast<Int32>(DRAWHANDLE::BIG));
            EXPECT_EQ(call.flags, 2048);
            // With fewer than three picks the handles keep the pen the view has.
            if (c.previews)
            {
                EXPECT_EQ(call.color, Vector(1.0, 84.0 / 255.0, 84.0 / 255.0));
            }
        }
    }
}

TEST_F(SelectToolTest, DrawsNothingWithoutTheHighlightFlag)
{
    AddSquare();
    Move();
    // A marker value: a drawing pass without the flag must not touch the centre, because the next
    // click places its patch there.
    tool->previewCentre = Vector(1, 2, 3);
    EXPECT_EQ(Draw(TOOLDRAWFLAGS::NONE), TOOLDRAW::HANDLES | TOOLDRAW::AXIS);
    EXPECT_TRUE(view.GetDrawLog().empty());
    EXPECT_EQ(tool->previewCentre, Vector(1, 2, 3));
}

TEST_F(SelectToolTest, AClickMakesThePatchOfThreePicks)
{
    AddTriangle();
    Move();
    ASSERT_EQ(tool->pickCount, 3);
    Draw();
    // The click should put the patch's axis exactly where the last highlight drawing had its
    // preview.
    const Vector centre = tool->previewCentre;
    ForgetEvents();
    EXPECT_TRUE(Click());

    BaseObject* patch = Patch();
    ASSERT_NE(patch, nullptr);
    // The three splines stay at the top level beside the patch. Its children are instances that
    // link to them.
    EXPECT_EQ(TopObjects().size(), 4u);
    ExpectVectorNear(patch->GetMl().off, centre);
    EXPECT_EQ(patch->GetName(), String("top>right>left"));
    const SplineObject* borders[] = {top, right, left};
    Int32 k = 0;
    for (BaseObject* child = patch->GetDown(); child; child = child->GetNext(), ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_LT(k, 3);
        EXPECT_EQ(child->GetType(), Oinstance);
        EXPECT_EQ(child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc), borders[k]);
        const BaseContainer& bc = *patch->GetDataInstance();
        const PatchSide& pick = tool->picks[k];
        // The hints lie in blocks of four ids, one block per pick in pick order: the right spline
        // is pick 1, so its start is at PATCH_HINT_START + 4.
        EXPECT_EQ(bc.GetFloat(PATCH_HINT_START + 4 * k), pick.start);
        EXPECT_EQ(bc.GetFloat(PATCH_HINT_END + 4 * k), pick.end);
        EXPECT_EQ(bc.GetFloat(PATCH_HINT_DIRECTION + 4 * k), pick.direction);
        EXPECT_EQ(bc.GetInt32(PATCH_HINT_MODE + 4 * k), 1);
    }
    EXPECT_EQ(k, 3);
    // Offset 12 would be the block of a fourth pick, which a patch of three must not have.
    EXPECT_FALSE(patch->GetDataInstance()->Contains(PATCH_HINT_START + 12));
    const BaseTag* phong = patch->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    EXPECT_EQ(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 1.0471975511965976);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    EXPECT_EQ(doc.GetActiveObject(), patch);
    // Being the active object is not enough. The patch must also be the only one selected.
    AtomArray active;
    doc.GetActiveObjects(active);
    EXPECT_EQ(active.GetCount(), 1);
    // Exactly one event is posted for the whole click, and no highlight update with it.
    EXPECT_EQ(HostTakeEvents(), std::vector<Int32>{EVENT_NONE});
    EXPECT_TRUE(HostTakeSpecialEvents().empty());

    // Undo right after takes the patch with its children back.
    EXPECT_TRUE(doc.DoUndo());
    EXPECT_EQ(TopObjects().size(), 3u);
    EXPECT_EQ(Patch(), nullptr);
}

TEST_F(SelectToolTest, WithoutAutomaticNamingThePatchKeepsItsOwnName)
{
    AddTriangle();
    // Read when the patch is made, so it has to be set before the click.
    g_patchToolSettings.autoRename = false;
    Move();
    Draw();
    Click();
    ASSERT_NE(Patch(), nullptr);
    EXPECT_NE(Patch()->GetName(), String("top>right>left"));
}

TEST_F(SelectToolTest, ClicksThatMakeNothing)
{
    const struct
    {
        const char* name;
        Int32 channel;
        Bool twoPicks;
        Bool dropSpline; // a pick without spline
        Bool deleteSpline;
    } cases[] = {
        {"a right click", BFM_INPUT_MOUSERIGHT, false, false, false},
        {"two picks", BFM_INPUT_MOUSELEFT, true, false, false},
        {"a pick without spline", BFM_INPUT_MOUSELEFT, false, true, false},
        {"a picked spline deleted since", BFM_INPUT_MOUSELEFT, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        AddTriangle();
        Move();
        Draw();
        // The picks are spoilt only after the highlight was drawn, so the click itself has to
        // notice.
        if (c.twoPicks)
            tool->pickCount = 2;
        if (c.dropSpline)
            tool->picks[1].spline = nullptr;
        // The tool's pick still refers to the spline that is gone. The click must find that out
        // before it builds anything.
        if (c.deleteSpline)
            Delete(right);
        ForgetEvents();
        // The click counts as handled even when it makes nothing.
        EXPECT_TRUE(Click(c.channel));
        EXPECT_EQ(Patch(), nullptr);
        EXPECT_EQ(TopObjects().size(), c.deleteSpline ? 2u : 3u);
        EXPECT_TRUE(NothingPosted());
    }
}

TEST_F(SelectToolTest, APickWhoseSplineLeftTheDocumentCountsAsNoPicks)
{
    AddSquare();
    Move();
    BaseObject* removed = bottom;
    // Taken out of the document but not freed, so the pick refers to a living object that no
    // longer belongs to the scene.
    removed->Remove();
    EXPECT_EQ(Draw(), TOOLDRAW::HANDLES | TOOLDRAW::AXIS);
    // One such pick drops all four: no handle is drawn for the three splines that are still there.
    EXPECT_TRUE(view.GetDrawLog().empty());
    Click();
    EXPECT_EQ(Patch(), nullptr);
    // The document gave the spline up, so the test has to free it.
    BaseObject::Free(removed);
}

TEST_F(SelectToolTest, EachFailedAllocationOfAClickLeavesASoundDocument)
{
    AddTriangle();
    Move();
    Draw();
    const Int64 liveBefore = HostLiveBlocks();
    Bool reachedTheEnd = false;
    // Lets the first allocation of a click fail, then the second, and so on. A click that makes 20
    // allocations passes undisturbed at failAt 21, which ends the loop.
    for (Int64 failAt = 1; failAt < 1000 && !reachedTheEnd; ++failAt)
    {
        SCOPED_TRACE(failAt);
        HostResetAllocationCounters();
        HostFailAllocationAt(failAt);
        Click();
        // Switched off right after the click, so that the checks can allocate without failing.
        HostFailAllocationAt(0);
        // Read before the checks below, whose own allocations would raise the count.
        reachedTheEnd = HostAllocationCount() < failAt;
        BaseObject* patch = Patch();
        if (patch)
        {
            // Fewer children, perhaps, in pick order up to the one that failed (which may lack
            // its link), but the hints and the name stay.
            const SplineObject* borders[] = {top, right, left};
            Int32 k = 0;
            for (BaseObject* child = patch->GetDown(); child; child = child->GetNext(), ++k)
            {
                ASSERT_LT(k, 3);
                const BaseList2D* link =
                    child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc);
                EXPECT_TRUE(link == borders[k] || (!link && !child->GetNext())) << k;
            }
            // Offset 8 is the block of the third pick, which must be complete even if the third
            // child was never made.
            EXPECT_EQ(patch->GetDataInstance()->GetInt32(PATCH_HINT_MODE + 8), 1);
            EXPECT_EQ(patch->GetName(), String("top>right>left"));
            BaseObject::Free(patch);
        }
        EXPECT_EQ(TopObjects().size(), 3u);
        // With the patch freed, the number of live blocks must be back where it began, or the
        // failed click has leaked.
        EXPECT_EQ(HostLiveBlocks(), liveBefore);
        ForgetEvents();
    }
    // Tells a loop that tried each allocation from one that merely ran into the limit of 1000.
    EXPECT_TRUE(reachedTheEnd);
}

TEST_F(SelectToolTest, EachFailedAllocationOfTheHighlightStillDrawsTheHandles)
{
    AddSquare();
    Move();
    Draw();
    // The centre of an undisturbed drawing, against which the disturbed ones are compared.
    const Vector centre = tool->previewCentre;
    Bool reachedTheEnd = false;
    for (Int64 failAt = 1; failAt < 1000 && !reachedTheEnd; ++failAt)
    {
        SCOPED_TRACE(failAt);
        // A marker put back in each round, so a renewed centre can be told from a kept one.
        tool->previewCentre = Vector(1, 2, 3);
        HostResetAllocationCounters();
        HostFailAllocationAt(failAt);
        Draw();
        HostFailAllocationAt(0);
        reachedTheEnd = HostAllocationCount() < failAt;
        // The handles do not depend on the preview, so all four appear whichever allocation fails.
        EXPECT_EQ(Drawn(DrawCall::HANDLE), 4);
        // The preview object itself: no preview and the centre kept. Any later one: the
        // preview may be missing, but the centre is renewed.
        if (failAt == 1)
        {
            EXPECT_EQ(Drawn(DrawCall::OBJECT), 0);
            EXPECT_EQ(tool->previewCentre, Vector(1, 2, 3));
        }
        if (Drawn(DrawCall::OBJECT) == 1)
            ExpectVectorNear(tool->previewCentre, centre);
    }
    EXPECT_TRUE(reachedTheEnd);
}
