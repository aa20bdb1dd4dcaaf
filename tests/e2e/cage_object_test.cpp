// SplineCage in the runner as the user works on it: its attribute manager, a changed set of
// splines (deleted, switched off), a copy, and undoing the create button.
#include "runner_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// Two rows and two columns around a 100 x 100 square: one cell.
constexpr const char* kScene = R"({"objects": [
    {"type": "splinecage", "name": "Cage", "params": {"1040": 3, "1041": 3}, "children": [
      {"type": "spline", "name": "South", "points": [[0, 0, 0], [100, 0, 0]]},
      {"type": "spline", "name": "North", "points": [[0, 0, 100], [100, 0, 100]]},
      {"type": "spline", "name": "West", "points": [[0, 0, 0], [0, 0, 100]]},
      {"type": "spline", "name": "East", "points": [[100, 0, 0], [100, 0, 100]]}]}],
  "active": ["Cage"],
  "actions": [)";

class CageObjectRunTest : public RunnerFixture
{
  public:
    // The runner on kScene with these actions and args.
    RunnerOutput RunActions(const std::string& actions, std::vector<std::string> args)
    {
        // kScene stops inside its open actions list, so actions holds bare entries separated by
        // commas, without brackets, and an empty string means no action at all.
        return RunSceneActions(kScene, actions, std::move(args));
    }
};

// Searches one level only, not the children below it, so a spline is looked up in its own cage's
// children; after a copy both cages hold a West. The result points into objects, which must
// outlive it, and is null when the name is absent.
const nlohmann::json* Named(const nlohmann::json& objects, const std::string& name)
{
    for (const nlohmann::json& op : objects)
        if (op["name"] == name)
            return &op;
    return nullptr;
}

} // namespace

TEST_F(CageObjectRunTest, AttributeManagerFollowsTheRecords)
{
    // No action is run here, so the cage has no records yet: its buttons are listed but greyed
    // out.
    const RunnerOutput fresh = RunActions("", {"--describe", "Cage"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const nlohmann::json before = JsonArrayLines(fresh.out).at(0);
    for (int id : {1020, 1050, 1051, 1052, 1044})
    {
        ASSERT_NE(DescribedElement(before, id), nullptr) << id;
        EXPECT_EQ((*DescribedElement(before, id))["enabled"], false) << id;
    }
    // Element 3000 belongs to the first patch, so it may appear only once there is one.
    EXPECT_EQ(DescribedElement(before, 3000), nullptr);

    const RunnerOutput built =
        RunActions(R"({"press": "Cage", "id": 1005})", {"--describe", "Cage"});
    ASSERT_EQ(built.status, 0) << built.err;
    const nlohmann::json after = JsonArrayLines(built.out).at(0);
    for (int id : {1050, 1051, 1052})
        EXPECT_EQ((*DescribedElement(after, id))["enabled"], true) << id;
    // A square has vertex joints only: nothing to add points for, but the records are there.
    EXPECT_EQ((*DescribedElement(after, 1020))["enabled"], true);
    // The square is one cell, hence exactly one box: 3000, labelled "1", in group 1030, with no
    // 3001 after it.
    const nlohmann::json* box = DescribedElement(after, 3000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["name"], "1");
    EXPECT_EQ((*box)["group"], 1030);
    EXPECT_EQ(DescribedElement(after, 3001), nullptr);
}

TEST_F(CageObjectRunTest, ChangedSetSwitchesTheCageOffUnlessItRebuilds)
{
    // Each row presses 1005 before it changes the splines, since a cage without records has
    // nothing to compare the change with. The last row sets 1006 before that, so that the option
    // is on when East goes. Three sides enclose no cell, so the patch count is 0 in every row and
    // only the enabled state tells a rebuild from a switch-off.
    const struct
    {
        const char* what;
        const char* actions;
        bool on;
        int patches;
    } cases[] = {
        {"deleted", R"({"press": "Cage", "id": 1005}, {"delete": "East"})", false, 0},
        {"switched off", R"({"press": "Cage", "id": 1005}, {"enable": "West", "on": false})", false,
         0},
        {"deleted with auto build",
         R"({"set": "Cage", "id": 1006, "value": true}, {"press": "Cage", "id": 1005},
            {"delete": "East"})",
         true, 0},
    };
    for (const auto& c : cases)
    {
        // The tree comes out as an array line and the parameters as an object line, so the two
        // readers below each pick their own from the same output.
        const RunnerOutput run = RunActions(c.actions, {"--tree", "--params", "Cage"});
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        const nlohmann::json tree = JsonArrayLines(run.out).at(0);
        const nlohmann::json* cage = Named(tree, "Cage");
        ASSERT_NE(cage, nullptr) << c.what;
        EXPECT_EQ((*cage)["enabled"], c.on) << c.what;
        EXPECT_EQ(JsonLines(run.out).at(0)["2999"], c.patches) << c.what;
    }
}

TEST_F(CageObjectRunTest, CopyRefersToItsOwnChildren)
{
    // The copy's move drags only the copy's joined spline.
    const RunnerOutput run = RunActions(R"({"press": "Cage", "id": 1005},
        {"copy": "Cage", "name": "Twin"},
        {"move": "South#2", "point": 0, "to": [-20, 0, 0]})",
                                        {"--tree", "--params", "Twin"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    const nlohmann::json* cage = Named(tree, "Cage");
    const nlohmann::json* twin = Named(tree, "Twin");
    ASSERT_NE(cage, nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ((*twin)["enabled"], true);
    EXPECT_EQ(JsonLines(run.out).at(0)["2999"], 1);
    // South#2 is the copy's South. Its point 0 and West's point 0 meet at the origin, so the
    // twin's West has to follow to -20 while the first cage's West stays at the origin.
    const nlohmann::json moved = nlohmann::json::array({-20.0, 0.0, 0.0});
    EXPECT_EQ((*Named((*twin)["children"], "West"))["points"][0], moved);
    EXPECT_EQ((*Named((*cage)["children"], "West"))["points"][0],
              nlohmann::json::array({0.0, 0.0, 0.0}));
}

TEST_F(CageObjectRunTest, UndoingTheCreateButtonRemovesWhatItMade)
{
    const RunnerOutput run = RunActions(
        R"({"press": "Cage", "id": 1005}, {"press": "Cage", "id": 1050}, {"undo": 1})", {"--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    // The scene has the cage as its only top-level object, so a size of 1 shows that one undo step
    // took back all that button 1050 had added there.
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.at(0)["name"], "Cage");
}
