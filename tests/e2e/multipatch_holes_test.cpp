// MultiPatch holes in the runner: the example scenes with their numbered holes, ticks that
// cap an opening or leave it open, and the flat cap's depth.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::string Example(const char* name)
{
    return (std::filesystem::path(CORVELLA_SOURCE_DIR) / "examples" / name).string();
}

class MultiPatchHolesRunTest : public RunnerFixture
{
  protected:
    // The example with these further actions, its OBJ read back, and the MultiPatch's
    // parameters.
    ObjMesh RunExample(const char* name, const char* multipatch, const std::string& actions,
                       nlohmann::json& params)
    {
        std::string scene = ReadWholeFile(Example(name));
        if (!actions.empty())
        {
            const size_t end = scene.rfind('}');
            scene = scene.substr(0, end) + ", \"actions\": [" + actions + "]}";
        }
        const std::filesystem::path obj = dir_ / "out.obj";
        const RunnerOutput run =
            Run({WriteScene(scene).string(), "--obj", obj.string(), "--params", multipatch});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<nlohmann::json> lines = JsonLines(run.out);
        params = lines.empty() ? nlohmann::json() : lines.back();
        const ObjMesh mesh = ReadObjMesh(ReadWholeFile(obj));
        EXPECT_EQ(MeshFaults(mesh.View(), false), std::vector<std::string>());
        return mesh;
    }
};

} // namespace

TEST_F(MultiPatchHolesRunTest, TwoOpeningsOneCappedAndOneLeftOpen)
{
    nlohmann::json params;
    const ObjMesh mesh = RunExample("multipatch_holes.json", "Holes", "", params);
    // The outer border runs between its four corners, and each opening is one hole; the
    // labels lie half way along each.
    EXPECT_EQ(params["2999"], 6);
    EXPECT_EQ(params["4004"], nlohmann::json({200.0, 0.0, 200.0}));
    EXPECT_EQ(params["4005"], nlohmann::json({400.0, 0.0, 200.0}));
    EXPECT_EQ(params["3005"], false);

    // Ticking hole 6 caps the second opening too; unticking every hole leaves the mesh flat.
    nlohmann::json ticked;
    const ObjMesh both = RunExample("multipatch_holes.json", "Holes",
                                    R"({"set": "Holes", "id": 3005, "value": true})", ticked);
    EXPECT_GT(both.polygons.size(), mesh.polygons.size());
    nlohmann::json none;
    std::string untick;
    for (int i = 0; i < 6; ++i)
        untick += std::string(i ? ", " : "") + R"({"set": "Holes", "id": )" +
                  std::to_string(3000 + i) + R"(, "value": false})";
    const ObjMesh flat = RunExample("multipatch_holes.json", "Holes", untick, none);
    EXPECT_LT(flat.polygons.size(), mesh.polygons.size());
    for (const Vector& p : flat.points)
        EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(none["2999"], 6);
}

TEST_F(MultiPatchHolesRunTest, TheFlatCapGivesTheMeshDepth)
{
    nlohmann::json params;
    const ObjMesh mesh = RunExample("multipatch_flat_cap.json", "Flat cap", "", params);
    EXPECT_EQ(params["2999"], 5);
    // Size 10 and depth 3 below the surface along its normal (up).
    Float low = 0.0, high = 0.0;
    for (const Vector& p : mesh.points)
    {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_NEAR(low, -13.0, 1e-9);
    EXPECT_EQ(high, 0.0);
}
