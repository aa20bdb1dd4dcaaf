// MultiPatch in the runner: created from the menu, then worked on in the attribute manager.
#include "runner_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

// The text stops inside the actions array, so what a test adds must be empty or start with a
// comma. The selection names P2 before P1, with the spline Cut between them, which lets a test
// tell selection order from scene order. Old alone carries 1001, at 0.25.
constexpr const char* kScene = R"({"objects": [
    {"type": "corvella", "name": "P1"},
    {"type": "multipatch", "name": "Old", "params": {"1001": 0.25}},
    {"type": "corvella", "name": "P2"},
    {"type": "spline", "name": "Cut", "closed": true,
     "points": [[0, 0, 0], [0, 4, 0], [0, 4, 2], [0, 0, 2]]},
    {"type": "spline", "name": "Open", "points": [[0, 0, 0], [4, 0, 0], [4, 0, 2]]}],
  "actions": [{"select": ["P2", "Cut", "P1"]}, {"create": "multipatch", "name": "MP"})";

class MultiPatchObjectRunTest : public RunnerFixture
{
  protected:
    // The runner on kScene with these further actions and args.
    RunnerOutput RunActions(const std::string& actions, std::vector<std::string> args)
    {
        return RunSceneActions(kScene, actions, std::move(args));
    }
};

} // namespace

TEST_F(MultiPatchObjectRunTest, CreatedFromTheMenuItTakesTheSelectedPatchesAndEarlierSettings)
{
    const RunnerOutput run = RunActions("", {"--tree", "--params", "MP"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    std::vector<std::string> top;
    for (const nlohmann::json& op : tree)
        top.push_back(op["name"]);
    // MP went in front of P2, the first active object, so Old is the first MultiPatch; the
    // patches went below MP.
    EXPECT_EQ(top, (std::vector<std::string>{"Old", "MP", "Cut", "Open"}));
    // The list compared above puts MP at index 1, behind Old.
    const nlohmann::json& group = tree.at(1);
    EXPECT_EQ(group["tags"], nlohmann::json::array({5612}));
    std::vector<std::string> children;
    for (const nlohmann::json& op : group["children"])
        children.push_back(op["name"]);
    // Selection order, not the scene's P1 before P2. Cut was selected too but stays at the top
    // level.
    EXPECT_EQ(children, (std::vector<std::string>{"P2", "P1"}));
    // No action sets 1001 on MP, so the 0.25 shows that it took over Old's value.
    EXPECT_EQ(JsonLines(run.out).at(0)["1001"], 0.25);
}

TEST_F(MultiPatchObjectRunTest, ButtonsDropsAndCorrectionsInTheAttributeManager)
{
    // The refused drop comes before the accepted one, so 1100 must end up linking to Cut.
    const RunnerOutput run = RunActions(
        R"(, {"press": "MP", "id": 1030},
           {"drop": "MP", "id": 1100, "object": "Open"},
           {"drop": "MP", "id": 1100, "object": "Cut"},
           {"set": "MP", "id": 1040, "value": 1},
           {"set": "MP", "id": 1044, "value": -2.0},
           {"set": "MP", "id": 1047, "value": 0.5})",
        {"--params", "MP", "--params", "P1", "--describe", "MP"});
    // A refused drop does not fail the run; it is told on the error output.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("\"MP\" refused \"Open\" on parameter 1100"), std::string::npos)
        << run.err;
    const std::vector<nlohmann::json> params = JsonLines(run.out);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0]["1100"], nlohmann::json({{"link", "Cut"}}));
    EXPECT_EQ(params[0]["1102"], 3) << "the cut spline lies in the YZ plane";
    // 1044 is set to -2.0 first, so the 0.5 asked for 1047 ends 0.02 above it: -2.0 + 0.02 =
    // -1.98.
    EXPECT_EQ(params[0]["1047"], -1.98);
    // No action names P1; its value shows an action on MP reaching a child.
    EXPECT_EQ(params[1]["1007"], true);

    const nlohmann::json describe = JsonArrayLines(run.out).at(0);
    const struct
    {
        int id;
        bool enabled;
    } cases[] = {{1047, true}, {1050, false}, {1101, false}, {1102, true}, {1121, false}};
    for (const auto& row : cases)
    {
        const nlohmann::json* e = DescribedElement(describe, row.id);
        // Stops here when the element is missing, since the next line dereferences it.
        ASSERT_NE(e, nullptr) << row.id;
        EXPECT_EQ((*e)["enabled"], row.enabled) << row.id;
    }
}
