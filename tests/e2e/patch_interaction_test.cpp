// The patch object as a user drives it through the host: created from selected splines,
// its buttons pressed, its values set and dropped, each step undone and redone, the document
// saved and read back, and the attribute manager's view of it.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Json = nlohmann::json;

// The type expected of the children that a patch created from the menu gets: they stand in for the
// user's splines, which are not moved.
constexpr int kInstanceType = 5126;
constexpr int kPhongTagType = 5612;

// Four linear splines around the 100 x 100 square in the xz plane at the top level, a fifth
// that runs on from its first corner, a Null, and a triangle of three splines beside them.
constexpr const char* kLooseSplines = R"(
    {"type": "spline", "name": "South", "points": [[0, 0, 0], [100, 0, 0]]},
    {"type": "spline", "name": "East", "points": [[100, 0, 0], [100, 0, 100]]},
    {"type": "spline", "name": "North", "points": [[100, 0, 100], [0, 0, 100]]},
    {"type": "spline", "name": "West", "points": [[0, 0, 100], [0, 0, 0]]},
    {"type": "spline", "name": "Tail", "points": [[0, 0, 0], [0, 0, -50]]},
    {"type": "null", "name": "Empty"},
    {"type": "spline", "name": "Base", "points": [[300, 0, 0], [400, 0, 0]]},
    {"type": "spline", "name": "Rise", "points": [[400, 0, 0], [350, 0, 80]]},
    {"type": "spline", "name": "Fall", "points": [[350, 0, 80], [300, 0, 0]]})";

// A patch named Patch whose borders reach 20 past the square's corners, with params (the
// members of an object, may be empty) and each border's range around its corners.
std::string ReachingPatch(const std::string& params)
{
    // The fixed params come without their closing brace, so further members can follow after a
    // comma; with empty params no comma is written. The four ranges all differ, so a test can
    // follow a border's range to its new place.
    return R"({"type": "corvella", "name": "Patch", "params": {
                 "1160": 0.0, "1161": 1.0, "1162": 0.05, "1163": 0.95,
                 "1164": 0.1, "1165": 0.9, "1166": 0.12, "1167": 0.88)" +
           (params.empty() ? "" : ", " + params) + R"(},
               "children": [
        {"type": "spline", "name": "South", "points": [[-20, 0, 0], [120, 0, 0]]},
        {"type": "spline", "name": "East", "points": [[100, 0, -20], [100, 0, 120]]},
        {"type": "spline", "name": "North", "points": [[120, 0, 100], [-20, 0, 100]]},
        {"type": "spline", "name": "West", "points": [[0, 0, 120], [0, 0, -20]]}]})";
}

// The reaching patch with 8 x 5 subdivisions, a spacing curve of its own on East and UV
// corners kept rectangular from A.u 0.25: what reverse, rotate and a set of B.u move, and
// their undo brings back.
std::string PressedPatch()
{
    // The curve goes to 1056, the second of the four curve ids, because East is the second child.
    // 1000 is not given here; the tests expect it to read 8.
    return ReachingPatch(
        R"("1001": 5, "1056": {"knots": [[0, 20], [100, 80]]}, "1070": 0.25, "1094": true)");
}

// The top-level objects of a tree or the children of one object, by name.
std::vector<std::string> Names(const Json& objects)
{
    // Keeps the order of the array, which the tests compare as the order of the borders.
    std::vector<std::string> names;
    for (const Json& op : objects)
        names.push_back(op["name"]);
    return names;
}

// Gives the first match on this level only, without looking into children, so a spline is found
// even when an Instance inside the patch has the same name. The result refers into objects, which
// must outlive it; without a match it is a shared null value.
const Json& Named(const Json& objects, const std::string& name)
{
    for (const Json& op : objects)
        if (op["name"] == name)
            return op;
    static const Json none;
    return none;
}

// The objects of a tree without their active flags: what an undo step brings back.
Json WithoutSelection(Json objects)
{
    // The parameter is a copy, so the caller's tree keeps its flags. The recursion strips the
    // children at every depth, and a cache entry has a flag of its own that must go too.
    for (Json& op : objects)
    {
        op.erase("active");
        op["children"] = WithoutSelection(op["children"]);
        if (op.contains("cache"))
            op["cache"].erase("active");
    }
    return objects;
}

// Compares each coordinate by itself within 1e-6, since a built corner may differ from the written
// one by rounding.
bool HasPoint(const ObjMesh& mesh, const Vector& p)
{
    for (const Vector& q : mesh.points)
        if (std::abs(q.x - p.x) < 1e-6 && std::abs(q.y - p.y) < 1e-6 && std::abs(q.z - p.z) < 1e-6)
            return true;
    return false;
}

// The visible sliders of the ranges group as (id, name) in the attribute manager's order.
std::vector<std::pair<int, std::string>> Sliders(const Json& elements)
{
    // Hidden elements are left out, so a border that a three-sided patch does not have gives no
    // pair. The order is kept because the tests compare it as well.
    std::vector<std::pair<int, std::string>> sliders;
    for (const Json& element : elements)
        if (element["group"] == 1159 && element["type"] == "float" && element["hidden"] == false)
            sliders.emplace_back(element["id"], element["name"]);
    return sliders;
}

// Works as Named does, by id: the result refers into elements, or to a shared null value when the
// id is missing.
const Json& Element(const Json& elements, int id)
{
    for (const Json& element : elements)
        if (element["id"] == id)
            return element;
    static const Json none;
    return none;
}

// Wraps the runner for these tests. RunScene puts the scene together and runs it; SeeAfter asks
// for tree, mesh and parameters and passes the output to SeenIn, which parses it; DescribeAfter
// asks for the attribute manager's elements instead. The helpers use EXPECT, so after a failed run
// they still return a value and the tests guard against empty ones.
class PatchInteractionTest : public RunnerFixture
{
  protected:
    // What a user sees after the run: the patch's parameters (when patch names one), the
    // object tree and the meshes as OBJ.
    struct Seen
    {
        // Null when no parameters were asked for, or when the output did not hold exactly one such
        // line.
        Json params;
        Json tree;
        std::string obj;
        std::string err;
    };

    // The runner on a scene of these top-level objects (array members) and actions, with
    // args after the scene.
    RunnerOutput RunScene(const std::string& objects, const std::string& actions,
                          std::vector<std::string> args = {})
    {
        // The two texts differ in form: objects comes without its brackets, actions with them.
        const std::string scene =
            R"({"objects": [)" + objects + R"(], "actions": )" + actions + "}";
        // The scene's path has to come before the options, so it is inserted at the front of the
        // copied arguments.
        args.insert(args.begin(), WriteScene(scene).string());
        return Run(args);
    }

    Seen SeeAfter(const std::string& objects, const std::string& actions,
                  const std::string& patch = "Patch")
    {
        // Calls within one test write to the same path. That is fine because the text is read into
        // Seen before the next run replaces the file, so two results can be compared.
        const std::filesystem::path obj = dir_ / "seen.obj";
        std::vector<std::string> args = {"--tree", "--obj", obj.string()};
        // An empty name leaves out --params, for scenes where no object is called Patch or where
        // the parameters do not matter.
        if (!patch.empty())
            args.insert(args.end(), {"--params", patch});
        const RunnerOutput run = RunScene(objects, actions, args);
        EXPECT_EQ(run.status, 0) << actions << "\n" << run.err;
        return SeenIn(run, obj);
    }

    // What a run printed and wrote into obj; every mesh it wrote is sound.
    static Seen SeenIn(const RunnerOutput& run, const std::filesystem::path& obj)
    {
        Seen seen;
        const std::vector<Json> params = JsonLines(run.out);
        const std::vector<Json> trees = JsonArrayLines(run.out);
        // A count other than one leaves null here, which the is_array and is_object checks in the
        // tests then catch.
        seen.params = params.size() == 1 ? params[0] : Json();
        seen.tree = trees.size() == 1 ? trees[0] : Json();
        seen.obj = ReadWholeFile(obj);
        seen.err = run.err;
        // The temporary mesh lives until the end of this statement, long enough for the view into
        // it.
        EXPECT_EQ(MeshFaults(ReadObjMesh(seen.obj).View()), std::vector<std::string>());
        return seen;
    }

    Json DescribeAfter(const std::string& objects, const std::string& actions,
                       const std::string& name = "Patch")
    {
        const RunnerOutput run = RunScene(objects, actions, {"--describe", name});
        EXPECT_EQ(run.status, 0) << actions << "\n" << run.err;
        const std::vector<Json> lines = JsonArrayLines(run.out);
        // An empty array on failure lets loops over the elements run zero times, so a test that
        // relies on such a loop must check the size first.
        return lines.size() == 1 ? lines[0] : Json::array();
    }
};

// Creates a patch from various selections and checks its name, the order of its borders, their
// Instances, the untouched originals and the mesh. Fewer than three selected splines give an empty
// patch that keeps its default or given name.
TEST_F(PatchInteractionTest, APatchCreatedFromSelectedSplinesTakesThemAsItsBorders)
{
    struct Case
    {
        const char* label;
        const char* actions;
        const char* name;
        std::vector<std::string> borders;
        std::vector<Vector> corners; // points of the mesh
    };
    // The corners in loop order: South runs from the first to the second, and East, North and West
    // follow on.
    const std::vector<Vector> square = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    // The borders are sorted into a loop that starts with the first selected spline. South ends at
    // (100, 0, 0), where East starts, so East comes before North although it was selected later.
    // In the second case Empty is no spline and Tail is the fifth one, so neither becomes a
    // border. Fall, Base, Rise already follow one another: Fall ends at (300, 0, 0), where Base
    // starts.
    const Case cases[] = {
        {"four out of loop order",
         R"([{"select": ["South", "North", "East", "West"]}, {"create": "corvella"}])",
         "South>East>North>West",
         {"South", "East", "North", "West"},
         square},
        {"the first four splines of the selection",
         R"([{"select": ["South", "North", "Empty", "East", "West", "Tail"]},
             {"create": "corvella"}])",
         "South>East>North>West",
         {"South", "East", "North", "West"},
         square},
        {"three",
         R"([{"select": ["Fall", "Base", "Rise"]}, {"create": "corvella"}])",
         "Fall>Base>Rise",
         {"Fall", "Base", "Rise"},
         {{300, 0, 0}, {400, 0, 0}, {350, 0, 80}}},
        {"the borders name a patch the menu named",
         R"([{"select": ["South", "North", "East", "West"]},
             {"create": "corvella", "name": "Mine"}])",
         "South>East>North>West",
         {"South", "East", "North", "West"},
         square},
        {"two",
         R"([{"select": ["South", "East"]}, {"create": "corvella"}])",
         "Corvella Patch",
         {},
         {}},
        {"two, named",
         R"([{"select": ["South", "East"]}, {"create": "corvella", "name": "Mine"}])",
         "Mine",
         {},
         {}},
        {"none", R"([{"select": []}, {"create": "corvella"}])", "Corvella Patch", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Seen seen = SeeAfter(kLooseSplines, c.actions, "");
        ASSERT_TRUE(seen.tree.is_array());
        // Nine loose objects and the new patch: the Instances lie below the patch and add nothing
        // at the top level.
        ASSERT_EQ(seen.tree.size(), 10u);
        // This must stay a reference into seen.tree, because the loop further down recognizes the
        // patch by its address.
        const Json& patch = Named(seen.tree, c.name);
        EXPECT_EQ(patch["name"], c.name);
        EXPECT_EQ(patch["type"], 1018032);
        EXPECT_EQ(patch["active"], true);
        EXPECT_EQ(patch["tags"], Json::array({kPhongTagType}));
        EXPECT_EQ(Names(patch["children"]), c.borders);
        for (const Json& child : patch["children"])
        {
            EXPECT_EQ(child["type"], kInstanceType) << child["name"];
            // The name is looked up at the top level, so this compares the Instance with the
            // user's spline: both must have the same global matrix.
            EXPECT_EQ(child["mg"], Named(seen.tree, child["name"])["mg"]) << child["name"];
        }
        // The user's objects stay where they were, none of them active.
        for (const Json& op : seen.tree)
            if (&op != &patch)
            {
                EXPECT_EQ(op["active"], false) << op["name"];
                EXPECT_EQ(op["children"], Json::array()) << op["name"];
            }

        const ObjMesh mesh = ReadObjMesh(seen.obj);
        // An empty patch writes no object into the OBJ, so there are no corners to look for.
        if (c.borders.empty())
        {
            EXPECT_EQ(mesh.objects, std::vector<std::string>()) << "no borders build nothing";
            continue;
        }
        // The patch is the only object written; neither the splines nor the Instances add one.
        EXPECT_EQ(mesh.objects, std::vector<std::string>{c.name});
        EXPECT_FALSE(mesh.polygons.empty());
        for (const Vector& corner : c.corners)
            EXPECT_TRUE(HasPoint(mesh, corner)) << corner.x << " " << corner.y << " " << corner.z;
    }
}

TEST_F(PatchInteractionTest, SplinesUnderATurnedNullAreBordersWhereTheUserSeesThem)
{
    // The square's sides under a Null that turns them a quarter about y and moves them on x.
    const std::string objects = R"(
        {"type": "null", "name": "Rig",
         "matrix": {"off": [1000, 0, 0], "v1": [0, 0, -1], "v3": [1, 0, 0]}, "children": [
            {"type": "spline", "name": "South", "points": [[0, 0, 0], [100, 0, 0]]},
            {"type": "spline", "name": "North", "points": [[100, 0, 100], [0, 0, 100]]},
            {"type": "spline", "name": "East", "points": [[100, 0, 0], [100, 0, 100]]},
            {"type": "spline", "name": "West", "points": [[0, 0, 100], [0, 0, 0]]}]})";
    // North comes first because it was selected first. It ends at (0, 0, 100), where West starts,
    // and South and East follow, which gives the name checked below.
    const Seen seen = SeeAfter(
        objects, R"([{"select": ["North", "South", "West", "East"]}, {"create": "corvella"}])", "");
    ASSERT_TRUE(seen.tree.is_array());
    // The patch is put in front of Rig at the top level, not under it, which the indices 0 and 1
    // below rely on.
    ASSERT_EQ(Names(seen.tree), (std::vector<std::string>{"North>West>South>East", "Rig"}));
    const Json& patch = seen.tree[0];
    EXPECT_EQ(patch["mg"]["off"], Json::parse("[0.0, 0.0, 0.0]"));
    const Json& splines = seen.tree[1]["children"];
    // The patch stands at the origin, outside the turned Null, so an Instance's local matrix has
    // to carry the whole global matrix of its spline.
    for (const Json& instance : patch["children"])
        EXPECT_EQ(instance["ml"], Named(splines, instance["name"])["mg"]) << instance["name"];

    const ObjMesh mesh = ReadObjMesh(seen.obj);
    EXPECT_FALSE(mesh.polygons.empty());
    // A point goes to off + x * v1 + z * v3. The side's end (100, 0, 0) becomes (1000, 0, -100),
    // and (100, 0, 100) becomes (1100, 0, -100). Without the Null's matrix the mesh would lie
    // around the origin and miss these corners.
    for (const Vector& corner :
         {Vector(1000, 0, 0), Vector(1000, 0, -100), Vector(1100, 0, -100), Vector(1100, 0, 0)})
        EXPECT_TRUE(HasPoint(mesh, corner)) << corner.x << " " << corner.z;
}

TEST_F(PatchInteractionTest, ACreationUndoneTakesThePatchAndItsInstancesAway)
{
    // Two actions without the enclosing brackets, so that undo and redo can be added behind them.
    const char* create =
        R"({"select": ["South", "North", "East", "West"]}, {"create": "corvella"})";
    const Seen before = SeeAfter(kLooseSplines, "[]", "");
    const Seen created = SeeAfter(kLooseSplines, std::string("[") + create + "]", "");
    const Seen undone =
        SeeAfter(kLooseSplines, std::string("[") + create + R"(, {"undo": 1}])", "");
    const Seen redone =
        SeeAfter(kLooseSplines, std::string("[") + create + R"(, {"undo": 1}, {"redo": 1}])", "");
    // The active flags are left out of the comparison, since undo is not expected to bring the old
    // selection back.
    EXPECT_EQ(WithoutSelection(undone.tree), WithoutSelection(before.tree));
    EXPECT_EQ(undone.obj, before.obj);
    EXPECT_EQ(WithoutSelection(redone.tree), WithoutSelection(created.tree));
    EXPECT_EQ(redone.obj, created.obj);
    // Guards the checks above: if creating the patch changed no mesh, they would hold even with an
    // undo that does nothing.
    EXPECT_NE(created.obj, before.obj);
}

// Runs one button or set per case on a fresh pressed patch and compares all the state it could
// move, so a value that should have stayed put is checked as well as one that should change.
TEST_F(PatchInteractionTest, ButtonsAndSetsChangeThePatchAsTheUserAsks)
{
    struct Case
    {
        const char* actions;
        std::vector<std::string> children;
        std::vector<double> ranges; // 1160 to 1167
        std::vector<double> uv;     // 1070 to 1077
        std::vector<int> subdiv;    // 1000, 1001
        const char* eastCurve;      // where the curve of East is
    };
    // The values of the untouched patch, which the rows repeat wherever an action must leave them
    // alone.
    const std::vector<double> ranges = {0.0, 1.0, 0.05, 0.95, 0.1, 0.9, 0.12, 0.88};
    // Pairs of u and v for A, B, C and D. The seventh value is still 0.0 beside A.u 0.25: a scene
    // is taken as written, and the corners become rectangular only when a set triggers the
    // correction.
    const std::vector<double> uv = {0.25, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    // East's curve is expected at 1055 plus East's place among the children: 1056 at place 1, 1058
    // after the reverse moves it to 3, 1057 after the rotation moves it to 2. In the last row B.u
    // 0.1 is raised to 0.25; 1074 follows B.u and 1076 follows A.u, so all four u values end at
    // 0.25.
    const Case cases[] = {
        {"[]", {"South", "East", "North", "West"}, ranges, uv, {8, 5}, "1056"},
        // Borders 1 and 3 change places with their ranges and curves.
        {R"([{"press": "Patch", "id": 1200}])",
         {"South", "West", "North", "East"},
         {0.0, 1.0, 0.12, 0.88, 0.1, 0.9, 0.05, 0.95},
         uv,
         {8, 5},
         "1058"},
        // The last comes first, the data one border on, U and V change places.
        {R"([{"press": "Patch", "id": 1201}])",
         {"West", "South", "East", "North"},
         {0.12, 0.88, 0.0, 1.0, 0.05, 0.95, 0.1, 0.9},
         uv,
         {5, 8},
         "1057"},
        {R"([{"press": "Patch", "id": 1168}])",
         {"South", "East", "North", "West"},
         {0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0},
         uv,
         {8, 5},
         "1056"},
        // B.u below A.u is raised to it; the corners are kept rectangular in the same step.
        {R"([{"set": "Patch", "id": 1072, "value": 0.1}])",
         {"South", "East", "North", "West"},
         ranges,
         {0.25, 0.0, 0.25, 0.0, 0.25, 1.0, 0.25, 1.0},
         {8, 5},
         "1056"},
    };
    // What the three borders without a curve of their own are expected to read; bent is the curve
    // PressedPatch gives to East.
    const Json flat = Json::parse(R"({"knots": [[0.0, 50.0], [100.0, 50.0]]})");
    const Json bent = Json::parse(R"({"knots": [[0.0, 20.0], [100.0, 80.0]]})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.actions);
        const Seen seen = SeeAfter(PressedPatch(), c.actions);
        ASSERT_TRUE(seen.tree.is_array());
        EXPECT_EQ(Names(seen.tree[0]["children"]), c.children);
        std::vector<double> seenRanges;
        std::vector<double> seenUv;
        for (int id = 1160; id <= 1167; ++id)
            seenRanges.push_back(seen.params[std::to_string(id)]);
        for (int id = 1070; id <= 1077; ++id)
            seenUv.push_back(seen.params[std::to_string(id)]);
        EXPECT_EQ(seenRanges, c.ranges);
        EXPECT_EQ(seenUv, c.uv);
        EXPECT_EQ(seen.params["1000"], c.subdiv[0]);
        EXPECT_EQ(seen.params["1001"], c.subdiv[1]);
        // One of the operands has to be a std::string, or the comparison would be between pointers
        // and not between texts.
        for (const char* curve : {"1055", "1056", "1057", "1058"})
            EXPECT_EQ(seen.params[curve], curve == std::string(c.eastCurve) ? bent : flat) << curve;
        // 8 x 5 subdivisions give 40 polygons, and so do 5 x 8 after the rotation.
        EXPECT_EQ(seen.tree[0]["cache"]["polygons"], 40);
    }
}

// Compares a run that undoes or redoes steps with a second run that took only the steps still in
// force. The expected state thus comes from the same code on a fresh scene, not from written-down
// values.
TEST_F(PatchInteractionTest, EachUndoStepBringsBackTheContainerTheChildrenAndTheMesh)
{
    const char* reverse = R"({"press": "Patch", "id": 1200})";
    const char* rotate = R"({"press": "Patch", "id": 1201})";
    const char* set = R"({"set": "Patch", "id": 1072, "value": 0.1})";
    // Joins actions into a JSON array. The text starts as one bracket, so a size above 1 means
    // that an action is already there and a comma is needed.
    const auto list = [](std::vector<std::string> actions)
    {
        std::string text = "[";
        for (const std::string& action : actions)
            text += (text.size() > 1 ? ", " : "") + action;
        return text + "]";
    };
    struct Case
    {
        const char* label;
        std::string actions;
        // The actions whose result the case must match; "[]" stands for the scene as loaded.
        std::string sameAs;
    };
    // Undo takes the latest step first, so after reverse and rotate one undo leaves the reverse.
    // Two undos and one redo lead to the same state, because redo starts with the oldest undone
    // step.
    const Case cases[] = {
        {"a reverse undone", list({reverse, R"({"undo": 1})"}), "[]"},
        {"a rotation undone", list({rotate, R"({"undo": 1})"}), "[]"},
        {"a range reset undone", list({R"({"press": "Patch", "id": 1168})", R"({"undo": 1})"}),
         "[]"},
        {"the last of two undone", list({reverse, rotate, R"({"undo": 1})"}), list({reverse})},
        {"both undone", list({reverse, rotate, R"({"undo": 2})"}), "[]"},
        {"one of two redone", list({reverse, rotate, R"({"undo": 2})", R"({"redo": 1})"}),
         list({reverse})},
        {"both redone", list({reverse, rotate, R"({"undo": 2})", R"({"redo": 2})"}),
         list({reverse, rotate})},
        {"a set with its corrections undone", list({set, R"({"undo": 1})"}), "[]"},
        {"a set redone with its corrections", list({set, R"({"undo": 1})", R"({"redo": 1})"}),
         list({set})},
        {"a rotation after a set undone", list({set, rotate, R"({"undo": 1})"}), list({set})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Seen seen = SeeAfter(PressedPatch(), c.actions);
        const Seen expected = SeeAfter(PressedPatch(), c.sameAs);
        // Two failed runs would both give null parameters and compare equal, so this makes sure
        // that there is something to compare.
        ASSERT_TRUE(expected.params.is_object());
        EXPECT_EQ(seen.params, expected.params);
        // The children's order is part of the tree, so this shows that the borders moved back
        // along with the parameters.
        EXPECT_EQ(WithoutSelection(seen.tree), WithoutSelection(expected.tree));
        EXPECT_EQ(seen.obj, expected.obj) << "the mesh is built again";
        // The runner reports missing undo steps on the error output while its status stays 0, so
        // the text has to be checked.
        EXPECT_EQ(seen.err, "") << "every step was there";
    }
    // Each step changed the mesh it is undone from.
    const std::string steps[] = {list({reverse}), list({rotate}), list({set}),
                                 list({reverse, rotate})};
    // Without these differences an undo that did nothing could pass the mesh comparison above.
    for (const std::string& actions : steps)
        EXPECT_NE(SeeAfter(PressedPatch(), actions).obj, SeeAfter(PressedPatch(), "[]").obj)
            << actions;
}

// Saves a worked-on patch, reloads it and saves again, then starts a new run from the saved file.
// The files must match byte for byte, and parameters, tree and mesh must match those of a run that
// was not saved at all.
TEST_F(PatchInteractionTest, ABuiltAndPressedPatchIsSavedAndReadBackByteForByte)
{
    struct Case
    {
        const char* label;
        std::string objects;
        // Written without brackets, because the saves and the reload are added to the same array.
        std::string actions; // before the saves
        const char* patch;
    };
    const Case cases[] = {
        {"reversed and set", PressedPatch(),
         R"({"press": "Patch", "id": 1200}, {"set": "Patch", "id": 1072, "value": 0.1})", "Patch"},
        // Its Instances share their splines' names and link to them by ref.
        {"created from the menu and rotated", kLooseSplines,
         R"({"select": ["South", "North", "East", "West"]}, {"create": "corvella"},
            {"press": "South>East>North>West", "id": 1201})",
         "South>East>North>West"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The first file is written before the reload and the second after it, both by actions;
        // the last comes from the --save option. A value lost or changed by reading would make the
        // later files differ.
        const std::string first = (dir_ / "first.json").string();
        const std::string second = (dir_ / "second.json").string();
        const std::string last = (dir_ / "last.json").string();
        const std::filesystem::path obj = dir_ / "saved.obj";
        const RunnerOutput run =
            RunScene(c.objects,
                     "[" + c.actions + R"(, {"save": ")" + first +
                         R"("}, {"reload": true}, {"save": ")" + second + R"("}])",
                     {"--save", last, "--tree", "--obj", obj.string(), "--params", c.patch});
        ASSERT_EQ(run.status, 0) << run.err;
        // This has to come before the second run, which writes its mesh to the same path.
        const Seen reloaded = SeenIn(run, obj);
        const std::string saved = ReadWholeFile(first);
        // Empty files would make the comparisons below hold without proving anything.
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ReadWholeFile(second), saved);
        EXPECT_EQ(ReadWholeFile(last), saved);

        // The saved document as the scene: the same patch, mesh and bytes again.
        const std::string again = (dir_ / "again.json").string();
        // No actions are given this time: whatever the buttons and sets did has to come from the
        // file.
        const RunnerOutput reread =
            Run({first, "--save", again, "--tree", "--obj", obj.string(), "--params", c.patch});
        ASSERT_EQ(reread.status, 0) << reread.err;
        EXPECT_EQ(ReadWholeFile(again), saved);
        const Seen read = SeenIn(reread, obj);
        // The reference run does the same actions without saving or reloading, and its mesh goes
        // to a file of its own.
        const Seen unsaved = SeeAfter(c.objects, "[" + c.actions + "]", c.patch);
        for (const Seen* seen : {&reloaded, &read})
        {
            EXPECT_EQ(seen->params, unsaved.params);
            // The active flags are compared here too, unlike in the undo tests, so the selection
            // has to survive saving.
            EXPECT_EQ(seen->tree, unsaved.tree);
            EXPECT_EQ(seen->obj, unsaved.obj);
        }
    }
}

TEST_F(PatchInteractionTest, TheRangeSlidersAreNamedAfterTheCornersTheirValuesLieAt)
{
    using SliderList = std::vector<std::pair<int, std::string>>;
    // Border k has its start at 1160 + 2k and its end at 1161 + 2k. Since the borders run head to
    // tail, the end of one and the start of the next carry the same letter.
    const SliderList loop = {{1160, "A"}, {1161, "B"}, {1162, "B"}, {1163, "C"},
                             {1164, "C"}, {1165, "D"}, {1166, "D"}, {1167, "A"}};
    // With three borders the loop closes at 1165 and the fourth pair must not be shown.
    const std::string triangle = R"({"type": "corvella", "name": "Patch", "children": [
        {"type": "spline", "name": "Base", "points": [[300, 0, 0], [400, 0, 0]]},
        {"type": "spline", "name": "Rise", "points": [[400, 0, 0], [350, 0, 80]]},
        {"type": "spline", "name": "Fall", "points": [[350, 0, 80], [300, 0, 0]]}]})";
    struct Case
    {
        const char* label;
        std::string objects;
        const char* actions;
        SliderList sliders;
        const char* name = "Patch";
    };
    // After the reverse the order is South, West, North, East. The corner (100, 0, 0), shared by
    // South and East, is now A and (0, 0, 0) is B. South still runs from (0, 0, 0) to (100, 0, 0),
    // so its start is named B and its end A. West then runs from C to B, North from D to C and
    // East from A to D.
    const Case cases[] = {
        {"four borders", ReachingPatch(""), "[]", loop},
        // Reversed, every border runs from its end toward its start.
        {"reversed",
         ReachingPatch(""),
         R"([{"press": "Patch", "id": 1200}])",
         {{1160, "B"},
          {1161, "A"},
          {1162, "C"},
          {1163, "B"},
          {1164, "D"},
          {1165, "C"},
          {1166, "A"},
          {1167, "D"}}},
        {"the reverse undone", ReachingPatch(""),
         R"([{"press": "Patch", "id": 1200}, {"undo": 1}])", loop},
        {"three borders",
         triangle,
         "[]",
         {{1160, "A"}, {1161, "B"}, {1162, "B"}, {1163, "C"}, {1164, "C"}, {1165, "A"}}},
        {"created from the menu", kLooseSplines,
         R"([{"select": ["South", "North", "East", "West"]},
             {"create": "corvella"}])",
         loop, "South>East>North>West"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Json elements = DescribeAfter(c.objects, c.actions, c.name);
        // Compares the whole list, so an extra slider or a changed order fails as well as a wrong
        // name.
        EXPECT_EQ(Sliders(elements), c.sliders);
        for (const auto& [id, name] : c.sliders)
        {
            const Json& slider = Element(elements, id);
            // The reaching patch, the triangle and the menu's patch share these settings; only the
            // names depend on the borders.
            EXPECT_EQ(slider["enabled"], true) << id;
            EXPECT_EQ(slider["min"], 0.0) << id;
            EXPECT_EQ(slider["max"], 1.0) << id;
            EXPECT_EQ(slider["step"], 0.01) << id;
            EXPECT_EQ(slider["unit"], 1718641524) << id;
        }
    }
}

TEST_F(PatchInteractionTest, APatchWithoutABuildShowsNoSlidersAndOnlyItsUpdateEnabled)
{
    struct Case
    {
        const char* objects;
        const char* actions;
    };
    // The same two splines serve both cases: as children in the scene, and as a selection too
    // small to become borders.
    const char* twoSplines = R"(
        {"type": "spline", "name": "South", "points": [[0, 0, 0], [100, 0, 0]]},
        {"type": "spline", "name": "East", "points": [[100, 0, 0], [100, 0, 100]]})";
    // Needs to outlive the cases, which keep a pointer to its text.
    const std::string twoBorders =
        std::string(R"({"type": "corvella", "name": "Patch", "children": [)") + twoSplines + "]}";
    const Case cases[] = {
        {twoBorders.c_str(), "[]"},
        {twoSplines, R"([{"select": ["South", "East"]}, {"create": "corvella", "name": "Patch"}])"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.actions);
        const Json elements = DescribeAfter(c.objects, c.actions);
        // An empty list would pass the loop below without checking an element, and DescribeAfter
        // returns one on failure.
        ASSERT_GT(elements.size(), 50u);
        EXPECT_EQ(Sliders(elements), (std::vector<std::pair<int, std::string>>{}));
        // The comparison works both ways: 1003 has to be enabled and everything else disabled.
        for (const Json& element : elements)
            EXPECT_EQ(element["enabled"], element["id"] == 1003) << element["id"];
    }
}

// Drops various objects on 1018 and checks the link, the correction that follows, the elements it
// enables and the undo. B.u starts at 0.2 below A.u 0.5, so 1072 tells whether the correction ran.
TEST_F(PatchInteractionTest, OnlyGuidesTheBuildCanUseAreDroppedOntoTheGuideLink)
{
    // The plain scene keeps B.u below A.u as written; the host's message after an accepted
    // drop corrects it.
    const std::string objects = ReachingPatch(R"("1070": 0.5, "1072": 0.2)") + R"(,
        {"type": "null", "name": "Empty"},
        {"type": "null", "name": "Holder of a polygon", "children": [
            {"type": "polygon", "name": "Inner", "points": [[0, 9, 0], [1, 9, 0], [1, 9, 1]],
             "polygons": [[0, 1, 2]]}]},
        {"type": "polygon", "name": "Floor", "points": [[0, -9, 0], [1, -9, 0], [1, -9, 1]],
         "polygons": [[0, 1, 2]]},
        {"type": "spline", "name": "Rail", "points": [[0, 30, 0], [100, 30, 100]]},
        {"type": "null", "name": "Holder of a spline", "children": [
            {"type": "spline", "name": "Held", "points": [[0, 30, 0], [100, 30, 100]]}]})";
    struct Case
    {
        const char* dragged;
        bool accepted;
        bool strength, radius, oneSided, normalMode; // 1020 to 1023 enabled
    };
    // A Null is judged by what it holds: with a spline below it is accepted, with a polygon object
    // or nothing it is refused. The polygon guide enables 1022 but not 1021, and the spline guides
    // the other way round. After a refusal none of the four is enabled.
    const Case cases[] = {
        {"Empty", false, false, false, false, false},
        {"Holder of a polygon", false, false, false, false, false},
        {"Floor", true, true, false, true, true},
        {"Rail", true, true, true, false, true},
        {"Holder of a spline", true, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dragged);
        const std::string drop =
            std::string(R"({"drop": "Patch", "id": 1018, "object": ")") + c.dragged + R"("})";
        const RunnerOutput run =
            RunScene(objects, "[" + drop + "]", {"--params", "Patch", "--describe", "Patch"});
        ASSERT_EQ(run.status, 0) << run.err;
        // A refusal leaves the status at 0, so it is recognized by its message, which must be
        // there exactly when the drop is not accepted.
        EXPECT_EQ(run.err.find("refused") != std::string::npos, !c.accepted) << run.err;
        const std::vector<Json> params = JsonLines(run.out);
        const std::vector<Json> elements = JsonArrayLines(run.out);
        ASSERT_EQ(params.size(), 1u);
        ASSERT_EQ(elements.size(), 1u);
        const Json link = Json::parse(std::string(R"({"link": ")") + c.dragged + R"("})");
        // A parameter that was not set is missing from the output, and value() then gives null,
        // which is what a refused drop must leave.
        EXPECT_EQ(params[0].value("1018", Json()), c.accepted ? link : Json());
        // An accepted drop raises B.u to A.u's 0.5; a refused one sends no correction and leaves
        // 0.2.
        EXPECT_EQ(params[0]["1072"], c.accepted ? 0.5 : 0.2);
        EXPECT_EQ(Element(elements[0], 1020)["enabled"], c.strength);
        EXPECT_EQ(Element(elements[0], 1021)["enabled"], c.radius);
        EXPECT_EQ(Element(elements[0], 1022)["enabled"], c.oneSided);
        EXPECT_EQ(Element(elements[0], 1023)["enabled"], c.normalMode);

        // An accepted drop is one undo step with its correction; a refused one is none.
        const RunnerOutput undone =
            RunScene(objects, "[" + drop + R"(, {"undo": 1}])", {"--params", "Patch"});
        ASSERT_EQ(undone.status, 0) << undone.err;
        // The refused drop has left nothing to undo, so the runner says that it found 0 of the 1
        // step asked for.
        EXPECT_EQ(undone.err.find("only 0 of 1 steps to undo") != std::string::npos, !c.accepted)
            << undone.err;
        const std::vector<Json> after = JsonLines(undone.out);
        ASSERT_EQ(after.size(), 1u);
        // Both kinds of drop end in the same state: no link, and B.u as the scene wrote it. For an
        // accepted drop this means that a single undo took back the link and the correction
        // together.
        EXPECT_FALSE(after[0].contains("1018"));
        EXPECT_EQ(after[0]["1072"], 0.2);
    }
}

} // namespace
