// The select tool as a user drives it through the host: the cursor over a loop of splines, a
// click, Ctrl for tracing, the settings panel, undo, and the document saved and read back.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kPatchType = 1018032;
constexpr int kInstanceType = 5126;

fs::path Example(const char* name)
{
    return fs::path(CORVELLA_SOURCE_DIR) / "examples" / name;
}

// The example scene with other actions.
std::string WithActions(const char* example, const std::string& actions)
{
    Json scene = Json::parse(ReadWholeFile(Example(example)));
    scene["actions"] = Json::parse(actions);
    return scene.dump();
}

std::vector<std::string> ChildNames(const Json& op)
{
    std::vector<std::string> names;
    for (const Json& child : op["children"])
        names.push_back(child["name"]);
    return names;
}

class SelectToolTest : public RunnerFixture
{
  protected:
    // The top-level objects after the run of scene, and its --params line of name if given.
    Json TreeAfter(const fs::path& scene, const std::string& params = "",
                   std::string* out = nullptr)
    {
        std::vector<std::string> args = {scene.string(), "--tree"};
        if (!params.empty())
            args.insert(args.end(), {"--params", params});
        const RunnerOutput run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        if (out)
            *out = run.out;
        const std::vector<Json> trees = JsonArrayLines(run.out);
        return trees.size() == 1 ? trees[0] : Json::array();
    }
    static Json ParamsIn(const std::string& out)
    {
        const std::vector<Json> lines = JsonLines(out);
        return lines.size() == 1 ? lines[0] : Json();
    }
};

} // namespace

TEST_F(SelectToolTest, AClickInTheLoopMakesThePatchOfItsFourBorders)
{
    const Json tree = TreeAfter(Example("select_tool.json"));
    ASSERT_EQ(tree.size(), 5u);
    const Json& patch = tree[0];
    EXPECT_EQ(patch["type"], kPatchType);
    EXPECT_EQ(patch["name"], "North>East>South>West");
    EXPECT_EQ(patch["active"], true);
    // Ray order from straight up, clockwise in the view.
    EXPECT_EQ(ChildNames(patch), (std::vector<std::string>{"North", "East", "South", "West"}));
    for (const Json& child : patch["children"])
        EXPECT_EQ(child["type"], kInstanceType);
    // At the preview centre, the middle of the loop seen from above.
    EXPECT_NEAR(patch["mg"]["off"][0].get<double>(), 100.0, 0.5);
    EXPECT_NEAR(patch["mg"]["off"][2].get<double>(), 100.0, 0.5);
    EXPECT_EQ(patch["cache"]["points"], 81);
    EXPECT_EQ(patch["cache"]["polygons"], 64);
}

TEST_F(SelectToolTest, CtrlTracesTheLoopPastASplineThatTheRaysWouldTake)
{
    std::string out;
    const Json traced = TreeAfter(Example("select_tool_trace.json"), "North>East>South>West", &out);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(ChildNames(traced[0]), (std::vector<std::string>{"North", "East", "South", "West"}));
    const Json params = ParamsIn(out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(params[std::to_string(3503 + 4 * k)], 0) << k;

    const Json rays = TreeAfter(WriteScene(
        WithActions("select_tool_trace.json", R"([{"tool": 1011573}, {"click": [320, 240]}])")));
    ASSERT_FALSE(rays.empty());
    EXPECT_EQ(ChildNames(rays[0]), (std::vector<std::string>{"North", "East", "Inner", "South"}));
}

TEST_F(SelectToolTest, ThePanelsSubdivisionsReachTheClickedPatch)
{
    std::string out;
    TreeAfter(Example("select_tool_settings.json"), "North>East>South>West", &out);
    EXPECT_NE(out.find(R"([panel] 1011573 {"10200":12,"10202":5,)"), std::string::npos) << out;
    const Json params = ParamsIn(out);
    EXPECT_EQ(params["1000"], 12);
    EXPECT_EQ(params["1001"], 5);
}

TEST_F(SelectToolTest, ShiftTakesThreeBordersAndTheirTrianglePatch)
{
    const Json tree = TreeAfter(WriteScene(WithActions(
        "select_tool.json", R"([{"tool": 1011573}, {"click": [320, 240], "qualifier": 1}])")));
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(ChildNames(tree[0]), (std::vector<std::string>{"North", "East", "South"}));
    EXPECT_EQ(tree[0]["cache"]["points"], 61);
    EXPECT_EQ(tree[0]["cache"]["polygons"], 48);
}

TEST_F(SelectToolTest, UndoRightAfterTheClickTakesThePatchBack)
{
    const Json before = TreeAfter(WriteScene(WithActions("select_tool.json", "[]")));
    const Json undone = TreeAfter(WriteScene(WithActions(
        "select_tool.json", R"([{"tool": 1011573}, {"click": [320, 240]}, {"undo": 1}])")));
    EXPECT_EQ(undone, before);
}

TEST_F(SelectToolTest, AClickOutsideTheLoopOrOutsideTheViewMakesNothing)
{
    for (const char* click : {"[5, 5]", "[-10, 240]"})
    {
        const Json tree = TreeAfter(WriteScene(WithActions(
            "select_tool.json", std::string(R"([{"tool": 1011573}, {"click": )") + click + "}]")));
        EXPECT_EQ(tree.size(), 4u) << click;
    }
}

TEST_F(SelectToolTest, TheToolsPatchIsSavedAndReadBackWithItsInstancesLinks)
{
    // The first build has used the one-shot hints up; from the first reload on, the document
    // reads back as it was stored.
    const std::string second = (dir_ / "second.json").string();
    const std::string third = (dir_ / "third.json").string();
    const fs::path scene = WriteScene(WithActions(
        "select_tool.json", R"([{"tool": 1011573}, {"click": [320, 240]}, {"reload": true},
                                {"save": ")" +
                                second + R"("}, {"reload": true},
                                {"save": ")" +
                                third + R"("}])"));
    const fs::path obj = dir_ / "reloaded.obj";
    const RunnerOutput run = Run({scene.string(), "--obj", obj.string(), "--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = ReadWholeFile(second);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(ReadWholeFile(third), saved);
    // The Instances, named like their splines, still link to them: the patch builds again.
    const std::vector<Json> trees = JsonArrayLines(run.out);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(ChildNames(trees[0][0]),
              (std::vector<std::string>{"North", "East", "South", "West"}));
    const ObjMesh mesh = ReadObjMesh(ReadWholeFile(obj));
    EXPECT_EQ(mesh.polygons.size(), 64u);
    EXPECT_EQ(MeshFaults(mesh.View()), std::vector<std::string>());
}
