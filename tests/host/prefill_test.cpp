// The pre-fill command: small border loops closed by fans around their middle.
#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/mesh/neighbor.h"
#include "host/mesh/prefill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Returns the command's own result, which is true even when no loop is small enough to fill.
Bool Prefill(PolygonObject* op, Float sides)
{
    BaseContainer bc;
    bc.SetFloat(MDATA_PREFILL_SIDES, sides);
    return RunCommand(MCOMMAND_PREFILL, op, &bc);
}

// Adds one for each unmarked side with no polygon across it: 4 for a lone quad, 0 for a closed
// mesh. A failed Init is only an EXPECT, as googletest's ASSERT needs a function returning void.
Int32 OpenSides(const PolygonObject& op)
{
    Neighbor n;
    EXPECT_TRUE(n.Init(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount()));
    Int32 open = 0;
    for (Int32 p = 0; p < op.GetPolygonCount(); ++p)
        for (Int32 k = 0; k < 4; ++k)
            open += n.GetPolyInfo(p)->face[k] < 0 && !n.GetPolyInfo(p)->mark[k];
    return open;
}

const MeshData kQuad = {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}};

// A 3 x 3 grid of unit quads without the middle one: an outer loop of 12 sides, an inner one
// of 4.
MeshData Ring()
{
    // Points run row by row, so the point at (x, y) has index 4 * y + x. Leaving out the cell at
    // (1, 1) makes points 5, 6, 10 and 9 the inner loop.
    MeshData mesh;
    for (Int32 y = 0; y <= 3; ++y)
        for (Int32 x = 0; x <= 3; ++x)
            mesh.points.emplace_back(x, y, 0);
    for (Int32 y = 0; y < 3; ++y)
        for (Int32 x = 0; x < 3; ++x)
            if (x != 1 || y != 1)
                mesh.polygons.emplace_back(4 * y + x, 4 * y + x + 1, 4 * y + x + 5, 4 * y + x + 4);
    return mesh;
}

} // namespace

TEST(PrefillTest, LoopsUpToTheSideCountGetAFanAroundTheirMiddle)
{
    const Float inf = std::numeric_limits<Float>::infinity();
    // The quad's loop has 4 sides, so 4.5 still fills it and 3.9 isn't rounded up to 4. Zero,
    // negative and NaN limits fill nothing.
    const struct
    {
        Float sides;
        Bool filled;
    } cases[] = {{4.0, true},  {4.5, true},  {inf, true},   {3.0, false},
                 {3.9, false}, {0.0, false}, {-4.0, false}, {std::nan(""), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sides);
        MeshPtr op = MakeMesh(kQuad);
        ASSERT_TRUE(Prefill(op.get(), c.sides));
        if (!c.filled)
        {
            EXPECT_EQ(Polygons(*op), kQuad.polygons);
            continue;
        }
        ASSERT_EQ(op->GetPointCount(), 5);
        EXPECT_EQ(op->GetPointR()[4], Vector(1, 1, 0));
        // Each triangle runs along its side backwards, so it faces the same way as its neighbour:
        // the quad's side 0 -> 1 gives {1, 0, 4}. Point 4 is the new middle.
        EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{
                                     {0, 1, 2, 3}, {1, 0, 4}, {2, 1, 4}, {3, 2, 4}, {0, 3, 4}}));
        ExpectSameUvw(Uvw(*op, 4), UVWStruct());
        EXPECT_TRUE(MeshFaults(*op).empty());
        EXPECT_EQ(OpenSides(*op), 0);
    }
    MeshPtr op = MakeMesh(kQuad);
    ASSERT_TRUE(RunCommand(MCOMMAND_PREFILL, op.get(), nullptr)) << "no container: nothing";
    EXPECT_EQ(op->GetPolygonCount(), 1);
}

TEST(PrefillTest, OnlyTheSmallLoopOfTwoAndATrianglesThreeSides)
{
    MeshPtr ring = MakeMesh(Ring());
    ASSERT_TRUE(Prefill(ring.get(), 4));
    ASSERT_EQ(ring->GetPointCount(), 17);
    // The mean of the hole's corners (1, 1), (2, 1), (2, 2) and (1, 2).
    EXPECT_EQ(ring->GetPointR()[16], Vector(1.5, 1.5, 0));
    ASSERT_EQ(ring->GetPolygonCount(), 8 + 4);
    // The inner loop starts at its first side in polygon order: polygon 1's side 2 (6 -> 5).
    EXPECT_EQ(ring->GetPolygonR()[8], CPolygon(5, 6, 16));
    // The outer loop has 12 sides, over the limit of 4, and stays open.
    EXPECT_EQ(OpenSides(*ring), 12);
    EXPECT_TRUE(MeshFaults(*ring).empty());

    // A triangle repeats its third point as the fourth. The side from 2 to 2 has no length and
    // gets no fan, so three triangles are added around new point 3.
    MeshPtr triangle = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 2}}});
    ASSERT_TRUE(Prefill(triangle.get(), 3));
    EXPECT_EQ(Polygons(*triangle),
              (std::vector<CPolygon>{{0, 1, 2, 2}, {1, 0, 3}, {2, 1, 3}, {0, 2, 3}}));

    MeshPtr op = MakeMesh(Ring());
    ExpectFailuresLeaveTheMeshAsItWas(op.get(),
                                      [](PolygonObject* mesh) { return Prefill(mesh, 12); });
    // With a limit of 12 both loops are filled: 8 polygons, 12 for the outer loop and 4 for the
    // inner one.
    EXPECT_EQ(op->GetPolygonCount(), 8 + 12 + 4);
}
