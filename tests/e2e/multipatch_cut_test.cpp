// MultiPatch cut groups in the runner: a cut spline dropped onto a group, the group's
// parameters set, the spline's points moved, undone and reloaded, each build's mesh sound.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <string>
#include <vector>

namespace
{

// A flat sheet of 10 x 10 cells from (0, 0) to (100, 100), a closed square Cut over its middle,
// a closed cubic Round through the same points and an open spline; UVWs carried, holes not
// filled, so that what a cut removes stays open.
constexpr const char* kScene = R"({"objects": [
    {"type": "multipatch", "name": "Sheet", "params": {"1010": true, "1011": false, "1085": false},
     "children": [{"type": "corvella", "name": "Plate", "params": {"1000": 10, "1001": 10},
       "children": [
         {"type": "spline", "name": "South", "points": [[0, 0, 0], [100, 0, 0]]},
         {"type": "spline", "name": "East", "points": [[100, 0, 0], [100, 100, 0]]},
         {"type": "spline", "name": "North", "points": [[100, 100, 0], [0, 100, 0]]},
         {"type": "spline", "name": "West", "points": [[0, 100, 0], [0, 0, 0]]}]}]},
    {"type": "spline", "name": "Cut", "closed": true,
     "points": [[25, 25, 10], [75, 25, 10], [75, 75, 10], [25, 75, 10]]},
    {"type": "spline", "name": "Round", "closed": true, "interpolation": "cubic",
     "points": [[25, 25, 10], [75, 25, 10], [75, 75, 10], [25, 75, 10]]},
    {"type": "spline", "name": "Open", "points": [[25, 25, 10], [75, 25, 10], [75, 75, 10]]}],
  "actions": [)";

class MultiPatchCutRunTest : public RunnerFixture
{
  protected:
    // The number of polygons of the sheet's mesh after the actions (the OBJ file holds the
    // plate's 100 after it), each mesh sound; out receives what the runner printed.
    size_t Sheet(const std::string& actions, std::string* out = nullptr)
    {
        const std::string obj = (dir_ / "sheet.obj").string();
        const RunnerOutput run = RunSceneActions(kScene, actions, {"--obj", obj});
        EXPECT_EQ(run.status, 0) << run.err;
        if (out)
            *out = run.out;
        const ObjMesh mesh = ReadObjMesh(ReadWholeFile(obj));
        EXPECT_EQ(mesh.objects, (std::vector<std::string>{"Sheet", "Plate"}));
        EXPECT_EQ(MeshFaults(mesh.View()), std::vector<std::string>()) << actions;
        return mesh.polygons.size() < 100 ? 0 : mesh.polygons.size() - 100;
    }
};

// Group 1 deletes what the square encloses.
constexpr const char* kDeleteInside = R"({"drop": "Sheet", "id": 1080, "object": "Cut"},
     {"set": "Sheet", "id": 1083, "value": 2}, {"set": "Sheet", "id": 1084, "value": true})";

} // namespace

TEST_F(MultiPatchCutRunTest, EditsOfTheCutSplineRebuildTheCutAndUndoAndReloadKeepIt)
{
    const size_t whole = Sheet("");
    ASSERT_EQ(whole, 100u);
    const size_t cut = Sheet(kDeleteInside);
    EXPECT_LT(cut, whole);
    EXPECT_GT(cut, 0u);

    // Moving a corner of the spline out widens the hole.
    const std::string moved =
        std::string(kDeleteInside) + R"(, {"move": "Cut", "point": 2, "to": [95, 95, 10]})";
    EXPECT_LT(Sheet(moved), cut);
    EXPECT_EQ(Sheet(moved + R"(, {"undo": 1})"), cut);
    EXPECT_EQ(Sheet(moved + R"(, {"undo": 1}, {"reload": true})"), cut);
}

TEST_F(MultiPatchCutRunTest, AGroupWithNothingToDoLetsTheLaterGroupsRun)
{
    // Group 1 holds the open spline (a drop would refuse it), group 2 deletes inside Cut.
    const std::string actions = R"({"set": "Sheet", "id": 1080, "value": {"link": "Open"}},
        {"set": "Sheet", "id": 1084, "value": true},
        {"drop": "Sheet", "id": 1100, "object": "Cut"},
        {"set": "Sheet", "id": 1103, "value": 2}, {"set": "Sheet", "id": 1104, "value": true})";
    EXPECT_LT(Sheet(actions), 100u);
}

TEST_F(MultiPatchCutRunTest, ASampleCountBeyondInt32RaisesOutOfMemoryAndLeavesTheMesh)
{
    // An interpolated outline asks for 2^31 - 1 samples: its array cannot be had.
    std::string out;
    const size_t polygons = Sheet(R"({"drop": "Sheet", "id": 1080, "object": "Round"},
        {"set": "Sheet", "id": 1081, "value": {"int": 2147483647}},
        {"set": "Sheet", "id": 1083, "value": 2}, {"set": "Sheet", "id": 1084, "value": true})",
                                  &out);
    EXPECT_EQ(polygons, 100u);
    EXPECT_NE(out.find("[error] out of memory"), std::string::npos) << out;
}
