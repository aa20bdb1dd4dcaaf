/*
 * Runs the mesh checker on two sound meshes and on a table of spoiled ones. Each table entry
 * starts from a fresh pair of quads, changes the arrays or the view in one way, and names the line
 * the checker must report first. Later lines are not compared, so an entry depends on the order in
 * which the checker works.
 */
#include "mesh_validator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Two quads side by side over a 3 x 2 point grid: 0 1 2 / 3 4 5.
struct TwoQuads
{
    // The quads share the edge 1-4: the first runs it 1 -> 4 and the second 4 -> 1, as a sound
    // mesh requires.
    Vector points[6] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0),
                        Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0)};
    CPolygon polygons[2] = {CPolygon(0, 1, 4, 3), CPolygon(1, 2, 5, 4)};
    UVWStruct uvs[2];

    // The view points into this object, so a later change to the arrays shows through it and the
    // object must outlive it.
    MeshView View() { return {points, 6, polygons, 2, uvs, 2}; }
};

// The label becomes part of the test's name, so it must be unique and made of letters and digits.
// Spoil gets both the mesh, to change array contents, and the view, to change counts or pointers.
struct FaultCase
{
    const char* label;
    void (*spoil)(TwoQuads& mesh, MeshView& view);
    const char* fault;
};

class MeshValidatorTest : public testing::TestWithParam<FaultCase>
{
};

TEST(MeshValidator, SoundMeshesHaveNoFaults)
{
    TwoQuads quads;
    EXPECT_TRUE(MeshFaults(quads.View()).empty());

    // A triangle repeats its third index; a fan of triangles around point 0.
    const Vector points[4] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
    // The triangles share the edge 0-2, run as 2 -> 0 by the first and 0 -> 2 by the second.
    const CPolygon fan[2] = {CPolygon(0, 1, 2), CPolygon(0, 2, 3)};
    EXPECT_TRUE(MeshFaults({points, 4, fan, 2, nullptr, 0}, false).empty());
}

TEST_P(MeshValidatorTest, FindsTheFault)
{
    TwoQuads quads;
    MeshView view = quads.View();
    GetParam().spoil(quads, view);
    const std::vector<std::string> faults = MeshFaults(view);
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.front(), GetParam().fault);
}

constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Faults, MeshValidatorTest,
    testing::Values(
        FaultCase{"IndexOutOfRange", [](TwoQuads& m, MeshView&) { m.polygons[1].c = 6; },
                  "polygon 1 names point 6 of 6"},
        FaultCase{"NegativeIndex", [](TwoQuads& m, MeshView&) { m.polygons[0].a = -1; },
                  "polygon 0 names point -1 of 6"},
        FaultCase{"RepeatedPoint",
                  [](TwoQuads& m, MeshView&) {
                      // Here b equals c, not c and d, so this is still a quad and the repeat is a
                      // fault.
                      m.polygons[0] = {0, 1, 1, 3};
                  },
                  "polygon 0 is degenerate: point 1 twice"},
        FaultCase{"FlippedNeighbour",
                  [](TwoQuads& m, MeshView&) {
                      // The second quad in reverse order: it now runs 1 -> 4, just as the first
                      // quad does.
                      m.polygons[1] = {4, 5, 2, 1};
                  },
                  "edge 1-4 is shared by two polygons running the same way"},
        FaultCase{"EdgeUsedThreeTimes",
                  [](TwoQuads& m, MeshView& v)
                  {
                      // Static because the view keeps the pointer after the lambda has returned.
                      static CPolygon three[3];
                      three[0] = m.polygons[0];
                      three[1] = m.polygons[1];
                      // Brings 1-4 to three uses but runs 0-1 against the first quad, so that edge
                      // stays sound. The two UV records for three polygons are a fault too,
                      // reported after the edge.
                      three[2] = CPolygon(4, 1, 0);
                      v.polygons = three;
                      v.polygonCount = 3;
                  },
                  "edge 1-4 is used by 3 polygons"},
        FaultCase{"MissingUvRecord", [](TwoQuads&, MeshView& v) { v.uvCount = 1; },
                  "1 UV records for 2 polygons"},
        FaultCase{"NoUvs", [](TwoQuads&, MeshView& v) { v.uvs = nullptr; }, "no UV records"},
        FaultCase{"PointNotFinite", [](TwoQuads& m, MeshView&) { m.points[2].y = kNaN; },
                  "point 2 is not finite"},
        FaultCase{"UvNotFinite", [](TwoQuads& m, MeshView&) { m.uvs[1].c.x = INFINITY; },
                  "UV record 1 is not finite"}),
    [](const testing::TestParamInfo<FaultCase>& testCase) { return testCase.param.label; });

} // namespace
