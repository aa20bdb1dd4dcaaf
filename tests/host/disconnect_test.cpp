// The disconnect command: points shared with the rest are copied for the selected polygons.
#include "mesh_fixture.h"

#include "host/mesh/disconnect.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

constexpr MODELINGCOMMANDMODE kPolygons = MODELINGCOMMANDMODE::POLYGONSELECTION;

Bool Disconnect(PolygonObject* op)
{
    BaseContainer bc;
    bc.SetBool(MDATA_DISCONNECT_PRESERVEGROUPS, true);
    return RunCommand(MCOMMAND_DISCONNECT, op, &bc, kPolygons);
}

// A 3 x 1 row of quads (points 0-3 bottom, 4-7 top) and a triangle hanging off point 7.
MeshData Row()
{
    return {{{0, 0, 0},
             {1, 0, 0},
             {2, 0, 0},
             {3, 0, 0},
             {0, 1, 0},
             {1, 1, 0},
             {2, 1, 0},
             {3, 1, 0},
             {4, 2, 0},
             {3, 2, 0}},
            {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {7, 8, 9, 9}}};
}

} // namespace

TEST(DisconnectTest, SharedPointsAreCopiedInPointOrderForTheSelectedPolygons)
{
    MeshPtr op = MakeMesh(Row());
    op->GetPolygonS()->Select(1);
    op->GetPolygonS()->Select(2);
    op->GetEdgeS()->Select(6);
    ASSERT_TRUE(Disconnect(op.get()));
    // Shared: 1 and 5 with the first quad, 7 with the triangle.
    std::vector<Vector> points = Row().points;
    points.insert(points.end(), {{1, 0, 0}, {1, 1, 0}, {3, 1, 0}});
    EXPECT_EQ(Points(*op), points);
    EXPECT_EQ(Polygons(*op),
              (std::vector<CPolygon>{{0, 1, 5, 4}, {10, 2, 6, 11}, {2, 3, 12, 6}, {7, 8, 9, 9}}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{1, 2}));
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{6}));
    ExpectSameUvw(Uvw(*op, 2), MadeUvw(2, {0, 1, 2, 3}));
}

TEST(DisconnectTest, NothingSharedOtherModesAndShortMemory)
{
    for (const std::set<Int32>& selection : {std::set<Int32>{}, std::set<Int32>{0, 1, 2, 3}})
    {
        MeshPtr op = MakeMesh(Row());
        for (const Int32 p : selection)
            op->GetPolygonS()->Select(p);
        ASSERT_TRUE(Disconnect(op.get()));
        EXPECT_EQ(Points(*op), Row().points);
        EXPECT_EQ(Polygons(*op), Row().polygons);
    }
    MeshPtr op = MakeMesh(Row());
    op->GetPolygonS()->Select(0);
    ModelingCommandData cd;
    cd.op = op.get();
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_DISCONNECT, cd)) << "mode ALL";
    EXPECT_EQ(op->GetPointCount(), 10);
    ExpectFailuresLeaveTheMeshAsItWas(op.get(), Disconnect);
    EXPECT_EQ(op->GetPointCount(), 12);
}
