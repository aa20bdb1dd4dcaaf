// The host's tool events: making a tool active, the cursor over a view with the highlight
// drawing it calls for, a click, and the tool's container in a document.
#include "host/gui/event_add.h"
#include "host/gui/special_events.h"
#include "host/memory/memory.h"
#include "host/viewport/draw_pass.h"
#include "host/viewport/tool_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr Int32 kToolId = 1999301;
constexpr Int32 kOtherToolId = 1999302;

// What the tools saw, in order, one line per call.
std::vector<std::string> g_calls;

// Gives the qualifier of the host's current mouse state as text, or "none" when there is no such
// state. The tool puts it in its cursor and mouse lines, and a test calls it after a move to see
// that the state is gone.
std::string Qualifier()
{
    BaseContainer state;
    if (!GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state))
        return "none";
    return std::to_string(state.GetInt32(BFM_INPUT_QUALIFIER));
}

// A panel that answers false from InitValues, as one without tool data does.
class RecordingPanel : public SubDialog
{
  public:
    // data may be null and is just tested, not read: the layout line says whether the tool had a
    // container when the panel was made.
    explicit RecordingPanel(BaseContainer* data) : data_(data) {}
    ~RecordingPanel() override { g_calls.push_back("panel freed"); }
    Bool CreateLayout() override
    {
        g_calls.push_back(std::string("layout ") + (data_ ? "with data" : "without data"));
        return true;
    }
    Bool InitValues() override
    {
        g_calls.push_back("values");
        return false;
    }

  private:
    BaseContainer* data_;
};

// Posts the highlight update from each cursor update inside the view, draws a handle at the
// cursor for the highlight, and posts an update after a click.
class RecordingTool : public ToolData
{
  public:
    // The two flags let a test choose how activation is refused: enabled false through GetState,
    // initOk false through InitTool.
    RecordingTool(Bool enabled, Bool initOk) : enabled_(enabled), initOk_(initOk) {}

    Bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* bt) override
    {
        // The first digit is 1 when data is the very container GetToolData finds in the document,
        // so it is already stored there when this runs; the second is 1 when a thread is passed. A
        // proper activation reads "init 11".
        g_calls.push_back("init " + std::to_string(&data == GetToolData(doc, kToolId)) +
                          std::to_string(bt != nullptr));
        return initOk_;
    }
    Bool MouseInput(BaseDocument*, BaseContainer&, BaseDraw*, EditorWindow* win,
                    const BaseContainer& msg) override
    {
        // Puts the qualifier from msg beside the one from the input state, so a click that fills
        // in just one of them shows up in the line.
        g_calls.push_back("mouse " + std::to_string(msg.GetId() == BFM_INPUT) + " channel " +
                          std::to_string(msg.GetInt32(BFM_INPUT_CHANNEL)) + " qualifier " +
                          std::to_string(msg.GetInt32(BFM_INPUT_QUALIFIER)) + " state " +
                          Qualifier() + " window " + std::to_string(win != nullptr));
        // The update posted here is what gives the two draw lines at the end of the click test.
        EventAdd();
        return true;
    }
    TOOLDRAW Draw(BaseDocument*, BaseContainer&, BaseDraw* bd, BaseDrawHelp* bh, BaseThread*,
                  TOOLDRAWFLAGS flags) override
    {
        const Bool highlight = HasFlag(flags, TOOLDRAWFLAGS::HIGHLIGHT);
        // Help that is null or carries an object adds " bad help", so the exact strings in the
        // tests check the help of each draw too.
        g_calls.push_back(std::string("draw ") + (highlight ? "highlight" : "none") +
                          (bh && !bh->GetObject() ? "" : " bad help"));
        if (highlight)
        {
            Float x = 0.0, y = 0.0;
            bd->GetCursor(&x, &y);
            // SW turns the cursor's screen position, at depth 100, into the world point that
            // DrawHandle takes. The 2048 is looked for again in the last entry of the draw log.
            bd->DrawHandle(bd->SW(Vector(x, y, 100.0)), DRAWHANDLE::BIG, 2048);
        }
        return TOOLDRAW::HANDLES | TOOLDRAW::AXIS;
    }
    Bool GetCursorInfo(BaseDocument*, BaseContainer&, BaseDraw*, Float x, Float y,
                       BaseContainer& bc) override
    {
        const Bool leave = bc.GetId() == BFM_CURSORINFO_REMOVE;
        g_calls.push_back(std::string(leave ? "leave " : "cursor ") + std::to_string(int(x)) + "," +
                          std::to_string(int(y)) + " state " + Qualifier());
        if (leave)
            return true;
        bc.SetInt32(RESULT_CURSOR, 2);
        bc.SetString(RESULT_BUBBLEHELP, "hint");
        if (x < 100.0) // the right half of the view has nothing to highlight
            SpecialEventAdd(kHighlightUpdateEvent, 0, 0);
        return true;
    }
    Int32 GetState(BaseDocument*) override { return enabled_ ? CMD_ENABLED : 0; }
    SubDialog* AllocSubDialog(BaseContainer* bc) override
    {
        return NewObjClear<RecordingPanel>(bc);
    }

  private:
    Bool enabled_, initOk_;
};

class ToolEventsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The call list and the event queues outlive a test, so what an earlier one left is
        // dropped first.
        g_calls.clear();
        HostTakeEvents();
        HostTakeSpecialEvents();
        ASSERT_TRUE(RegisterToolPlugin(kToolId, "tool", 0, nullptr, "help",
                                       NewObjClear<RecordingTool>(true, true)));
        bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0);
    }
    void TearDown() override { ClearPluginRegistry(); }

    BaseDocument doc;
    // 200 wide and 100 high, so x = 200 and y = 100 already lie outside, which the leave test
    // uses.
    BaseDraw bd{200, 100};
};

} // namespace

TEST_F(ToolEventsTest, RegistrationNeedsToolData)
{
    EXPECT_FALSE(RegisterToolPlugin(kOtherToolId, "no data", 0, nullptr, "help", nullptr));
    EXPECT_EQ(FindPlugin(kOtherToolId), nullptr);
    EXPECT_EQ(FindPlugin(kToolId)->kind, PLUGINTYPE_TOOL);
}

TEST_F(ToolEventsTest, ActivatingCallsInitToolWithTheDocumentsContainer)
{
    EXPECT_EQ(GetToolData(&doc, kToolId), nullptr);
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    EXPECT_EQ(doc.GetAction(), kToolId);
    EXPECT_NE(GetToolData(&doc, kToolId), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init 11"}));
    // A null document, or a tool not yet activated in the document, gives null.
    EXPECT_EQ(GetToolData(nullptr, kToolId), nullptr);
    EXPECT_EQ(GetToolData(&doc, kOtherToolId), nullptr);
}

TEST_F(ToolEventsTest, ActivationIsRefusedWithTheActiveToolKept)
{
    // Same class, a different refusal each: the first tool lacks CMD_ENABLED, the second fails
    // InitTool. kOtherToolId + 2 stays free for the id that is not registered.
    ASSERT_TRUE(RegisterToolPlugin(kOtherToolId, "disabled", 0, nullptr, "help",
                                   NewObjClear<RecordingTool>(false, true)));
    ASSERT_TRUE(RegisterToolPlugin(kOtherToolId + 1, "init fails", 0, nullptr, "help",
                                   NewObjClear<RecordingTool>(true, false)));
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    EXPECT_FALSE(HostActivateTool(&doc, kOtherToolId));
    EXPECT_FALSE(HostActivateTool(&doc, kOtherToolId + 1));
    EXPECT_FALSE(HostActivateTool(&doc, kOtherToolId + 2)); // not registered
    EXPECT_FALSE(HostActivateTool(nullptr, kToolId));
    EXPECT_EQ(doc.GetAction(), kToolId);
}

TEST_F(ToolEventsTest, AMoveCallsCursorInfoThenDrawsTheHighlightLast)
{
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    g_calls.clear();
    const BaseContainer bc = HostMouseMove(&doc, &bd, 40.0, 30.0, QUALIFIER_SHIFT);

    EXPECT_EQ(bc.GetId(), BFM_GETCURSORINFO);
    EXPECT_EQ(bc.GetInt32(RESULT_CURSOR), 2);
    EXPECT_EQ(bc.GetString(RESULT_BUBBLEHELP), String("hint"));
    // Shift shows as state 1. The cursor update posts the highlight update, which brings two draw
    // passes, the plain one first, so the handle is the last thing drawn.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"cursor 40,30 state 1", "draw none", "draw highlight"}));
    // back() on an empty log is undefined, so a failure here must stop the test.
    ASSERT_FALSE(bd.GetDrawLog().empty());
    const DrawCall& last = bd.GetDrawLog().back();
    EXPECT_EQ(last.kind, DrawCall::HANDLE);
    EXPECT_EQ(last.flags, 2048);
    EXPECT_EQ(Qualifier(), "none"); // only while the host delivers the move
}

TEST_F(ToolEventsTest, WithoutTheHighlightUpdateNothingIsDrawn)
{
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    g_calls.clear();
    // At x = 150 the tool posts no update, so the move leads to no draw pass, not even the plain
    // one.
    HostMouseMove(&doc, &bd, 150.0, 30.0, QUALIFIER_NONE);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cursor 150,30 state 0"}));
}

TEST_F(ToolEventsTest, EveryDrawWhileTheCursorIsInTheViewEndsWithTheHighlight)
{
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    HostMouseMove(&doc, &bd, 40.0, 30.0, QUALIFIER_NONE);
    // No move happens between the two draws: the highlight lasts while the cursor stays in the
    // view and is not used up by the first draw.
    for (int i = 0; i < 2; ++i)
    {
        g_calls.clear();
        HostDrawDocument(&doc, &bd);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"draw none", "draw highlight"}));
        EXPECT_EQ(bd.GetDrawLog().back().kind, DrawCall::HANDLE);
    }
}

TEST_F(ToolEventsTest, LeavingTheViewSendsTheLeaveNoticeAndEndsTheHighlight)
{
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    HostMouseMove(&doc, &bd, 40.0, 30.0, QUALIFIER_NONE);
    // One point past each side of the view. Just the first move starts inside; the later ones go
    // from outside to outside and still bring one leave notice each.
    for (const Vector& outside : {Vector(-1.0, 30.0, 0.0), Vector(200.0, 30.0, 0.0),
                                  Vector(40.0, 100.0, 0.0), Vector(40.0, -0.5, 0.0)})
    {
        g_calls.clear();
        const BaseContainer bc = HostMouseMove(&doc, &bd, outside.x, outside.y, QUALIFIER_CTRL);
        EXPECT_EQ(bc.GetId(), BFM_CURSORINFO_REMOVE);
        ASSERT_EQ(g_calls.size(), 1u);
        // rfind from position 0 matches at the start or not at all, which makes it a prefix test.
        EXPECT_EQ(g_calls[0].rfind("leave ", 0), 0u) << g_calls[0];
        g_calls.clear();
        HostDrawDocument(&doc, &bd);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"draw none"}));
    }
}

TEST_F(ToolEventsTest, AClickUpdatesTheCursorThenGivesTheLeftButton)
{
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    g_calls.clear();
    // Ctrl shows as 2 in the cursor update, the message and the input state alike. The "window 0"
    // records that the tool is given a null window.
    EXPECT_TRUE(HostMouseClick(&doc, &bd, 40.0, 30.0, QUALIFIER_CTRL));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"cursor 40,30 state 2", "draw none", "draw highlight",
                                        "mouse 1 channel 1 qualifier 2 state 2 window 0",
                                        // the update the click posted
                                        "draw none", "draw highlight"}));
}

TEST_F(ToolEventsTest, NoClickOutsideTheViewOrWithoutATool)
{
    g_calls.clear();
    EXPECT_FALSE(HostMouseClick(&doc, &bd, 40.0, 30.0, QUALIFIER_NONE));
    EXPECT_TRUE(g_calls.empty());
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    g_calls.clear();
    EXPECT_FALSE(HostMouseClick(&doc, &bd, 250.0, 30.0, QUALIFIER_NONE));
    // A click at x = 250 still updates the cursor, hence the leave notice, but MouseInput is not
    // reached.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"leave 250,30 state 0"}));
}

TEST_F(ToolEventsTest, ThePanelIsLaidOutWithTheToolsContainerAndFreedByTheHost)
{
    // Opened before activation, when the document holds no container for the tool, the panel gets
    // null. InitValues answers false both times and the panel opens all the same.
    SubDialog* panel = HostOpenToolPanel(&doc, kToolId);
    ASSERT_NE(panel, nullptr);
    HostFreeToolPanel(panel);
    EXPECT_EQ(panel, nullptr);
    ASSERT_TRUE(HostActivateTool(&doc, kToolId));
    panel = HostOpenToolPanel(&doc, kToolId);
    ASSERT_NE(panel, nullptr);
    HostFreeToolPanel(panel);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"layout without data", "values", "panel freed", "init 11",
                                        "layout with data", "values", "panel freed"}));
    EXPECT_EQ(HostOpenToolPanel(&doc, kOtherToolId), nullptr);
}
