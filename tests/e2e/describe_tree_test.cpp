// What the runner prints of the document after the run: an object's attribute manager view
// (--describe) and the object tree (--tree).
#include "runner_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace
{

// The exit status when an option names an object that the scene does not have.
constexpr int kExitBadInput = 2;

// Rig and Patch are both moved, so that local and global positions differ. Floor's selections are
// out of order and edge 7 is given twice, to show how they are put in order. Edges count four to a
// polygon, so 7 is the last one of the second polygon, although that is a triangle.
constexpr const char* kScene = R"({"objects": [
    {"type": "null", "name": "Rig", "position": [10, 0, 0], "children": [
      {"type": "corvella", "name": "Patch", "position": [0, 5, 0], "children": [
        {"type": "spline", "name": "S0", "points": [[0, 0, 0], [100, 0, 0]]},
        {"type": "spline", "name": "S1", "points": [[100, 0, 0], [100, 0, 100]]},
        {"type": "spline", "name": "S2", "points": [[100, 0, 100], [0, 0, 100]]},
        {"type": "spline", "name": "S3", "points": [[0, 0, 100], [0, 0, 0]],
         "interpolation": "akima", "closed": true}]}]},
    {"type": "polygon", "name": "Floor", "enabled": false,
     "points": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]], "polygons": [[0, 1, 2, 3], [0, 1, 2]],
     "point_selection": [3, 0], "edge_selection": [7, 0, 7], "polygon_selection": [1],
     "tags": [{"type": "phong", "angle": 30}]}],
  "active": ["Floor", "S1"]})";

using DescribeTreeTest = RunnerFixture;

TEST_F(DescribeTreeTest, DescribeListsTheAttributeManagersElementsGroupByGroup)
{
    // Each --describe prints one array line, in the order of the options, so Patch is lines[0] and
    // Floor lines[1].
    const RunnerOutput run =
        Run({WriteScene(kScene).string(), "--describe", "Patch", "--describe", "Floor"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = JsonArrayLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[1], nlohmann::json::array()) << "a polygon object has no description";

    const nlohmann::json& elements = lines[0];
    ASSERT_FALSE(elements.empty());
    // Each element comes after its group, and a group's members follow it before the next
    // group at its level.
    std::set<int> seen;
    // Being in seen only proves that a group came earlier; this stack also proves that it has not
    // been left yet. Suppose group 900 is followed by a member, then by an element of group 0:
    // that element empties the stack, and a further member of 900 would fail even though 900 has
    // been seen.
    std::vector<int> open; // the groups enclosing the current element, outermost first
    for (const nlohmann::json& element : elements)
    {
        const int id = element["id"];
        const int group = element["group"];
        EXPECT_TRUE(group == 0 || seen.count(group)) << id << " comes after its group " << group;
        // Leaves the groups that ended before this element. Group 0 is the top level and is never
        // on the stack, so an element there closes every open group.
        while (!open.empty() && open.back() != group)
            open.pop_back();
        EXPECT_TRUE(group == 0 || (!open.empty() && open.back() == group))
            << id << " follows the members of its group " << group;
        // Pushed only after the checks above, so that a group is first tested as a member of its
        // own parent.
        if (element["type"] == "group")
            open.push_back(id);
        seen.insert(id);
        for (const char* key : {"name", "hidden", "enabled"})
            EXPECT_TRUE(element.contains(key)) << id << " " << key;
        EXPECT_TRUE(element["hidden"].is_boolean());
        EXPECT_TRUE(element["enabled"].is_boolean());
    }
    // Returns a copy, or a null value for an id that is not listed. Reading a field of that null
    // gives another null, so a comparison with an expected value fails as a normal check and the
    // test goes on.
    const auto find = [&elements](int id)
    {
        for (const nlohmann::json& element : elements)
            if (element["id"] == id)
                return element;
        return nlohmann::json();
    };
    EXPECT_EQ(find(900)["type"], "group");
    // Compares the whole element, so a field that is added, lost or renamed fails here too.
    EXPECT_EQ(find(1000), nlohmann::json::parse(R"({"id": 1000, "type": "int32",
        "name": "Subdivisions U", "group": 900, "hidden": false, "enabled": true,
        "min": 1.0, "max": 1000.0, "step": 1.0})"));
    EXPECT_EQ(find(1018)["type"], "link");
    EXPECT_EQ(find(1055)["type"], "spline");
    EXPECT_EQ(find(1200)["type"], "button");
    EXPECT_FALSE(find(1021).contains("max")) << "only the limits that are set";
    EXPECT_EQ(find(1160)["group"], 1159);
    EXPECT_EQ(find(1160)["type"], "float") << "a slider";
    EXPECT_EQ(find(1160)["unit"], 1718641524) << "percent";
    EXPECT_EQ(find(1007)["enabled"], false) << "greyed out by the object: no group parent";
}

TEST_F(DescribeTreeTest, DescribeNeedsAnObjectNamedOnce)
{
    const RunnerOutput run = Run({WriteScene(kScene).string(), "--describe", "Ghost"});
    EXPECT_EQ(run.status, kExitBadInput);
    // Looks for the message anywhere in the error output, so that other text around it does not
    // matter.
    EXPECT_NE(run.err.find("--describe: no object is named \"Ghost\""), std::string::npos)
        << run.err;
}

TEST_F(DescribeTreeTest, TreeShowsEachObjectWithItsPlacementGeometryAndCache)
{
    const RunnerOutput run = Run({WriteScene(kScene).string(), "--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = JsonArrayLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const nlohmann::json& tree = lines[0];
    ASSERT_EQ(tree.size(), 2u);

    const nlohmann::json& rig = tree[0];
    EXPECT_EQ(rig["name"], "Rig");
    EXPECT_EQ(rig["type"], 5140);
    EXPECT_EQ(rig["active"], false);
    EXPECT_EQ(rig["tags"], nlohmann::json::array());
    const nlohmann::json& patch = rig["children"].at(0);
    // "ml" is the placement relative to the parent and "mg" the one in the world: Patch's 0, 5, 0
    // under Rig's 10, 0, 0 gives 10, 5, 0. The cache below must report that same world position.
    EXPECT_EQ(patch["ml"]["off"], nlohmann::json::parse("[0.0, 5.0, 0.0]"));
    EXPECT_EQ(patch["mg"]["off"], nlohmann::json::parse("[10.0, 5.0, 0.0]"));
    ASSERT_TRUE(patch.contains("cache"));
    EXPECT_EQ(patch["cache"]["type"], 5100);
    EXPECT_EQ(patch["cache"]["polygons"], 64);
    EXPECT_EQ(patch["cache"]["mg"]["off"], nlohmann::json::parse("[10.0, 5.0, 0.0]"));
    EXPECT_EQ(patch["cache"]["edge_selection"], nlohmann::json::array())
        << "a cache shows its selections too";

    const nlohmann::json& s1 = patch["children"].at(1);
    // S1 is made active by name from two levels down, while Rig above it stays inactive.
    EXPECT_EQ(s1["active"], true);
    EXPECT_EQ(s1["points"], nlohmann::json::parse("[[100.0, 0.0, 0.0], [100.0, 0.0, 100.0]]"));
    // The scene gives S1 neither a closed flag nor an interpolation, so these two are the
    // defaults; S3 sets both.
    EXPECT_EQ(s1["closed"], false);
    EXPECT_EQ(s1["interpolation"], "linear");
    EXPECT_FALSE(s1.contains("cache"));
    EXPECT_FALSE(s1.contains("point_selection")) << "only polygon objects have selections";
    const nlohmann::json& s3 = patch["children"].at(3);
    EXPECT_EQ(s3["closed"], true);
    EXPECT_EQ(s3["interpolation"], "akima");

    const nlohmann::json& floor = tree[1];
    EXPECT_EQ(floor["active"], true);
    EXPECT_EQ(floor["enabled"], false);
    // For a polygon object "points" and "polygons" are counts, while a spline lists its
    // coordinates under "points".
    EXPECT_EQ(floor["points"], 4);
    EXPECT_EQ(floor["polygons"], 2);
    EXPECT_EQ(floor["point_selection"], nlohmann::json::parse("[0, 3]")) << "in rising order";
    EXPECT_EQ(floor["edge_selection"], nlohmann::json::parse("[0, 7]")) << "a repeat once";
    EXPECT_EQ(floor["polygon_selection"], nlohmann::json::parse("[1]"));
    // Tags are listed by type number only, here the Phong tag's; its angle is not part of the
    // tree.
    EXPECT_EQ(floor["tags"], nlohmann::json::parse("[5612]"));
}

} // namespace

TEST_F(DescribeTreeTest, TreeShowsTheSeamEdgesThatLiveOnlyOnAMultiPatchsCache)
{
    // The pair's seam switched on and bevelled (seam mode 3): the strip along the seam is in the
    // cache, and its sides along the seam are the cache's edge selection.
    const std::filesystem::path scene =
        std::filesystem::path(CORVELLA_SOURCE_DIR) / "examples" / "multipatch_seam_bevel.json";
    const RunnerOutput run = Run({scene.string(), "--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> lines = JsonArrayLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const nlohmann::json& group = lines[0].at(0);
    ASSERT_EQ(group["name"], "Group");
    EXPECT_FALSE(group.contains("edge_selection")) << "a generator has no selections of its own";
    // Reading with at() makes a missing cache an exception that fails the test, as a const value
    // cannot be given the member on access.
    const nlohmann::json& cache = group.at("cache");
    EXPECT_EQ(cache["type"], 5100);
    // 4 x 5 and 4 x 3 quads, and one strip quad for each of the 3 edges of the seam.
    EXPECT_EQ(cache["polygons"], 20 + 12 + 3);
    // Sides 0 and 2 of the strips 32 to 34.
    EXPECT_EQ(cache["edge_selection"], nlohmann::json::parse("[128, 130, 132, 134, 136, 138]"));
}
