// Instance borders through the runner: whatever the matrices of the patch and of its parents,
// the patch's mesh lies on the splines its Instances link to, and its corners, centre and
// normal are kept in its own space.
#include "obj_mesh.h"
#include "runner_process.h"

#include "host/core/types.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A turn by angle about axis, scaled by scale, then moved to offset.
Matrix Frame(const Vector& offset, const Vector& axis, Float angle, Float scale = 1.0)
{
    const Vector a = axis.GetNormalized();
    const Float c = std::cos(angle), s = std::sin(angle);
    const auto turned = [&](const Vector& v)
    { return (v * c + Cross(a, v) * s + a * (Dot(a, v) * (1.0 - c))) * scale; };
    return Matrix(offset, turned({1, 0, 0}), turned({0, 1, 0}), turned({0, 0, 1}));
}

Json ToJson(const Vector& v)
{
    return Json::array({v.x, v.y, v.z});
}

Json ToJson(const Matrix& m)
{
    return {
        {"off", ToJson(m.off)}, {"v1", ToJson(m.v1)}, {"v2", ToJson(m.v2)}, {"v3", ToJson(m.v3)}};
}

Vector ToVector(const Json& value)
{
    return Vector(value.at(0).get<Float>(), value.at(1).get<Float>(), value.at(2).get<Float>());
}

// The borders of a patch 200 wide and deep that bulges upwards, in the space of the rig that
// holds them.
const std::vector<std::vector<Vector>> kBorders = {
    {{0, 0, 0}, {50, 21.213203, 0}, {100, 30, 0}, {150, 21.213203, 0}, {200, 0, 0}},
    {{200, 0, 0}, {200, 7.071068, 50}, {200, 10, 100}, {200, 7.071068, 150}, {200, 0, 200}},
    {{200, 0, 200}, {150, 21.213203, 200}, {100, 30, 200}, {50, 21.213203, 200}, {0, 0, 200}},
    {{0, 0, 200}, {0, 7.071068, 150}, {0, 10, 100}, {0, 7.071068, 50}, {0, 0, 0}},
};

// The rig: where the linked splines stand in the document.
const Matrix kRig = Frame({-60, 25, 40}, {1, 2, 0.5}, 0.6);

// A Null that holds one spline, and the spline in it, per border (the spline's points are
// given so that it stands where the rig's spline stands).
Matrix HolderFrame(size_t k)
{
    return Frame({10.0 * static_cast<Float>(k), -5, 3}, {0, 1, 0}, 0.4 * static_cast<Float>(k));
}
const Matrix kHeldSpline = Frame({0, 0, -12}, {1, 0, 0}, 0.25);

Json Spline(const std::string& name, const std::vector<Vector>& points, const Matrix& ml)
{
    Json list = Json::array();
    for (const Vector& p : points)
        list.push_back(ToJson(p));
    return {{"type", "spline"},
            {"name", name},
            {"interpolation", "cubic"},
            {"points", list},
            {"matrix", ToJson(ml)}};
}

std::string BorderName(size_t k)
{
    return "Border " + std::to_string(k);
}

// The linked splines: under the rig directly, or each in a Null of its own.
Json Rig(bool inHolders)
{
    Json children = Json::array();
    for (size_t k = 0; k < kBorders.size(); ++k)
    {
        if (!inHolders)
        {
            children.push_back(Spline(BorderName(k), kBorders[k], Matrix()));
            continue;
        }
        const Matrix inverse = InvertMatrix(HolderFrame(k) * kHeldSpline);
        std::vector<Vector> local;
        for (const Vector& p : kBorders[k])
            local.push_back(inverse * p);
        children.push_back({{"type", "null"},
                            {"name", "Holder " + std::to_string(k)},
                            {"matrix", ToJson(HolderFrame(k))},
                            {"children", {Spline(BorderName(k), local, kHeldSpline)}}});
    }
    return {{"type", "null"}, {"name", "Rig"}, {"matrix", ToJson(kRig)}, {"children", children}};
}

Json Patch(const Matrix& ml, const Json& borders)
{
    return {{"type", "corvella"},
            {"name", "Patch"},
            {"matrix", ToJson(ml)},
            {"params", {{"1000", 12}, {"1001", 12}}},
            {"children", borders}};
}

// The same patch at the origin on plain splines where the rig's splines stand.
Json ReferenceScene()
{
    Json borders = Json::array();
    for (size_t k = 0; k < kBorders.size(); ++k)
        borders.push_back(Spline(BorderName(k), kBorders[k], kRig));
    return {{"objects", {Patch(Matrix(), borders)}}};
}

struct FrameCase
{
    const char* name;
    std::optional<Matrix> parent; // a Null around the patch
    Matrix patch;
    bool linksNulls; // the Instances link the Nulls holding the splines
};

// The scene of c: the rig, and the patch whose Instances stand anywhere (snapping, on by
// default, moves them onto their links).
Json FramedScene(const FrameCase& c)
{
    Json borders = Json::array();
    for (size_t k = 0; k < kBorders.size(); ++k)
        borders.push_back({{"type", "instance"},
                           {"name", "Instance " + std::to_string(k)},
                           {"position", {7, -3, 11}},
                           {"link", c.linksNulls ? "Holder " + std::to_string(k) : BorderName(k)}});
    Json patch = Patch(c.patch, borders);
    if (c.parent)
        patch = {{"type", "null"},
                 {"name", "Parent"},
                 {"matrix", ToJson(*c.parent)},
                 {"children", {patch}}};
    return {{"objects", {Rig(c.linksNulls), patch}}};
}

// A built patch: its mesh in global space and its parameters.
struct Build
{
    ObjMesh mesh;
    Json params;
};

class InstanceFramesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(::testing::TempDir()) / "corvella-frames-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs scene through the runner, its console kept in console; a failed run fails the test.
    Build Run(const Json& scene, std::string& console) const
    {
        const fs::path scenePath = dir_ / "scene.json";
        const fs::path objPath = dir_ / "out.obj";
        std::ofstream(scenePath) << scene.dump();
        const RunnerOutput run =
            RunRunner({scenePath.string(), "--obj", objPath.string(), "--params", "Patch"}, dir_);
        EXPECT_EQ(run.status, 0) << run.err;
        Build build{ReadObjMesh(ReadWholeFile(objPath)), Json()};
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("{"))
                build.params = Json::parse(line, nullptr, false);
            else
                console += line + "\n";
        return build;
    }

    // The same for a scene whose patch must build: a reported error fails the test.
    Build Run(const Json& scene) const
    {
        std::string console;
        Build build = Run(scene, console);
        EXPECT_EQ(console.find("Error"), std::string::npos) << console;
        return build;
    }

    fs::path dir_;
};

void ExpectNear(const Vector& actual, const Vector& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

// The largest distance between points of a and b of the same index (a and b of one size).
Float LargestDistance(const std::vector<Vector>& a, const std::vector<Vector>& b)
{
    Float largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, (a[i] - b[i]).GetLength());
    return largest;
}

TEST_F(InstanceFramesTest, TheMeshLiesOnTheLinkedSplinesInEveryFrame)
{
    const Build reference = Run(ReferenceScene());
    ASSERT_EQ(reference.mesh.points.size(), 13u * 13u);
    ASSERT_TRUE(reference.params.is_object());
    const Vector ends[4] = {kBorders[0].front(), kBorders[1].front(), kBorders[2].front(),
                            kBorders[3].front()};
    for (Int32 i = 0; i < 4; ++i)
        ExpectNear(ToVector(reference.params[std::to_string(4010 + i)]), kRig * ends[i],
                   "the reference's corner " + std::to_string(i));

    const Matrix parent = Frame({100, 50, -30}, {0, 0, 1}, 0.785, 0.5);
    const std::vector<FrameCase> cases = {
        {"patch moved", std::nullopt, Frame({0, 0, 300}, {0, 1, 0}, 0.0), false},
        {"patch turned and scaled", std::nullopt, Frame({40, -20, 10}, {0.3, 1, 0.2}, 0.8, 2.0),
         false},
        {"patch under a moved, turned, scaled parent", parent, Frame({10, 0, 5}, {1, 0, 0}, 0.3),
         false},
        {"Instances of Nulls holding the splines", parent, Frame({0, 0, 300}, {0, 1, 0}, 0.5),
         true},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Build framed = Run(FramedScene(c));
        EXPECT_EQ(framed.mesh.objects, std::vector<std::string>{"Patch"});
        EXPECT_TRUE(MeshFaults(framed.mesh.View()).empty());
        ASSERT_EQ(framed.mesh.points.size(), reference.mesh.points.size());
        EXPECT_LT(LargestDistance(framed.mesh.points, reference.mesh.points), 1e-6);

        // Stored in the patch's own space: the reference's global values taken into it.
        ASSERT_TRUE(framed.params.is_object());
        const Matrix toPatch = InvertMatrix(c.parent.value_or(Matrix()) * c.patch);
        for (const Int32 id : {4005, 4010, 4011, 4012, 4013})
            ExpectNear(ToVector(framed.params[std::to_string(id)]),
                       toPatch * ToVector(reference.params[std::to_string(id)]),
                       "id " + std::to_string(id));
        ExpectNear(ToVector(framed.params["4006"]),
                   toPatch.TransformDirection(ToVector(reference.params["4006"])), "the normal");
    }
}

struct UnresolvableCase
{
    const char* name;
    Json lastBorder; // in place of the fourth Instance
    Json apart;      // beside the rig (null: nothing)
};

TEST_F(InstanceFramesTest, AnInstanceThatStandsForNoSplineFailsWithItsCode)
{
    const std::vector<UnresolvableCase> cases = {
        {"no link", {{"type", "instance"}, {"name", "Last"}}, nullptr},
        {"a link to itself", {{"type", "instance"}, {"name", "Last"}, {"link", "Last"}}, nullptr},
        {"a link to the patch",
         {{"type", "instance"}, {"name", "Last"}, {"link", "Patch"}},
         nullptr},
        {"a cycle of links",
         {{"type", "instance"}, {"name", "Last"}, {"link", "Other"}},
         {{"type", "instance"}, {"name", "Other"}, {"link", "Last"}}},
    };
    for (const UnresolvableCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json scene = FramedScene({c.name, std::nullopt, Frame({0, 0, 300}, {0, 1, 0}, 0.0), false});
        scene["objects"][1]["children"][3] = c.lastBorder;
        if (!c.apart.is_null())
            scene["objects"].push_back(c.apart);
        std::string console;
        const Build build = Run(scene, console);
        EXPECT_EQ(console, "[console] Corvella (4): Error 2\n");
        EXPECT_TRUE(build.mesh.objects.empty());
        EXPECT_EQ(build.params["4000"], 0) << "no borders built";
    }
}

} // namespace
