// The three-border build of a patch object.
#include "patch_scene.h"

#include "corvella/corvella_ids.h"
#include "corvella/triangle_build.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch_ids.h"

#include <utility>
#include <vector>

namespace
{

// Adds the three borders once per test. A test then changes the settings, calls BuildTriangle and
// checks both the mesh and the results the build writes back into the same settings.
class TriangleBuildTest : public PatchSceneTest
{
  protected:
    TriangleBuildTest() { AddTriangleBorders(); }

    // Sets only the U count, since a three-border patch uses one n for all borders. The option is
    // a request: with an odd n the build still gives the triangle layout.
    void SetLayout(Int32 n, Bool threeQuads)
    {
        Settings().SetInt32(PATCH_SUBDIV_U, n);
        Settings().SetBool(PATCH_TRIANGLE_QUADS, threeQuads);
    }
};

Int32 CountTriangles(const PolygonObject* mesh)
{
    Int32 count = 0;
    // A CPolygon is a triangle when its points c and d are the same, so quads add 0 here.
    for (Int32 p = 0; p < mesh->GetPolygonCount(); ++p)
        count += mesh->GetPolygonR()[p].IsTriangle() ? 1 : 0;
    return count;
}

} // namespace

TEST_F(TriangleBuildTest, EvenNWithTheOptionGivesThreeQuadRegions)
{
    // With h = n / 2 = 4, each of the three regions has h * h = 16 quads, 48 in all. Each region
    // owns q = h * (h + 1) = 20 points and the centre is shared, so there are 3 * 20 + 1 = 61
    // points.
    SetLayout(8, true);
    Int32 error = 0;
    const MeshPtr mesh = BuildTriangle(error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPointCount(), 61);
    EXPECT_EQ(mesh->GetPolygonCount(), 48);
    EXPECT_EQ(CountTriangles(mesh.get()), 0);
    const BaseContainer& bc = Settings();
    EXPECT_EQ(bc.GetInt32(PATCH_BORDER_COUNT), 3);
    EXPECT_EQ(bc.GetInt32(PATCH_QUAD_LAYOUT), 1);
    EXPECT_EQ(bc.GetInt32(PATCH_USED_SUBDIV_U), 8);
    EXPECT_EQ(bc.GetInt32(PATCH_USED_SUBDIV_V), 8);
    // The centre is the last point, at index 3q = 60.
    EXPECT_EQ(bc.GetVector(PATCH_CENTER), mesh->GetPointR()[60]);
    // Corners at points 0, q and 2q (q = 20).
    ExpectVectorNear(mesh->GetPointR()[0], kCornerA);
    ExpectVectorNear(mesh->GetPointR()[20], kCornerB);
    ExpectVectorNear(mesh->GetPointR()[40], kCornerD);
}

TEST_F(TriangleBuildTest, OddNFallsBackToTheTriangleLayout)
{
    // The option needs an even n to split each border in the middle. For n = 7 the rows shrink
    // from 8 points to 1, which gives 8 * 9 / 2 = 36 points and 7 * 7 = 49 triangles.
    SetLayout(7, true);
    Int32 error = 0;
    const MeshPtr mesh = BuildTriangle(error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPointCount(), 36);
    EXPECT_EQ(mesh->GetPolygonCount(), 49);
    EXPECT_EQ(CountTriangles(mesh.get()), 49);
    // The default of -1 keeps a missing entry from passing as a stored 0.
    EXPECT_EQ(Settings().GetInt32(PATCH_QUAD_LAYOUT, -1), 0);
    ExpectVectorNear(mesh->GetPointR()[0], kCornerA);
    // Row 0 holds points 0 to n, so corner B is point 7 and the apex is the last point, 35.
    ExpectVectorNear(mesh->GetPointR()[7], kCornerB);
    ExpectVectorNear(mesh->GetPointR()[35], kCornerD);
}

TEST_F(TriangleBuildTest, ResultsHaveNoFourthBorder)
{
    BaseContainer& bc = Settings();
    // Plants values as if a four-border build had run before. The build must reset the fourth
    // point count to 0 but leaves the DA edge as it was.
    bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, 3), 99);
    bc.SetVector(PATCH_EDGE_DA, Vector(7, 7, 7));
    Int32 error = 0;
    ASSERT_NE(BuildTriangle(error), nullptr);
    EXPECT_EQ(bc.GetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, 3), -1), 0);
    // The fourth corner repeats the third, so code that reads four corners still finds a valid
    // point.
    EXPECT_EQ(bc.GetVector(PATCH_CORNER_A + 3), bc.GetVector(PATCH_CORNER_A + 2));
    ExpectVectorNear(bc.GetVector(PATCH_CORNER_A + 2), kCornerD);
    // The third edge closes the outline, so it runs from corner D back to A.
    ExpectVectorNear(bc.GetVector(PATCH_EDGE_CD), kCornerA - kCornerD);
    EXPECT_EQ(bc.GetVector(PATCH_EDGE_DA), Vector(7, 7, 7));
    // unit(AB x AC) * (|AB| + |AC|) / 4 with AC the leg to C.
    ExpectVectorNear(bc.GetVector(PATCH_NORMAL), Vector(0, 0, 50));
}

TEST_F(TriangleBuildTest, TriangleLayoutUvsFillTheSquareUpToTheApex)
{
    const Int32 n = 4;
    SetLayout(n, false);
    Int32 error = 0;
    const MeshPtr mesh = BuildTriangle(error);
    ASSERT_NE(mesh, nullptr);
    // Point index -> row r and column c of the layout.
    std::vector<Vector> expected;
    // Row r has n - r + 1 points, and u is stretched over the full width of each row: for n = 4,
    // row 2 has u = 0, 0.5 and 1 at v = 0.5.
    for (Int32 r = 0; r < n; ++r)
        for (Int32 c = 0; c <= n - r; ++c)
            expected.push_back(
                Vector(static_cast<Float>(c) / (n - r), static_cast<Float>(r) / n, 0));
    // The apex is added by hand because its row would divide by n - r = 0.
    expected.push_back(Vector(0, 1, 0));
    ASSERT_EQ(mesh->GetPointCount(), static_cast<Int32>(expected.size()));
    for (Int32 p = 0; p < mesh->GetPolygonCount(); ++p)
    {
        SCOPED_TRACE(p);
        const CPolygon& poly = mesh->GetPolygonR()[p];
        const UVWStruct uv = PolygonUv(mesh.get(), p);
        ExpectVectorNear(uv.a, expected[poly.a], 1e-12);
        ExpectVectorNear(uv.b, expected[poly.b], 1e-12);
        ExpectVectorNear(uv.c, expected[poly.c], 1e-12);
        // The fourth UV repeats the third, just as d repeats c in a triangle.
        EXPECT_EQ(uv.d, uv.c);
    }
    // The centre is the grid point P(1, 1).
    EXPECT_EQ(Settings().GetVector(PATCH_CENTER), mesh->GetPointR()[n + 1 + 1]);
}

TEST_F(TriangleBuildTest, ThreeQuadUvsMeetAtTheMiddleOfTheSquare)
{
    SetLayout(4, true);
    Int32 error = 0;
    const MeshPtr mesh = BuildTriangle(error);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPointCount(), 19);
    // h = 2, q = 6: corner B is point 6, corner C point 12 and the centre point 18; border 1
    // runs B, 7, 16 (its middle), 14, C.
    const struct
    {
        // Border 1 keeps u = 1 up to v = 0.75, and corner C then takes the middle of the top edge.
        Int32 point;
        Vector uv;
    } cases[] = {
        {0, {0, 0, 0}},     {6, {1, 0, 0}},    {7, {1, 0.25, 0}},    {16, {1, 0.5, 0}},
        {14, {1, 0.75, 0}}, {12, {0.5, 1, 0}}, {15, {0.5, 0.75, 0}}, {18, {0.5, 0.5, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        // Counts the polygon corners that use the point. Each of them must carry the same UV, and
        // a count of 0 would mean that nothing was checked.
        Int32 seen = 0;
        for (Int32 p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            const CPolygon& poly = mesh->GetPolygonR()[p];
            const UVWStruct uv = PolygonUv(mesh.get(), p);
            const std::pair<Int32, Vector> corners[4] = {
                {poly.a, uv.a}, {poly.b, uv.b}, {poly.c, uv.c}, {poly.d, uv.d}};
            for (const auto& [index, value] : corners)
                if (index == c.point)
                {
                    ExpectVectorNear(value, c.uv, 1e-12);
                    ++seen;
                }
        }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(TriangleBuildTest, MultiPatchFactorRoundsWithoutTheNudge)
{
    BaseObject* group = AddParent(ID_MULTIPATCH_OBJECT);
    ASSERT_NE(group, nullptr);
    // The expected values fit a factor that is rounded to a whole number before it multiplies 8:
    // 1.49995 gives 1 and n = 8, while 2.0 gives 16. A factor of 0.2 rounds to 0, yet n stays at
    // 1, and being odd it gets the triangle layout.
    const struct
    {
        Float factor;
        Int32 n;
        Int32 quadLayout;
    } cases[] = {{1.49995, 8, 1}, {2.0, 16, 1}, {0.2, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factor);
        group->GetDataInstance()->SetFloat(MULTIPATCH_SUBDIV_FACTOR, c.factor);
        Int32 error = 0;
        const MeshPtr mesh = BuildTriangle(error);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Settings().GetInt32(PATCH_USED_SUBDIV_U), c.n);
        EXPECT_EQ(Settings().GetInt32(PATCH_QUAD_LAYOUT), c.quadLayout);
    }
}

TEST_F(TriangleBuildTest, HintedRangeIsWidenedWithinTheSpline)
{
    BaseContainer& bc = Settings();
    bc.SetFloat(PATCH_HINT_START, 0.005);
    bc.SetFloat(PATCH_HINT_DIRECTION, 1.0);
    Int32 error = 0;
    ASSERT_NE(BuildTriangle(error), nullptr);
    // Found at or just below the hint; 0.01 less would lie before the spline's start.
    EXPECT_GE(bc.GetFloat(PATCH_BORDER_START), 0.0);
    EXPECT_LE(bc.GetFloat(PATCH_BORDER_START), 0.005);
    // Widening by 0.01 from a start of at most 0.005 would give a negative value, so the range
    // stops at 0.
    EXPECT_EQ(bc.GetFloat(PatchRangeStartId(0), -1.0), 0.0);
    EXPECT_EQ(bc.GetFloat(PatchRangeEndId(0)), 1.0);
    // A build uses up its hints: start and end go back to -1 and the direction to 0, so the next
    // build does not search from old values. The default of 5.0 shows that the 0 is really stored.
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_START), -1.0);
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_END), -1.0);
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_DIRECTION, 5.0), 0.0);
}

TEST_F(TriangleBuildTest, StopRequestGivesError8AndNoMesh)
{
    BaseThread thread;
    // The break is set before the build starts, so the first check of the thread already finds it.
    thread.SetBreak(true);
    Int32 error = 0;
    EXPECT_EQ(BuildTriangle(error, &thread), nullptr);
    EXPECT_EQ(error, TRIANGLE_ERROR_STOPPED);
    // A stopped build stores a border count of 0, which marks the results as not usable.
    EXPECT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT, -1), 0);
}

TEST_F(TriangleBuildTest, EveryFailedAllocationGivesItsCodeAndLeaksNothing)
{
    for (const Bool threeQuads : {true, false})
    {
        SCOPED_TRACE(threeQuads ? "three quads" : "triangles");
        // The option stays on in both passes; the odd n = 7 alone selects the triangle layout.
        // Both layouts are held to the same set of error codes.
        SetLayout(threeQuads ? 8 : 7, true);
        ExpectCleanAllocationFailures(BuildTrianglePatch,
                                      {PATCH_ERROR_MESH_ALLOC, PATCH_ERROR_GRID,
                                       PATCH_ERROR_LENGTH_ALLOC, PATCH_ERROR_LENGTH_INIT,
                                       PATCH_ERROR_UV_ALLOC, TRIANGLE_ERROR_UVW_TAG});
    }
}
