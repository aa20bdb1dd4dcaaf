// The tool actions as the runner carries them out with the plug-in's select tool: the picture
// after a mouse with the tool's highlight drawing, and the settings panel with the values its
// gadgets take and show.
#include "runner_fixture.h"

#include "host/host.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kExitBadInput = 2;

// Four splines around the middle of a top view, the pixel (640, 360) at (100, 0, 100).
constexpr const char* kLoop = R"(
  "objects": [
    {"type": "spline", "name": "West", "points": [[0, 0, -30], [0, 0, 230]]},
    {"type": "spline", "name": "North", "points": [[-30, 0, 200], [230, 0, 200]]},
    {"type": "spline", "name": "East", "points": [[200, 0, 230], [200, 0, -30]]},
    {"type": "spline", "name": "South", "points": [[230, 0, 0], [-30, 0, 0]]}],
  "camera": {"projection": "top", "centre": [100, 0, 100], "scale": 2.5, "size": [1280, 720]})";

// The pen of the select tool's handles.
const UInt32 kHandlePen = PackColor(Vector(1.0, 84.0 / 255.0, 84.0 / 255.0));

class ToolActionsTest : public RunnerFixture
{
  protected:
    // Runs the loop scene with the given actions, a JSON array as text. The scene's path is put in
    // front of the other arguments.
    RunnerOutput RunTool(const std::string& actions, std::vector<std::string> args = {})
    {
        // kLoop holds only the members of the scene, so the outer braces and the actions are added
        // here.
        const std::string scene = std::string("{") + kLoop + R"(, "actions": )" + actions + "}";
        args.insert(args.begin(), WriteScene(scene).string());
        return Run(args);
    }

    // The pixels of the tool's handle pen in the --png picture after the actions.
    std::size_t HandlePixelsAfter(const std::string& actions)
    {
        const fs::path png = dir_ / "view.png";
        const RunnerOutput run = RunTool(actions, {"--png", png.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        BaseBitmap* bitmap = BaseBitmap::Alloc();
        // The count stays 0 when the bitmap cannot be allocated or the picture cannot be loaded.
        std::size_t count = 0;
        if (bitmap && HostLoadPng(Filename(png.string().c_str()), bitmap))
            for (Int32 y = 0; y < bitmap->GetBh(); ++y)
                for (Int32 x = 0; x < bitmap->GetBw(); ++x)
                    count += bitmap->GetPixel(x, y) == kHandlePen;
        // The bitmap belongs to this method, which has to free it before it returns.
        BaseBitmap::Free(bitmap);
        return count;
    }

    // The [panel] lines of the run's output.
    static std::vector<std::string> PanelLines(const std::string& out)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < out.size())
        {
            // A last line without a line break makes find return npos, which min turns into the
            // length of the text. For "a\nb" the ends are 1 and 3, and start then moves to 4, past
            // the length of 3, which ends the loop.
            const std::size_t end = std::min(out.find('\n', start), out.size());
            const std::string line = out.substr(start, end - start);
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for the prefix.
            if (line.rfind("[panel] ", 0) == 0)
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
};

} // namespace

TEST_F(ToolActionsTest, ThePictureShowsTheHighlightWhileTheCursorIsInTheView)
{
    // The three runs differ only in the mouse: in the middle of the view, not moved at all, and
    // moved in and then out past the left edge. The last one shows that leaving the view takes the
    // highlight away again.
    EXPECT_GT(HandlePixelsAfter(R"([{"tool": 1011573}, {"mouse": [640, 360]}])"), 0u);
    EXPECT_EQ(HandlePixelsAfter(R"([{"tool": 1011573}])"), 0u);
    EXPECT_EQ(HandlePixelsAfter(R"([{"tool": 1011573}, {"mouse": [640, 360]},
                                    {"mouse": [-1, 360]}])"),
              0u);
}

TEST_F(ToolActionsTest, ThePanelShowsWhatItsGadgetsKeptInTheirOrder)
{
    struct Case
    {
        const char* action;
        const char* shown;
    };
    // The first case shows the values a panel starts with. In the second, 500 is held to 128 and 0
    // to 1, "ab" is cut to its first character, and -7 is kept. Its set lists the gadgets in
    // another order than the line shows them. The third changes one gadget and finds the others at
    // their starting values, as each case is a run of its own.
    const Case cases[] = {
        {R"({"dialog": 1011573})",
         R"({"10200":8,"10202":8,"10208":true,"10205":true,"10206":6,"10207":">"})"},
        {R"({"dialog": 1011573, "set": {"10202": 500, "10205": false, "10206": -7,
             "10207": "ab", "10208": false, "10200": 0}})",
         R"({"10200":1,"10202":128,"10208":false,"10205":false,"10206":-7,"10207":"a"})"},
        {R"({"dialog": 1011573, "set": {"10207": ""}})",
         R"({"10200":8,"10202":8,"10208":true,"10205":true,"10206":6,"10207":""})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        const RunnerOutput run = RunTool(std::string("[") + c.action + "]");
        ASSERT_EQ(run.status, 0) << run.err;
        // The lines are compared as text and not as parsed JSON, because parsing would lose the
        // order of the gadgets. Comparing the whole list also demands exactly one panel line.
        EXPECT_EQ(PanelLines(run.out),
                  std::vector<std::string>{std::string("[panel] 1011573 ") + c.shown});
    }
}

TEST_F(ToolActionsTest, PanelValuesOfTheWrongKindAreBadInput)
{
    struct Case
    {
        const char* set;
        const char* message;
    };
    // Values are not converted between kinds: "12" is no integer and 1 is no truth value.
    // 4294967296 is 2 to the power of 32, which would become 0 if it were cut to 32 bits. The last
    // case has a fitting value but an id without a gadget.
    const Case cases[] = {
        {R"({"10200": "12"})", "actions[0].set.10200: expected an integer"},
        {R"({"10200": 4294967296})",
         "actions[0].set.10200: integer 4294967296 is out of the 32-bit range"},
        {R"({"10205": 1})", "actions[0].set.10205: expected true or false"},
        {R"({"10207": 1})", "actions[0].set.10207: expected a string"},
        {R"({"10201": 1})", "actions[0].set.10201: the panel of tool 1011573 has no gadget 10201"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        const RunnerOutput run =
            RunTool(std::string(R"([{"dialog": 1011573, "set": )") + c.set + "}]");
        EXPECT_EQ(run.status, kExitBadInput);
        // Only a part of the error output has to match, so text around the message does not
        // matter. The message itself names the action and the gadget at fault.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}
