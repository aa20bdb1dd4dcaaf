// The untriangulate command: which triangles join, the quad they make, records that follow.
#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/mesh/untriangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

Bool Untriangulate(PolygonObject* op)
{
    BaseContainer bc;
    bc.SetBool(2143, false);
    bc.SetBool(2121, false);
    return RunCommand(MCOMMAND_UNTRIANGULATE, op, &bc);
}

// The unit square split along its diagonal 0-2, with point 3 lifted to make the two
// triangles meet at the given angle (in degrees).
MeshData SplitSquare(Float degrees)
{
    const Float lift = std::tan(degrees * 3.14159265358979323846 / 180.0) / std::sqrt(2.0);
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, lift}}, {{0, 1, 2}, {0, 2, 3}}};
}

} // namespace

TEST(UntriangulateTest, TwoTrianglesJoinOnlyInOnePlaneAndConvex)
{
    struct Case
    {
        const char* name;
        MeshData mesh;
        std::vector<CPolygon> after;
    } const cases[] = {
        {"flat", SplitSquare(0.0), {{0, 1, 2, 3}}},
        {"bent by 0.05 degrees", SplitSquare(0.05), {{0, 1, 2, 3}}},
        {"bent by 0.2 degrees", SplitSquare(0.2), {{0, 1, 2, 2}, {0, 2, 3, 3}}},
        {"a dart, not convex",
         {{{0, 0, 0}, {2, 0, 0}, {1, 0.5, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}}},
         {{0, 1, 2, 2}, {0, 2, 3, 3}}},
        {"three corners in a line",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {{0, 1, 2}, {0, 2, 3}}},
         {{0, 1, 2, 2}, {0, 2, 3, 3}}},
        {"facing the other way",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 3, 2}}},
         {{0, 1, 2, 2}, {0, 3, 2, 2}}},
        {"a quad stays",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 3}, {1, 4, 2}}},
         {{0, 1, 2, 3}, {1, 4, 2, 2}}},
        {"the shared side is the second",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0.5, 0}}, {{0, 1, 2}, {1, 3, 2}}},
         {{0, 1, 3, 2}}},
        {"the shared side is the first",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, -1, 0}}, {{0, 1, 2}, {1, 0, 3}}},
         {{0, 3, 1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(c.mesh);
        ASSERT_TRUE(Untriangulate(op.get()));
        EXPECT_EQ(Polygons(*op), c.after);
        EXPECT_EQ(Points(*op), c.mesh.points);
        if (c.after.size() == 1)
        {
            EXPECT_TRUE(MeshFaults(*op).empty());
        }
    }
}

TEST(UntriangulateTest, InIndexOrderEachTriangleJoinsItsLowestFreeNeighbour)
{
    // A fan of four triangles around point 0 in one plane: 0 joins 1 (its lowest neighbour),
    // then 2 joins 3; the quads take the places 0 and 1.
    MeshPtr fan = MakeMesh({{{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {1, 2, 0}, {-1, 2, 0}, {-2, 1, 0}},
                            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}});
    ASSERT_TRUE(Untriangulate(fan.get()));
    EXPECT_EQ(Polygons(*fan), (std::vector<CPolygon>{{0, 1, 2, 3}, {0, 3, 4, 5}}));

    // Triangle 0 has neighbours at 2 (across its side 0) and 1 (across its side 1): it joins 1;
    // 2 is left alone and moves down.
    MeshPtr lowest = MakeMesh({{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1.5, 0}, {1, -1, 0}},
                               {{0, 1, 2}, {1, 3, 2}, {1, 0, 4}}});
    ASSERT_TRUE(Untriangulate(lowest.get()));
    EXPECT_EQ(Polygons(*lowest), (std::vector<CPolygon>{{0, 1, 3, 2}, {1, 0, 4, 4}}));
    ExpectSameUvw(Uvw(*lowest, 1), MadeUvw(2, {0, 1, 2, 3}));
}

TEST(UntriangulateTest, RecordsAndSelectionsGoWithTheirCornersAndSides)
{
    MeshPtr op =
        MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {6, 6, 5}},
                  {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}});
    op->GetPolygonS()->Select(1);
    op->GetPolygonS()->Select(2);
    // Sides 0-1 of the first, 2-3 of the second, the shared side of the first, the third's
    // c-to-a side.
    for (const Int32 edge : {0, 5, 3, 11})
        op->GetEdgeS()->Select(edge);
    op->GetPointS()->Select(3);
    ASSERT_TRUE(Untriangulate(op.get()));
    ASSERT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 2, 3}, {4, 5, 6, 6}}));
    ExpectSameUvw(Uvw(*op, 0), UVWStruct(MadeUvw(0, {0, 1, 2, 3}).a, MadeUvw(0, {0, 1, 2, 3}).b,
                                         MadeUvw(0, {0, 1, 2, 3}).c, MadeUvw(1, {0, 1, 2, 3}).c));
    ExpectSameUvw(Uvw(*op, 1), MadeUvw(2, {0, 1, 2, 3}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{0, 1}));
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{0, 2, 7}));
    EXPECT_EQ(op->GetPointS()->Elements(), (std::set<Int32>{3})) << "the points stay";
}

TEST(UntriangulateTest, ShortMemoryFailsWithTheMeshUnchangedAndNothingLeft)
{
    MeshPtr op = MakeMesh(SplitSquare(0.0));
    ExpectFailuresLeaveTheMeshAsItWas(op.get(), Untriangulate);
    EXPECT_EQ(op->GetPolygonCount(), 1);
}
