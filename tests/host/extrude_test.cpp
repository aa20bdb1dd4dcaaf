// The extrude tool: the region moves along its normals, base points and walls join it to
// where it was, in the layout the cap extrusion walks.
#include "mesh_fixture.h"
#include "mesh_validator.h"
#include "vector_near.h"

#include "host/mesh/delete_polygons.h"
#include "host/mesh/extrude.h"
#include "host/mesh/neighbor.h"
#include "host/mesh/optimize.h"
#include "host/mesh/reverse_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

constexpr MODELINGCOMMANDMODE kPolygons = MODELINGCOMMANDMODE::POLYGONSELECTION;

Bool Extrude(PolygonObject* op, Float offset)
{
    BaseContainer bc;
    bc.SetBool(2032, true);
    bc.SetFloat(MDATA_EXTRUDE_OFFSET, offset);
    bc.SetFloat(2034, 1.5704821675295375);
    bc.SetBool(2139, true);
    return RunCommand(MCOMMAND_EXTRUDE, op, &bc, kPolygons);
}

// Two quads side by side facing +z: points 0-2 at y = 0, 3-5 at y = 1.
MeshData TwoQuads()
{
    return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
            {{0, 1, 4, 3}, {1, 2, 5, 4}}};
}

// An n x n grid of unit quads facing +z on (n + 1)^2 points, row by row, leaving out the
// quads in skip.
MeshData Grid(Int32 n, const std::set<Int32>& skip = {})
{
    MeshData mesh;
    for (Int32 y = 0; y <= n; ++y)
        for (Int32 x = 0; x <= n; ++x)
            mesh.points.emplace_back(x, y, 0);
    for (Int32 y = 0; y < n; ++y)
        for (Int32 x = 0; x < n; ++x)
            if (!skip.count(y * n + x))
            {
                const Int32 a = y * (n + 1) + x;
                mesh.polygons.emplace_back(a, a + 1, a + n + 2, a + n + 1);
            }
    return mesh;
}

} // namespace

TEST(ExtrudeTest, TheRegionMovesAndWallsStandOnBasePointsInSideOrder)
{
    MeshPtr op = MakeMesh(TwoQuads());
    op->GetPolygonS()->Select(1);
    op->GetEdgeS()->Select(2);
    ASSERT_TRUE(Extrude(op.get(), 0.5));
    // The region's points 1, 2, 4, 5 rise; base points 6 to 9 stay where they were.
    EXPECT_EQ(Points(*op), (std::vector<Vector>{{0, 0, 0},
                                                {1, 0, 0.5},
                                                {2, 0, 0.5},
                                                {0, 1, 0},
                                                {1, 1, 0.5},
                                                {2, 1, 0.5},
                                                {1, 0, 0},
                                                {2, 0, 0},
                                                {1, 1, 0},
                                                {2, 1, 0}}));
    // The unselected quad takes the base points; one wall per side a -> b: (b0, b, a, a0).
    EXPECT_EQ(
        Polygons(*op),
        (std::vector<CPolygon>{
            {0, 6, 8, 3}, {1, 2, 5, 4}, {7, 2, 1, 6}, {9, 5, 2, 7}, {8, 4, 5, 9}, {6, 1, 4, 8}}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{1}));
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{2}));
    ASSERT_EQ(op->GetTagDataCount(Tuvw), 6);
    ExpectSameUvw(Uvw(*op, 1), MadeUvw(1, {0, 1, 2, 3}));
    ExpectSameUvw(Uvw(*op, 5), UVWStruct());
    EXPECT_TRUE(MeshFaults(*op).empty());
    ExpectVectorNear(CalcFaceNormal(op->GetPointR(), op->GetPolygonR()[2]), Vector(0, -1, 0));
}

TEST(ExtrudeTest, PointsMoveAlongTheUnitSumOfTheirRegionNormals)
{
    // A quad facing +z and one facing -y, folded along points 1 and 4 ... on the x axis.
    MeshPtr op = MakeMesh({{{0, 1, 0}, {0, 0, 0}, {0, 0, -1}, {1, 1, 0}, {1, 0, 0}, {1, 0, -1}},
                           {{1, 4, 3, 0}, {2, 5, 4, 1}}});
    op->GetPolygonS()->Select(0);
    op->GetPolygonS()->Select(1);
    ASSERT_TRUE(Extrude(op.get(), -2.0));
    const Float h = -2.0 / std::sqrt(2.0);
    ExpectVectorNear(op->GetPointR()[1], Vector(0, -h, h), 1e-12, "on the fold");
    ExpectVectorNear(op->GetPointR()[0], Vector(0, 1, -2), 1e-12, "on the flat quad only");
    ExpectVectorNear(op->GetPointR()[2], Vector(0, 2, -1), 1e-12, "on the other one");
    EXPECT_EQ(op->GetPolygonCount(), 2 + 6) << "the fold is inside the region";
}

TEST(ExtrudeTest, RefusalsAndNothingToDo)
{
    MeshPtr op = MakeMesh(TwoQuads());
    ASSERT_TRUE(Extrude(op.get(), 1.0)) << "no selection";
    EXPECT_EQ(Polygons(*op), TwoQuads().polygons);
    op->GetPolygonS()->Select(0);
    for (const Float offset : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    {
        EXPECT_FALSE(Extrude(op.get(), offset));
        EXPECT_EQ(Points(*op), TwoQuads().points);
    }
    BaseContainer bc;
    EXPECT_FALSE(RunCommand(MCOMMAND_EXTRUDE, op.get(), &bc, MODELINGCOMMANDMODE::ALL));
    ExpectFailuresLeaveTheMeshAsItWas(op.get(),
                                      [](PolygonObject* mesh) { return Extrude(mesh, 1.0); });
    EXPECT_EQ(op->GetPolygonCount(), 2 + 4);
}

// The cap extrusion's use: copies of every polygon over copied points, extruded inward three
// times, reversed, welded at 0.001; then the walls along one unfilled border are found from
// its sides (across side k, then sides 0 and 2 of that wall) and along the layers (side 3).
TEST(ExtrudeTest, WallLayersAreReachedFromTheBorderAcrossSidesZeroTwoAndThree)
{
    const MeshData grid = Grid(3, {4}); // the middle quad missing
    MeshPtr op = MakeMesh(grid);
    const Int32 pc = op->GetPointCount(), vc = op->GetPolygonCount();
    ASSERT_TRUE(op->ResizeObject(2 * pc, 2 * vc));
    for (Int32 i = 0; i < pc; ++i)
        op->GetPointW()[pc + i] = op->GetPointR()[i];
    for (Int32 i = 0; i < vc; ++i)
    {
        const CPolygon p = op->GetPolygonR()[i];
        op->GetPolygonW()[vc + i] = CPolygon(p.a + pc, p.b + pc, p.c + pc, p.d + pc);
        op->GetPolygonS()->Select(vc + i);
    }
    for (const Float offset : {-0.2, -0.5, -0.2})
        ASSERT_TRUE(Extrude(op.get(), offset));
    const Int32 walls = op->GetPolygonCount() - 2 * vc;
    EXPECT_EQ(walls, 3 * (12 + 4));
    for (Int32 i = vc; i < op->GetPolygonCount(); ++i)
        op->GetPolygonS()->Select(i);
    ASSERT_TRUE(RunCommand(MCOMMAND_REVERSENORMALS, op.get(), nullptr, kPolygons));
    BaseContainer weld;
    weld.SetFloat(MDATA_OPTIMIZE_TOLERANCE, 0.001);
    weld.SetBool(MDATA_OPTIMIZE_POINTS, true);
    weld.SetBool(MDATA_OPTIMIZE_UNUSEDPOINTS, true);
    ASSERT_TRUE(RunCommand(MCOMMAND_OPTIMIZE, op.get(), &weld));
    ASSERT_EQ(op->GetPolygonCount(), 2 * vc + walls) << "indices kept";
    op->GetPolygonS()->DeselectAll();

    Neighbor n;
    ASSERT_TRUE(n.Init(op->GetPointCount(), op->GetPolygonR(), op->GetPolygonCount()));
    // The hole's sides: polygon 1 side 2, 3 side 1, 4 side 3, 6 side 0 (polygons of the grid
    // without quad 4 are numbered 0-7).
    const std::pair<Int32, Int32> holeSides[] = {{1, 2}, {3, 1}, {4, 3}, {6, 0}};
    BaseSelect& selection = *op->GetPolygonS();
    for (const auto& [p, side] : holeSides)
    {
        const Int32 f = n.GetPolyInfo(p)->face[side];
        ASSERT_GE(f, 2 * vc) << "a wall stands on the border";
        selection.Select(f);
        for (const Int32 k : {0, 2})
            if (n.GetPolyInfo(f)->face[k] >= 2 * vc)
                selection.Select(n.GetPolyInfo(f)->face[k]);
    }
    for (Int32 i = 2 * vc; i < op->GetPolygonCount(); ++i)
        if (selection.IsSelected(n.GetPolyInfo(i)->face[3]))
            selection.Select(i);

    // Exactly the hole's walls, all three layers: each has its four points round the hole.
    EXPECT_EQ(selection.GetCount(), 3 * 4);
    for (Int32 i = 2 * vc; i < op->GetPolygonCount(); ++i)
    {
        const CPolygon& wall = op->GetPolygonR()[i];
        Bool aroundHole = true;
        for (const Int32 corner : {wall.a, wall.b, wall.c, wall.d})
        {
            const Vector& q = op->GetPointR()[corner];
            aroundHole = aroundHole && q.x >= 0.99 && q.x <= 2.01 && q.y >= 0.99 && q.y <= 2.01;
        }
        EXPECT_EQ(selection.IsSelected(i), aroundHole) << "wall " << i;
    }
    ASSERT_TRUE(RunCommand(MCOMMAND_DELETE, op.get(), nullptr, kPolygons));
    EXPECT_TRUE(MeshFaults(*op).empty());
}
