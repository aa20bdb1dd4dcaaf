// The split example as a user runs it: the button cuts the roof in two halves that meet along
// the new spline, and one undo takes the whole split back.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Json = nlohmann::json;

// Points closer than this coincide: the corner search finds the halves' corners to about
// 1e-4.
constexpr double kMeetTolerance = 1e-3;

// The names keep the order of the array, so comparing them with a list also checks the order of
// the objects or children.
std::vector<std::string> Names(const Json& objects)
{
    std::vector<std::string> names;
    for (const Json& op : objects)
        names.push_back(op["name"]);
    return names;
}

class SplitExampleTest : public RunnerFixture
{
  protected:
    // What one run of the example left behind. The tree, the parameters and the mesh come from the
    // same run, so a test can hold them against each other, such as the cached point counts
    // against the OBJ's points.
    struct Seen
    {
        Json tree;   // the top-level objects
        Json params; // the --params lines, in order
        ObjMesh obj;
    };

    // The example with its actions followed by more, run with the tree, the parameters of the
    // two halves and the OBJ.
    Seen RunExample(const Json& moreActions = Json::array(),
                    const Json& actionsBefore = Json::array())
    {
        // The scene is read from the source folder's examples, so the tests follow the example
        // that users open.
        Json scene = Json::parse(ReadWholeFile(std::filesystem::path(CORVELLA_SOURCE_DIR) /
                                               "examples/split_patch.json"));
        // The order matters: actionsBefore can change a setting that the example's own actions
        // then use, while moreActions, such as an undo, work on their result.
        Json actions = actionsBefore;
        for (const Json& action : scene["actions"])
            actions.push_back(action);
        for (const Json& action : moreActions)
            actions.push_back(action);
        scene["actions"] = actions;
        const std::filesystem::path obj = dir_ / "split.obj";
        const RunnerOutput run = Run({WriteScene(scene.dump()).string(), "--tree", "--obj",
                                      obj.string(), "--params", "Roof"});
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns Seen.
        EXPECT_EQ(run.status, 0) << run.err;
        Seen seen;
        const std::vector<Json> trees = JsonArrayLines(run.out);
        // With no array line or several, the tree is left empty. The tests' ASSERT on the names
        // then stops them before they index into it.
        seen.tree = trees.size() == 1 ? trees[0] : Json::array();
        seen.params = JsonLines(run.out);
        seen.obj = ReadObjMesh(ReadWholeFile(obj));
        // The mesh is checked in each run of the example, so the single tests need not ask for its
        // faults again.
        EXPECT_EQ(MeshFaults(seen.obj.View()), std::vector<std::string>());
        return seen;
    }
};

bool Near(const Vector& a, const Vector& b)
{
    // The tolerance holds for each axis on its own and excludes the limit itself: an offset of
    // 0.0009 on all three axes is near, one of 0.001 on a single axis is not.
    return std::abs(a.x - b.x) < kMeetTolerance && std::abs(a.y - b.y) < kMeetTolerance &&
           std::abs(a.z - b.z) < kMeetTolerance;
}

Vector ToVector(const Json& p)
{
    return Vector(p[0].get<double>(), p[1].get<double>(), p[2].get<double>());
}

// The distance of p from the polyline through points: a Bezier spline without tangents.
double DistanceToPolyline(const Vector& p, const Json& points)
{
    // With fewer than two points the loop does not run and the distance stays infinite, so a
    // comparison with a tolerance fails.
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const Vector a = ToVector(points[i]);
        const Vector ab = ToVector(points[i + 1]) - a;
        const Vector ap = p - a;
        // The share of the segment at which p's foot lies, held to the segment's ends. With ab =
        // (10, 0, 0) and ap = (12, 3, 0) it is 120 / 100 = 1.2, cut to 1, so off is (2, 3, 0) and
        // the distance about 3.61. Neighbouring points must differ, since the squared length is
        // the divisor.
        const double t = std::clamp((ab.x * ap.x + ab.y * ap.y + ab.z * ap.z) /
                                        (ab.x * ab.x + ab.y * ab.y + ab.z * ab.z),
                                    0.0, 1.0);
        const Vector off = ap - ab * t;
        best = std::min(best, std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z));
    }
    return best;
}

} // namespace

TEST_F(SplitExampleTest, TheHalvesMeetAlongTheSplitSpline)
{
    const Seen seen = RunExample();
    ASSERT_EQ(Names(seen.tree), (std::vector<std::string>{"Roof_s", "Roof", "Roof.1"}));
    const Json& spline = seen.tree[0];
    EXPECT_EQ(spline["closed"], false);
    EXPECT_EQ(spline["interpolation"], "bezier");
    ASSERT_EQ(spline["points"].size(), 9u) << "a column of the 8 x 8 grid";
    // The new spline takes the place of one gable in each half: of Gable east in the first, of
    // Gable west in the copy. The other three links keep their places.
    EXPECT_EQ(Names(seen.tree[1]["children"]),
              (std::vector<std::string>{"Eaves", "Roof_s", "Ridge", "Gable west"}));
    EXPECT_EQ(Names(seen.tree[2]["children"]),
              (std::vector<std::string>{"Eaves", "Gable east", "Ridge", "Roof_s"}));
    ASSERT_EQ(seen.params.size(), 1u);
    EXPECT_EQ(seen.params[0]["1000"], 3);

    ASSERT_EQ(seen.obj.objects, (std::vector<std::string>{"Roof", "Roof.1"}));
    const size_t own = seen.tree[1]["cache"]["points"];
    const size_t copy = seen.tree[2]["cache"]["points"];
    // The 9 columns of points are cut at one that both halves keep: 4 + 6 = 10 columns of 9
    // points, one column more than the whole roof's 81 points.
    EXPECT_EQ(own, 4u * 9u);
    EXPECT_EQ(copy, 6u * 9u);
    ASSERT_EQ(seen.obj.points.size(), own + copy);
    // The OBJ lists the points object by object, Roof first. The ASSERT on the sum above keeps
    // both ranges within the list.
    const std::vector<Vector> roof(seen.obj.points.begin(), seen.obj.points.begin() + own);
    const std::vector<Vector> roofCopy(seen.obj.points.begin() + own, seen.obj.points.end());

    // The halves share one row of 9 points, every one on the split spline, from its first
    // point to its last.
    std::vector<Vector> shared;
    // Each point of one half is held against each of the other, so a point that met two of the
    // copy's would be counted twice and break the count of 9.
    for (const Vector& p : roof)
        for (const Vector& q : roofCopy)
            if (Near(p, q))
                shared.push_back(p);
    EXPECT_EQ(shared.size(), 9u);
    for (const Vector& p : shared)
        EXPECT_LT(DistanceToPolyline(p, spline["points"]), kMeetTolerance);
    // Lying on the spline is not enough, as the shared points could cover only a part of it. Both
    // ends must be among them too.
    for (const Json& end : {spline["points"].front(), spline["points"].back()})
    {
        const Vector p = ToVector(end);
        EXPECT_TRUE(
            std::any_of(shared.begin(), shared.end(), [&](const Vector& q) { return Near(p, q); }))
            << end;
    }
}

TEST_F(SplitExampleTest, OneUndoBringsBackTheWholeRoof)
{
    const Seen seen = RunExample(Json::parse(R"([{"undo": 1}])"));
    // A single undo step has to take back the new spline, the copy and the changed link together,
    // which leaves the four links in their first order.
    ASSERT_EQ(Names(seen.tree), (std::vector<std::string>{"Roof"}));
    EXPECT_EQ(Names(seen.tree[0]["children"]),
              (std::vector<std::string>{"Eaves", "Gable east", "Ridge", "Gable west"}));
    EXPECT_EQ(seen.tree[0]["cache"]["points"], 81);
    EXPECT_EQ(seen.obj.objects, (std::vector<std::string>{"Roof"}));
}

TEST_F(SplitExampleTest, SplitDirection2CutsAlongARow)
{
    // The direction is set before the example's own actions, so that the split already uses it.
    const Seen seen =
        RunExample(Json::array(), Json::parse(R"([{"set": "Roof", "id": 1211, "value": 2}])"));
    ASSERT_EQ(Names(seen.tree), (std::vector<std::string>{"Roof_s", "Roof", "Roof.1"}));
    // In this direction the new spline replaces the Ridge, not a gable.
    EXPECT_EQ(Names(seen.tree[1]["children"]),
              (std::vector<std::string>{"Eaves", "Gable east", "Roof_s", "Gable west"}));
    ASSERT_EQ(seen.params.size(), 1u);
    EXPECT_EQ(seen.params[0]["1211"], 2) << "the description admits direction 2";
    // The count under 1000 is still 8 and the one under 1001 is now 3, the reverse of the cut
    // along a column, where 1000 went to 3.
    EXPECT_EQ(seen.params[0]["1000"], 8);
    EXPECT_EQ(seen.params[0]["1001"], 3);
}
