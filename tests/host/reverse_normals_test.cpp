// The reverse command: selected polygons run the other way, with their records and sides.
#include "mesh_fixture.h"

#include "host/mesh/reverse_normals.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

constexpr MODELINGCOMMANDMODE kPolygons = MODELINGCOMMANDMODE::POLYGONSELECTION;

MeshData QuadAndTriangle()
{
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
            {{0, 1, 2, 3}, {1, 4, 2, 2}, {0, 1, 2, 3}}};
}

} // namespace

TEST(ReverseNormalsTest, CornersRecordsAndSelectedSidesTurnRound)
{
    MeshPtr op = MakeMesh(QuadAndTriangle());
    op->GetPolygonS()->Select(0);
    op->GetPolygonS()->Select(1);
    // Quad sides 0 (0-1) and 3 (3-0); the triangle's side 0 (1-4) and 3 (2-1); the
    // unselected quad's side 1.
    for (const Int32 edge : {0, 3, 4, 7, 9})
        op->GetEdgeS()->Select(edge);
    ASSERT_TRUE(RunCommand(MCOMMAND_REVERSENORMALS, op.get(), nullptr, kPolygons));
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{3, 2, 1, 0}, {2, 4, 1, 1}, {0, 1, 2, 3}}));
    ExpectSameUvw(Uvw(*op, 0), MadeUvw(0, {3, 2, 1, 0}));
    ExpectSameUvw(Uvw(*op, 1), MadeUvw(1, {2, 1, 0, 0}));
    ExpectSameUvw(Uvw(*op, 2), MadeUvw(2, {0, 1, 2, 3}));
    // 0-1 is now the quad's side 2, 3-0 still side 3; 1-4 the triangle's side 1, 2-1 side 3.
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{2, 3, 5, 7, 9}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{0, 1}));

    ASSERT_TRUE(RunCommand(MCOMMAND_REVERSENORMALS, op.get(), nullptr, kPolygons));
    EXPECT_EQ(Polygons(*op), QuadAndTriangle().polygons) << "twice is once round";
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{0, 3, 4, 7, 9}));
    EXPECT_FALSE(RunCommand(MCOMMAND_REVERSENORMALS, op.get(), nullptr, MODELINGCOMMANDMODE::ALL));
}
