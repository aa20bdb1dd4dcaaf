// Every scene in examples/, as a user runs it: the runner writes its meshes as OBJ, and they
// pass the mesh validator. The scenes are found when the tests start, so that a new example
// is covered without a change here. Each runs in a scratch folder with an out/ folder, as
// tools/run-example.sh runs it from the repository root with out/ beside examples/, so that
// what an example saves goes there and not into the source tree.
#include "obj_mesh.h"
#include "runner_fixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> ExampleScenes()
{
    std::vector<fs::path> scenes;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(CORVELLA_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".json")
            scenes.push_back(entry.path());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// The scene's file name as a test name: letters, digits and underscores.
std::string TestName(const fs::path& scene)
{
    std::string name = scene.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

class ExampleTest : public RunnerFixture, public ::testing::WithParamInterface<fs::path>
{
};

TEST_P(ExampleTest, RunsAndWritesSoundMeshes)
{
    fs::create_directory(dir_ / "out");
    const fs::path objPath = dir_ / "example.obj";
    const RunnerOutput run = Run({GetParam().string(), "--obj", objPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const ObjMesh mesh = ReadObjMesh(ReadWholeFile(objPath));
    // Every example shows a generator at work; each face names its corners' UVs (vt), which
    // gives one UV record per polygon.
    EXPECT_FALSE(mesh.objects.empty());
    EXPECT_FALSE(mesh.polygons.empty());
    EXPECT_EQ(MeshFaults(mesh.View()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, ::testing::ValuesIn(ExampleScenes()),
                         [](const ::testing::TestParamInfo<fs::path>& scene)
                         { return TestName(scene.param); });

} // namespace
