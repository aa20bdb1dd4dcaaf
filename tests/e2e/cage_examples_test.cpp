// The SplineCage examples through the runner: a grid of splines becomes four patches under a
// new MultiPatch, a square with a diagonal a quad and two triangles, and a moved crossing
// drags the joined spline with it and survives saving.
#include "runner_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kMultiPatchType = 1018303;
constexpr int kPatchType = 1018032;
constexpr int kInstanceType = 5126;
constexpr int kPhongTag = 5612;

fs::path Example(const char* name)
{
    return fs::path(CORVELLA_SOURCE_DIR) / "examples" / name;
}

const nlohmann::json* FindNamed(const nlohmann::json& objects, const std::string& name)
{
    for (const nlohmann::json& op : objects)
    {
        if (op["name"] == name)
            return &op;
        if (const nlohmann::json* below = FindNamed(op["children"], name))
            return below;
    }
    return nullptr;
}

std::vector<std::string> Names(const nlohmann::json& objects)
{
    std::vector<std::string> names;
    for (const nlohmann::json& op : objects)
        names.push_back(op["name"]);
    return names;
}

// A patch made from a cell: instance borders, a Phong tag and a mesh of its own.
void ExpectCellPatch(const nlohmann::json& patch, size_t sides)
{
    EXPECT_EQ(patch["type"], kPatchType);
    EXPECT_EQ(patch["tags"], nlohmann::json::array({kPhongTag}));
    ASSERT_EQ(patch["children"].size(), sides) << patch["name"];
    for (const nlohmann::json& border : patch["children"])
        EXPECT_EQ(border["type"], kInstanceType);
    EXPECT_GT(patch["cache"]["polygons"].get<int>(), 0) << patch["name"];
}

class CageExampleTest : public RunnerFixture
{
  protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        fs::create_directory(dir_ / "out");
    }
};

} // namespace

TEST_F(CageExampleTest, GridBecomesFourPatchesUnderANewMultiPatch)
{
    const RunnerOutput run =
        Run({Example("cage_grid.json").string(), "--tree", "--params", "Cage"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    // The new MultiPatch first, unnamed; the example switches its UVs on.
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"", "Cage"}));
    const nlohmann::json& group = tree.at(0);
    EXPECT_EQ(group["type"], kMultiPatchType);
    EXPECT_EQ(group["tags"], nlohmann::json::array({kPhongTag}));
    EXPECT_EQ(Names(group["children"]),
              (std::vector<std::string>{"Patch 1", "Patch 2", "Patch 3", "Patch 4"}));
    for (const nlohmann::json& patch : group["children"])
        ExpectCellPatch(patch, 4);
    // The four 4 x 4 patches welded into one mesh.
    EXPECT_EQ(group["cache"]["polygons"], 64);
    EXPECT_EQ(group["cache"]["points"], 81);
    const nlohmann::json params = JsonLines(run.out).at(0);
    EXPECT_EQ(params["2999"], 4);
    // The cage stays on and yields its children's clone.
    const nlohmann::json& cage = tree.at(1);
    EXPECT_EQ(cage["enabled"], true);
    EXPECT_EQ(cage["cache"]["children"].size(), 6u);
}

TEST_F(CageExampleTest, SquareWithADiagonalGivesAQuadAndTwoTriangles)
{
    const RunnerOutput run = Run({Example("cage_triangles.json").string(), "--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    // Without the MultiPatch option and with no MultiPatch active, at the top level.
    std::vector<size_t> sides;
    for (const nlohmann::json& op : tree)
        if (op["type"] == kPatchType)
        {
            sides.push_back(op["children"].size());
            ExpectCellPatch(op, op["children"].size());
        }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<size_t>{3, 3, 4}));
    EXPECT_EQ(FindNamed(tree, "MultiPatch"), nullptr);
}

TEST_F(CageExampleTest, MovedCrossingDragsTheJoinedSplineAndIsSaved)
{
    const RunnerOutput run = Run({Example("cage_sync.json").string(), "--tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json tree = JsonArrayLines(run.out).at(0);
    const nlohmann::json* cage = FindNamed(tree, "Cage");
    ASSERT_NE(cage, nullptr);
    const nlohmann::json* centre = FindNamed((*cage)["children"], "Centre");
    const nlohmann::json* middle = FindNamed((*cage)["children"], "Middle");
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(middle, nullptr);
    const nlohmann::json moved = nlohmann::json::array({100.0, 40.0, 100.0});
    EXPECT_EQ((*centre)["points"][1], moved);
    EXPECT_EQ((*middle)["points"][1], moved);
    // The other crossings stay where they were.
    EXPECT_EQ((*middle)["points"][0], nlohmann::json::array({0.0, 0.0, 100.0}));

    // The saved document holds the joints: read back, the cage traces its cells again.
    const fs::path saved = dir_ / "out" / "cage_sync-saved.json";
    ASSERT_TRUE(fs::exists(saved));
    const RunnerOutput again = Run({saved.string(), "--params", "Cage", "--tree"});
    ASSERT_EQ(again.status, 0) << again.err;
    const nlohmann::json params = JsonLines(again.out).at(0);
    EXPECT_EQ(params["2999"], 4);
    const nlohmann::json reread = JsonArrayLines(again.out).at(0);
    const nlohmann::json* rereadCage = FindNamed(reread, "Cage");
    ASSERT_NE(rereadCage, nullptr);
    EXPECT_EQ((*rereadCage)["enabled"], true);
    // The patches made after the move follow the moved splines.
    const nlohmann::json& group = reread.at(0);
    EXPECT_EQ(group["type"], kMultiPatchType);
    EXPECT_EQ(group["children"].size(), 4u);
}
