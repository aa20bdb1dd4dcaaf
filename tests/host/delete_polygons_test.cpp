// The delete command: the selected polygons go, the others keep their order and records.
#include "mesh_fixture.h"

#include "host/mesh/delete_polygons.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

constexpr MODELINGCOMMANDMODE kPolygons = MODELINGCOMMANDMODE::POLYGONSELECTION;

// Three quads in a row on points 0-3 (bottom) and 4-7 (top), and a triangle on the right.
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
             {4, 0, 0}},
            {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 8, 7, 7}}};
}

} // namespace

TEST(DeletePolygonsTest, TheSelectedGoAndTheRestKeepOrderRecordsAndSides)
{
    MeshPtr op = MakeMesh(Row());
    op->GetPolygonS()->Select(1);
    op->GetPolygonS()->Select(3);
    for (const Int32 edge : {1, 5, 9, 15})
        op->GetEdgeS()->Select(edge);
    op->GetPointS()->Select(6);
    ASSERT_TRUE(RunCommand(MCOMMAND_DELETE, op.get(), nullptr, kPolygons));
    EXPECT_EQ(Points(*op), Row().points) << "points stay";
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 5, 4}, {2, 3, 7, 6}}));
    ExpectSameUvw(Uvw(*op, 0), MadeUvw(0, {0, 1, 2, 3}));
    ExpectSameUvw(Uvw(*op, 1), MadeUvw(2, {0, 1, 2, 3}));
    EXPECT_EQ(op->GetTagDataCount(Tuvw), 2);
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{1, 5}));
    EXPECT_EQ(op->GetPolygonS()->GetCount(), 0);
    EXPECT_EQ(op->GetPointS()->Elements(), (std::set<Int32>{6}));
}

TEST(DeletePolygonsTest, NothingSelectedOtherModesAndShortMemory)
{
    MeshPtr op = MakeMesh(Row());
    ASSERT_TRUE(RunCommand(MCOMMAND_DELETE, op.get(), nullptr, kPolygons));
    EXPECT_EQ(Polygons(*op), Row().polygons);
    op->GetPolygonS()->Select(0);
    op->GetPolygonS()->Select(40); // no such polygon
    EXPECT_FALSE(RunCommand(MCOMMAND_DELETE, op.get(), nullptr, MODELINGCOMMANDMODE::ALL));
    EXPECT_EQ(Polygons(*op), Row().polygons);
    ExpectFailuresLeaveTheMeshAsItWas(
        op.get(),
        [](PolygonObject* mesh) { return RunCommand(MCOMMAND_DELETE, mesh, nullptr, kPolygons); });
    EXPECT_EQ(op->GetPolygonCount(), 3);
}
