// The scene's actions as the runner carries them out: what a user does in the host, in order.
#include "runner_fixture.h"

#include <string>
#include <vector>

namespace
{

// The runner's status when the scene is well formed but an action cannot be carried out, such as a
// save into a folder that does not exist.
constexpr int kExitFailure = 1;
// The status when the input itself is at fault: a malformed or unknown action, or a name on the
// command line that no object has.
constexpr int kExitBadInput = 2;

// A patch of four border splines with a guide spline beside it and a group holding one null.
constexpr const char* kObjects = R"(
    {"type": "null", "name": "Lone"},
    {"type": "corvella", "name": "Patch", "children": [
        {"type": "spline", "name": "S0", "points": [[0, 0, 0], [100, 0, 0]]},
        {"type": "spline", "name": "S1", "points": [[100, 0, 0], [100, 0, 100]]},
        {"type": "spline", "name": "S2", "points": [[100, 0, 100], [0, 0, 100]]},
        {"type": "spline", "name": "S3", "points": [[0, 0, 100], [0, 0, 0]]}]},
    {"type": "null", "name": "Group", "children": [{"type": "null", "name": "Inner"}]},
    {"type": "spline", "name": "Guide", "points": [[0, 20, 0], [100, 20, 100]]})";

// Each helper makes one run of the runner over kObjects and parses what it prints. A test of undo
// therefore compares separate runs: one with the actions, another with the same actions and an
// undo after them. Tests index into the tree by the order of kObjects: Lone 0, Patch 1, Group 2,
// Guide 3.
class ActionsTest : public RunnerFixture
{
  protected:
    // The runner on kObjects with these actions and args.
    RunnerOutput RunActions(const std::string& actions, std::vector<std::string> args = {})
    {
        // The pieces are joined as raw JSON text, so actions has to be a whole array, brackets
        // included.
        const std::string scene =
            std::string(R"({"objects": [)") + kObjects + R"(], "actions": )" + actions + "}";
        // The scene's path goes in front of the options, so callers pass the options alone.
        args.insert(args.begin(), WriteScene(scene).string());
        return Run(args);
    }

    // The --params line of Patch after the actions.
    nlohmann::json PatchAfter(const std::string& actions)
    {
        const RunnerOutput run = RunActions(actions, {"--params", "Patch"});
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one. The parsing below therefore runs after a failure
        // as well.
        EXPECT_EQ(run.status, 0) << actions << "\n" << run.err;
        const std::vector<nlohmann::json> lines = JsonLines(run.out);
        return lines.size() == 1 ? lines[0] : nlohmann::json();
    }

    // The --tree line after the actions.
    nlohmann::json TreeAfter(const std::string& actions, std::string* err = nullptr)
    {
        const RunnerOutput run = RunActions(actions, {"--tree"});
        EXPECT_EQ(run.status, 0) << actions << "\n" << run.err;
        if (err)
            *err = run.err;
        const std::vector<nlohmann::json> lines = JsonArrayLines(run.out);
        // Anything but a single line gives an empty array, not null, so the answer stays an array
        // that Names and ActiveNames can walk.
        return lines.size() == 1 ? lines[0] : nlohmann::json::array();
    }
};

// Takes the names of one level and does not go down; to look deeper, pass the "children" of an
// object.
std::vector<std::string> Names(const nlohmann::json& objects)
{
    std::vector<std::string> names;
    for (const nlohmann::json& op : objects)
        names.push_back(op["name"]);
    return names;
}

// The names of the active objects of a --tree, in tree order.
void CollectActive(const nlohmann::json& objects, std::vector<std::string>& active)
{
    for (const nlohmann::json& op : objects)
    {
        if (op["active"] == true)
            active.push_back(op["name"]);
        // The parent is noted before its children, which gives tree order. The key must exist in
        // every object of the tree: operator[] on a const json value does not create a missing
        // one.
        CollectActive(op["children"], active);
    }
}

std::vector<std::string> ActiveNames(const nlohmann::json& tree)
{
    std::vector<std::string> active;
    CollectActive(tree, active);
    return active;
}

TEST_F(ActionsTest, CreateGoesInFrontOfTheTopLevelHolderOfTheFirstActiveObject)
{
    struct Case
    {
        const char* actions;
        std::vector<std::string> topLevel;
    };
    // The second case tells list order from tree order: Lone comes first in the tree, but Inner
    // comes first in the select, and the new patch lands in front of Group, which holds Inner.
    // With nothing active it goes to the very front.
    const Case cases[] = {
        {R"([{"select": []}, {"create": "corvella"}])",
         {"Corvella Patch", "Lone", "Patch", "Group", "Guide"}},
        {R"([{"select": ["Inner", "Lone"]}, {"create": "corvella"}])",
         {"Lone", "Patch", "Corvella Patch", "Group", "Guide"}},
        {R"([{"select": ["Guide"]}, {"create": "corvella", "name": "Mine"}])",
         {"Lone", "Patch", "Group", "Mine", "Guide"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.actions);
        const nlohmann::json tree = TreeAfter(c.actions);
        EXPECT_EQ(Names(tree), c.topLevel);
        // The third case alone gives a name; without one the object is called "Corvella Patch".
        const std::string created = c.topLevel == cases[2].topLevel ? "Mine" : "Corvella Patch";
        // The creation replaces the selection, so the objects selected before it must be inactive
        // now.
        EXPECT_EQ(ActiveNames(tree), std::vector<std::string>{created}) << "the only active one";
        for (const nlohmann::json& op : tree)
            if (op["name"] == created)
            {
                EXPECT_EQ(op["type"], 1018032);
                EXPECT_EQ(op["mg"]["off"], nlohmann::json::parse("[0.0, 0.0, 0.0]"));
            }
    }
}

TEST_F(ActionsTest, ACreationIsOneUndoStep)
{
    // The undo takes back the creation, and the redo has to put the object in front of Guide
    // again, not merely somewhere in the scene. The lists are compared whole for that reason.
    const nlohmann::json undone =
        TreeAfter(R"([{"select": ["Guide"]}, {"create": "corvella"}, {"undo": 1}])");
    EXPECT_EQ(Names(undone), (std::vector<std::string>{"Lone", "Patch", "Group", "Guide"}));
    const nlohmann::json redone =
        TreeAfter(R"([{"select": ["Guide"]}, {"create": "corvella"}, {"undo": 1}, {"redo": 1}])");
    EXPECT_EQ(Names(redone),
              (std::vector<std::string>{"Lone", "Patch", "Group", "Corvella Patch", "Guide"}));
}

TEST_F(ActionsTest, SelectMakesTheNamedObjectsActive)
{
    // The names are given out of tree order and come back in it: S1 lies under Patch, Inner under
    // Group, and Guide is last.
    EXPECT_EQ(ActiveNames(TreeAfter(R"([{"select": ["Guide", "Inner", "S1"]}])")),
              (std::vector<std::string>{"S1", "Inner", "Guide"}));
    // A select replaces the selection before it instead of adding to it, so an empty list leaves
    // nothing active.
    EXPECT_EQ(ActiveNames(TreeAfter(R"([{"select": ["Guide"]}, {"select": []}])")),
              std::vector<std::string>{});
}

TEST_F(ActionsTest, SetTypesAndLimitsAnUntypedValueAsTheAttributeManagerDoes)
{
    struct Case
    {
        const char* id;
        const char* value;
        const char* expected; // --params
    };
    // A plain value takes the type and the limits of the parameter: for 1000, 2000 is cut to 1000
    // and 0 is raised to 1; for 1005, the integer 5 becomes the float 1.0. A value that names its
    // type goes in as it is: {"int": 5000} passes the limit of 1000, and {"float": 2.5} reaches
    // 4242, which the patch does not show.
    const Case cases[] = {
        {"1000", "2000", "1000"},
        {"1000", "0", "1"},
        {"1005", "5", "1.0"},
        {"1005", "0.001", "0.01"},
        {"1004", "false", "false"},
        {"1018", R"({"link": "Guide"})", R"({"link": "Guide"})"},
        {"1055", R"({"knots": [[0, 20], [100, 80]]})",
         R"({"knots": [[0.0, 20.0], [100.0, 80.0]]})"},
        {"1000", R"({"int": 5000})", "5000"},
        {"4242", R"({"float": 2.5})", "2.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + c.value);
        const nlohmann::json params = PatchAfter(std::string(R"([{"set": "Patch", "id": )") + c.id +
                                                 R"(, "value": )" + c.value + "}]");
        EXPECT_EQ(params[c.id], nlohmann::json::parse(c.expected));
        // The json library compares numbers by value, so 1 equals 1.0; comparing the types as well
        // tells an integer from a float.
        EXPECT_EQ(params[c.id].type(), nlohmann::json::parse(c.expected).type());
    }

    // An object without a description takes the value by its shape.
    const RunnerOutput run =
        RunActions(R"([{"set": "Lone", "id": 7, "value": [1, 2, 3]}])", {"--params", "Lone"});
    // Stops the test on a failed run, because at(0) below throws when no line was printed.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonLines(run.out).at(0)["7"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
}

TEST_F(ActionsTest, UndoAndRedoTakeStepsBackAndForth)
{
    struct Case
    {
        const char* actions;
        int u, v;
    };
    // Two sets make two undo steps. Both parameters are 8 before them, so the pair of values tells
    // which of the steps are in force.
    const char* sets = R"({"set": "Patch", "id": 1000, "value": 3},
                          {"set": "Patch", "id": 1001, "value": 4})";
    // Steps are undone from the last and redone from the first: after two undos, one redo brings
    // back 1000 = 3 while 1001 stays at 8.
    const Case cases[] = {
        {"", 3, 4},
        {R"(, {"undo": 1})", 3, 8},
        {R"(, {"undo": 2})", 8, 8},
        {R"(, {"undo": 2}, {"redo": 1})", 3, 8},
        {R"(, {"undo": 2}, {"redo": 2})", 3, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.actions);
        const nlohmann::json params = PatchAfter(std::string("[") + sets + c.actions + "]");
        EXPECT_EQ(params["1000"], c.u);
        EXPECT_EQ(params["1001"], c.v);
    }

    // Beyond the steps there are: as many as there are, and a note.
    const RunnerOutput run = RunActions(std::string("[") + sets +
                                            R"(, {"undo": 1}, {"set": "Patch", "id": 1005,
                                                   "value": 0.5}, {"redo": 1}, {"undo": 5}])",
                                        {"--params", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Action 2 undoes the set of 1001 and action 3 sets 1005 as a new step. That discards what
    // could be redone, so action 4 finds nothing.
    EXPECT_NE(run.err.find("note: actions[4]: only 0 of 1 steps to redo"), std::string::npos)
        << "the new step ended the redo\n"
        << run.err;
    // Two steps are left by then, the set of 1000 and the set of 1005. Asking for five takes back
    // both and is no error.
    EXPECT_NE(run.err.find("note: actions[5]: only 2 of 5 steps to undo"), std::string::npos)
        << run.err;
    const nlohmann::json params = JsonLines(run.out).at(0);
    // Both values are those from before any action, which shows that the shortened undo was really
    // carried out.
    EXPECT_EQ(params["1000"], 8);
    EXPECT_EQ(params["1005"], 0.1);
}

// The patch's cache as --tree shows it: its polygon count after the actions.
int CachePolygons(const nlohmann::json& tree)
{
    // Looks at the top level alone, which is where Patch lies in kObjects.
    for (const nlohmann::json& op : tree)
        if (op["name"] == "Patch" && op.contains("cache"))
            return op["cache"]["polygons"];
    // No polygon count can be negative, so a missing cache differs from a cache with 0 polygons.
    return -1;
}

TEST_F(ActionsTest, AnUndoneSetRebuildsTheCache)
{
    // The counts follow parameters 1000 and 1001, both 8 at first: 8 * 8 = 64, and 2 * 8 = 16 with
    // 1000 set to 2. The third run fails if the undo restores the parameter but leaves the cache
    // of 16 standing.
    EXPECT_EQ(CachePolygons(TreeAfter("[]")), 64);
    EXPECT_EQ(CachePolygons(TreeAfter(R"([{"set": "Patch", "id": 1000, "value": 2}])")), 16);
    EXPECT_EQ(
        CachePolygons(TreeAfter(R"([{"set": "Patch", "id": 1000, "value": 2}, {"undo": 1}])")), 64);
}

TEST_F(ActionsTest, APressKeepsTheSelection)
{
    // The pressed object differs from the active one, so a press that selected its object first
    // would show here.
    EXPECT_EQ(ActiveNames(TreeAfter(R"([{"select": ["Guide"]}, {"press": "Patch", "id": 1168}])")),
              std::vector<std::string>{"Guide"});
}

TEST_F(ActionsTest, ADropTheObjectRefusesLeavesTheLinkEmpty)
{
    // Lone is a null, which the link parameter does not take. A refusal by the object is a result
    // of the run, so the status stays 0 and a note tells of it; a drop on a parameter that is no
    // link is bad input instead.
    const RunnerOutput run =
        RunActions(R"([{"drop": "Patch", "id": 1018, "object": "Lone"}])", {"--params", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("note: actions[0]: \"Patch\" refused \"Lone\" on parameter 1018"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(JsonLines(run.out).at(0).contains("1018")) << "no link was set";
}

TEST_F(ActionsTest, CommandsAndMessagesRunAsActions)
{
    // Of the message, the test asks no more than that the run gets past it. The select has to come
    // before the command, which works on the active object.
    const RunnerOutput run = RunActions(
        R"([{"message": "Patch", "id": 5}, {"select": ["Patch"]}, {"command": 1033538}])");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[html] "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("index_en.html?c=cv"), std::string::npos)
        << "the help page of the active patch\n"
        << run.out;
}

TEST_F(ActionsTest, ADragActionMovesAHandleAsTheScenesDragsDo)
{
    const std::string examples = std::string(CORVELLA_SOURCE_DIR) + "/examples/";
    // Starts from the example file, since the view positions of the drag fit that scene and not
    // kObjects.
    nlohmann::json scene = nlohmann::json::parse(ReadWholeFile(examples + "active_patch.json"));
    scene["actions"] = nlohmann::json::parse(
        R"([{"drag": {"from": [343, 328], "to": [357, 338], "object": "Sail"}}])");
    const RunnerOutput byAction = Run({WriteScene(scene.dump()).string(), "--params", "Sail"});
    const RunnerOutput byScene = Run({examples + "handle_drag.json", "--params", "Sail"});
    ASSERT_EQ(byAction.status, 0) << byAction.err;
    ASSERT_EQ(byScene.status, 0) << byScene.err;
    const nlohmann::json moved = JsonLines(byAction.out).at(0);
    // Two runs in which nothing moved would agree as well, so the value is first shown to have
    // changed from the top of its range.
    EXPECT_LT(moved["1161"].get<double>(), 0.99);
    EXPECT_EQ(moved["1161"], JsonLines(byScene.out).at(0)["1161"]);
}

TEST_F(ActionsTest, AMoveSetsASplinePointAsOneUndoStepWithTheSplineAlone)
{
    struct Case
    {
        const char* name;
        // Holds its own trailing comma, because it is put between the move and the save as text;
        // empty, it leaves the list well formed.
        const char* then;
        nlohmann::json point;
    } const cases[] = {
        {"moved", "", nlohmann::json::parse("[50, 25, 50]")},
        {"undone", R"({"undo": 1},)", nlohmann::json::parse("[100, 20, 100]")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases write the same file, the second over the first, so it has to be read before
        // the next pass.
        const std::string saved = (dir_ / "moved.json").string();
        const RunnerOutput run = RunActions(std::string(R"([{"select": ["Lone", "Patch"]},
                            {"move": "Guide", "point": 1, "to": [50, 25, 50]}, )") +
                                            c.then + R"({"save": ")" + saved + R"("}])");
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json doc = nlohmann::json::parse(ReadWholeFile(saved));
        const nlohmann::json& guide = doc["objects"][3];
        ASSERT_EQ(guide["name"], "Guide");
        EXPECT_EQ(guide["points"][1], c.point);
        // Lone and Patch were selected before the move, yet Guide alone is active afterwards, in
        // the undone case too: the undo brings back the point, not the earlier selection. The
        // saved list names objects by ref, so the expected one is taken from the same document.
        EXPECT_EQ(doc["active"], nlohmann::json::array({{{"ref", guide["ref"]}}}));
    }
}

// The object of the --tree whose name is name, at the top level or below; null when none is.
const nlohmann::json* FindInTree(const nlohmann::json& objects, const std::string& name)
{
    // Searches depth first and gives the first match. The pointer leads into objects, so the
    // caller must keep that tree alive while using it.
    for (const nlohmann::json& op : objects)
    {
        if (op["name"] == name)
            return &op;
        if (const nlohmann::json* below = FindInTree(op["children"], name))
            return below;
    }
    return nullptr;
}

TEST_F(ActionsTest, ADeletionIsOneUndoStepThatBringsTheObjectBackInPlace)
{
    // Group is deleted from between two neighbours and holds a child, so the undo has to restore
    // its position and its contents, not just the object.
    const nlohmann::json deleted = TreeAfter(R"([{"delete": "Group"}])");
    EXPECT_EQ(Names(deleted), (std::vector<std::string>{"Lone", "Patch", "Guide"}));
    const nlohmann::json undone = TreeAfter(R"([{"delete": "Group"}, {"undo": 1}])");
    EXPECT_EQ(Names(undone), (std::vector<std::string>{"Lone", "Patch", "Group", "Guide"}));
    EXPECT_EQ(Names(undone[2]["children"]), std::vector<std::string>{"Inner"});

    // An object below the top level can be deleted as well; its siblings keep their order.
    const nlohmann::json border = TreeAfter(R"([{"delete": "S3"}])");
    EXPECT_EQ(Names(border[1]["children"]), (std::vector<std::string>{"S0", "S1", "S2"}));
}

TEST_F(ActionsTest, APointDeletionIsOneUndoStepOfTheSpline)
{
    // The later point moves down: what was point 1 is point 0 after the deletion. The spline
    // stays, even with one point left.
    const nlohmann::json deleted = TreeAfter(R"([{"delete": "Guide", "point": 0}])");
    const nlohmann::json* guide = FindInTree(deleted, "Guide");
    // The pointer is used on the next line, so a missing spline has to end the test here.
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ((*guide)["points"], nlohmann::json::parse("[[100, 20, 100]]"));
    const nlohmann::json undone = TreeAfter(R"([{"delete": "Guide", "point": 0}, {"undo": 1}])");
    EXPECT_EQ((*FindInTree(undone, "Guide"))["points"],
              nlohmann::json::parse("[[0, 20, 0], [100, 20, 100]]"));
}

TEST_F(ActionsTest, TheEnabledSwitchIsOneUndoStep)
{
    const nlohmann::json off = TreeAfter(R"([{"enable": "Patch", "on": false}])");
    // Index 1 is Patch. The object stays in its place when switched off; its cache is what goes.
    EXPECT_EQ(off[1]["enabled"], false);
    EXPECT_EQ(CachePolygons(off), -1) << "a generator switched off has no cache";
    const nlohmann::json undone = TreeAfter(R"([{"enable": "Patch", "on": false}, {"undo": 1}])");
    EXPECT_EQ(undone[1]["enabled"], true);
    EXPECT_EQ(CachePolygons(undone), 64);
}

TEST_F(ActionsTest, ACopyGoesInAfterItsOriginalWithItsChildrenAsOneUndoStep)
{
    const nlohmann::json copied = TreeAfter(R"([{"copy": "Patch", "name": "Twin"}])");
    // The copy stands directly behind Patch, at index 2, and Group moves on to 3.
    EXPECT_EQ(Names(copied), (std::vector<std::string>{"Lone", "Patch", "Twin", "Group", "Guide"}));
    EXPECT_EQ(Names(copied[2]["children"]), (std::vector<std::string>{"S0", "S1", "S2", "S3"}));
    ASSERT_TRUE(copied[2].contains("cache"));
    // The same count as the original's, so the copied splines serve the copy as its own border.
    EXPECT_EQ(copied[2]["cache"]["polygons"], 64);
    const nlohmann::json plain = TreeAfter(R"([{"copy": "Lone"}])");
    // Without a name the copy keeps that of its original, which leaves two objects called Lone.
    EXPECT_EQ(Names(plain), (std::vector<std::string>{"Lone", "Lone", "Patch", "Group", "Guide"}));
    const nlohmann::json undone = TreeAfter(R"([{"copy": "Patch", "name": "Twin"}, {"undo": 1}])");
    EXPECT_EQ(Names(undone), (std::vector<std::string>{"Lone", "Patch", "Group", "Guide"}));
}

TEST_F(ActionsTest, RepeatedNamesArePickedByTheirNumberInTreeOrder)
{
    // The numbers count from 1 in tree order: Twin#1 is at the top level, Twin#2 is the child of
    // Holder. The link in Holder names an object that comes further on in the file than the link
    // itself.
    const std::string scene = R"({"objects": [
        {"type": "null", "name": "Twin"},
        {"type": "null", "name": "Holder", "params": {"1": {"link": "Twin#2"}},
         "children": [{"type": "null", "name": "Twin"}]}],
        "actions": [{"set": "Twin#2", "id": 7, "value": 2}]})";
    const RunnerOutput run = Run({WriteScene(scene).string(), "--params", "Twin#1", "--params",
                                  "Twin#2", "--params", "Holder"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = JsonLines(run.out);
    // The lines come in the order of the --params options, and the checks below rely on that.
    ASSERT_EQ(lines.size(), 3u);
    // The value went to Twin#2 alone; the first Twin must not have it.
    EXPECT_FALSE(lines[0].contains("7"));
    EXPECT_EQ(lines[1]["7"], 2);
    // A link prints the plain name without a number, so this shows that the link was resolved but
    // not to which Twin.
    EXPECT_EQ(lines[2]["1"], nlohmann::json::parse(R"({"link": "Twin"})"));

    const RunnerOutput beyond = Run({WriteScene(scene).string(), "--params", "Twin#3"});
    // A number past the last match is refused rather than falling back to another Twin, and the
    // message tells how many there are.
    EXPECT_EQ(beyond.status, kExitBadInput);
    EXPECT_NE(beyond.err.find("no object is named \"Twin#3\", and 2 objects are named \"Twin\""),
              std::string::npos)
        << beyond.err;
}

TEST_F(ActionsTest, ActionsThatAreBadInputNameTheirPlace)
{
    struct Case
    {
        const char* action;
        const char* message;
    };
    // A message starts with its place: the action's index, then the key, and deeper where needed,
    // as in value.link or select[1]. Some cases also fix the order of the checks: with dialog 42,
    // a bad gadget id in "set" is reported before the unknown tool, and a drag without "to" is
    // reported before the lack of an active object. An undo of 0 is bad input, unlike one that
    // asks for more steps than there are.
    const Case cases[] = {
        {R"({"jump": "Patch"})", "actions[0]: unknown action"},
        {R"({"press": "Patch", "id": 1168, "set": "Patch"})", "actions[0].set: unknown key"},
        {R"({"press": "Patch", "id": 1168, "value": 1})", "actions[0].value: unknown key"},
        {R"({"press": "Patch"})", "actions[0]: missing \"id\""},
        {R"({"press": "Ghost", "id": 1168})", "actions[0].press: no object is named \"Ghost\""},
        {R"({"press": "Patch", "id": 1000})",
         "actions[0].id: parameter 1000 of \"Patch\" is no button"},
        {R"({"press": "Patch", "id": 4242})", "actions[0].id: \"Patch\" shows no parameter 4242"},
        {R"({"press": "Lone", "id": 1})", "actions[0].id: \"Lone\" has no parameter description"},
        {R"({"set": "Patch", "id": 1000})", "actions[0]: missing \"value\""},
        {R"({"set": "Patch", "id": 1000, "value": "many"})",
         "actions[0].value: expected an integer, found \"many\""},
        {R"({"set": "Patch", "id": 1004, "value": 1})",
         "actions[0].value: expected true or false, found 1"},
        {R"({"set": "Patch", "id": 900, "value": 1})",
         "actions[0].value: parameter 900 of Ocorvella holds no value"},
        {R"({"set": "Patch", "id": 1018, "value": {"link": "Ghost"}})",
         "actions[0].value.link: no object is named \"Ghost\""},
        {R"({"set": "Patch", "id": 1018, "value": {"link": {"ref": 1}}})",
         "actions[0].value.link: refs name objects only inside the file's objects"},
        {R"({"drop": "Patch", "id": 1000, "object": "Lone"})",
         "actions[0].id: parameter 1000 of \"Patch\" is no link"},
        {R"({"drop": "Patch", "id": 1018, "object": "Ghost"})",
         "actions[0].object: no object is named \"Ghost\""},
        {R"({"create": "null"})", "actions[0].create: \"null\" is no plug-in object type"},
        {R"({"create": "corvella", "name": 5})", "actions[0].name: expected a string, found 5"},
        {R"({"select": ["Lone", "Ghost"]})", "actions[0].select[1]: no object is named \"Ghost\""},
        {R"({"select": "Lone"})", "actions[0].select: expected an array"},
        {R"({"command": 42})", "actions[0].command: no command 42 is registered"},
        {R"({"drag": {"from": [1, 2]}})", "actions[0].drag: missing \"to\""},
        {R"({"drag": {"from": [1, 2], "to": [3, 4]}})",
         "actions[0].drag: no object is active to drag on"},
        {R"({"message": "Patch", "id": 1.5})", "actions[0].id: expected an integer, found 1.5"},
        {R"({"move": "Lone", "point": 0, "to": [0, 0, 0]})",
         "actions[0].move: \"Lone\" is no spline"},
        {R"({"move": "Guide", "point": 2, "to": [0, 0, 0]})",
         "actions[0].point: \"Guide\" has no point 2 (it has 2)"},
        {R"({"move": "Guide", "point": -1, "to": [0, 0, 0]})",
         "actions[0].point: expected a point index of 0 or more, found -1"},
        {R"({"move": "Guide", "point": 0})", "actions[0]: missing \"to\""},
        {R"({"move": "Guide", "point": 0, "to": [0, 0]})", "actions[0].to: expected"},
        {R"({"delete": "Ghost"})", "actions[0].delete: no object is named \"Ghost\""},
        {R"({"delete": "Lone", "point": 0})", "actions[0].delete: \"Lone\" is no spline"},
        {R"({"delete": "Guide", "point": 2})",
         "actions[0].point: \"Guide\" has no point 2 (it has 2)"},
        {R"({"delete": "Guide", "point": -1})",
         "actions[0].point: expected a point index of 0 or more, found -1"},
        {R"({"delete": "Guide", "to": [0, 0, 0]})", "actions[0].to: unknown key"},
        {R"({"enable": "Patch"})", "actions[0]: missing \"on\""},
        {R"({"enable": "Patch", "on": 1})", "actions[0].on: expected true or false, found 1"},
        {R"({"enable": "Ghost", "on": true})", "actions[0].enable: no object is named \"Ghost\""},
        {R"({"copy": "Patch", "name": 5})", "actions[0].name: expected a string, found 5"},
        {R"({"copy": "Ghost"})", "actions[0].copy: no object is named \"Ghost\""},
        {R"({"undo": 0})", "actions[0].undo: expected a count of 1 or more, found 0"},
        {R"({"redo": "all"})", "actions[0].redo: expected an integer"},
        {R"({"save": ""})", "actions[0].save: expected a file name"},
        {R"({"reload": false})", "actions[0].reload: expected true"},
        {R"("press")", "actions[0]: expected an object"},
        {R"({"tool": 42})", "actions[0].tool: no tool 42 is registered"},
        {R"({"tool": "select"})", "actions[0].tool: expected an integer"},
        {R"({"mouse": [1]})", "actions[0].mouse: expected a view position [x, y]"},
        {R"({"mouse": [1, "a"]})", "actions[0].mouse[1]: expected a number"},
        {R"({"mouse": [1, 2], "steps": 1})", "actions[0].steps: unknown key"},
        {R"({"click": [1, 2], "qualifier": 4})", "actions[0].qualifier: expected 0 to 3, found 4"},
        {R"({"dialog": 42, "set": {}})", "actions[0].dialog: no tool 42 is registered"},
        {R"({"dialog": 42, "set": {"U": 1}})", "actions[0].set.U: expected a gadget id"},
        {R"({"dialog": 42, "set": [1]})", "actions[0].set: expected an object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        // The action is alone in its list, which is why the messages all name index 0.
        const RunnerOutput run = RunActions(std::string("[") + c.action + "]");
        EXPECT_EQ(run.status, kExitBadInput);
        // The text is looked for right behind the file name, so the place must open the message;
        // what follows the expected part is left free, as in "expected an array".
        EXPECT_NE(run.err.find(std::string("scene.json: ") + c.message), std::string::npos)
            << run.err;
    }
}

TEST_F(ActionsTest, AMouseWithoutAnActiveToolIsNoted)
{
    // Both actions are well formed and merely have no effect, so the run succeeds and notes each
    // under its own index. The negative -5 shows that a position outside the view is accepted.
    const RunnerOutput run = RunActions(R"([{"mouse": [10, 10]}, {"click": [-5, 3]}])");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("note: actions[0]: no tool is active"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("note: actions[1]: no tool is active"), std::string::npos) << run.err;
}

TEST_F(ActionsTest, ASaveThatCannotBeWrittenFails)
{
    // The folder "absent" is not made beforehand, and the runner is expected not to create it for
    // the save.
    const std::string file = (dir_ / "absent" / "doc.json").string();
    const RunnerOutput run = RunActions(R"([{"save": ")" + file + R"("}])");
    // The status for a failure and not for bad input: the action is valid, and it is the writing
    // that goes wrong.
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("actions[0]: cannot write " + file), std::string::npos) << run.err;
}

} // namespace
