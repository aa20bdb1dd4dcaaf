// The triangulate command: quads split in place, records and selections with them.
#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/mesh/triangulate.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// A quad, a triangle and a quad.
MeshData Strip()
{
    // Seven points. The middle polygon repeats its last index, which marks a triangle: {1, 4, 2,
    // 2}.
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}},
            {{0, 1, 2, 3}, {1, 4, 2, 2}, {4, 6, 5, 2}}};
}

} // namespace

TEST(TriangulateTest, AQuadBecomesTwoTrianglesAtItsPlace)
{
    const MeshData mesh = Strip();
    MeshPtr op = MakeMesh(mesh);
    ASSERT_TRUE(RunCommand(MCOMMAND_TRIANGULATE, op.get(), nullptr));
    EXPECT_EQ(Points(*op), mesh.points);
    // Each quad is cut from its first to its third corner, giving {a, b, c} and {a, c, d} in its
    // place: polygon 0 becomes 0 and 1, polygon 1 becomes 2, polygon 2 becomes 3 and 4.
    EXPECT_EQ(Polygons(*op),
              (std::vector<CPolygon>{{0, 1, 2}, {0, 2, 3}, {1, 4, 2, 2}, {4, 6, 5}, {4, 5, 2}}));
    ExpectSameUvw(Uvw(*op, 0), MadeUvw(0, {0, 1, 2, 2}));
    ExpectSameUvw(Uvw(*op, 1), MadeUvw(0, {0, 2, 3, 3}));
    ExpectSameUvw(Uvw(*op, 2), MadeUvw(1, {0, 1, 2, 3}));
    ExpectSameUvw(Uvw(*op, 4), MadeUvw(2, {0, 2, 3, 3}));
    EXPECT_TRUE(MeshFaults(*op).empty());
}

TEST(TriangulateTest, SelectionsFollowToTheTrianglesThatHaveThem)
{
    // Edges are numbered four times the polygon plus the side. The second triangle of a quad is
    // {a, c, d, d}: its side 0 is the new diagonal and its side 2 has no length, so the quad's
    // sides 2 and 3 become its sides 1 and 3. For the first quad that is 4 + 1 = 5 and 4 + 3 = 7;
    // for the last, edge 10 becomes 4 * 4 + 1 = 17.
    struct Case
    {
        const char* name;
        std::set<Int32> polygons, edges;
        std::set<Int32> polygonsAfter, edgesAfter;
        std::set<Int32> points = {}; // stay as they are
    } const cases[] = {
        {"a selected quad", {0}, {}, {0, 1}, {}},
        {"a selected triangle", {1}, {}, {2}, {}},
        {"the last quad", {2}, {}, {3, 4}, {}},
        {"quad sides 0 and 1 on the first triangle", {}, {0, 1}, {}, {0, 1}},
        {"quad sides 2 and 3 on the second", {}, {2, 3}, {}, {5, 7}},
        {"a triangle's sides", {}, {4, 7}, {}, {8, 11}},
        {"sides of the last quad", {}, {8, 10}, {}, {12, 17}},
        {"points", {}, {}, {}, {}, {2, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(Strip());
        for (const Int32 p : c.polygons)
            op->GetPolygonS()->Select(p);
        for (const Int32 e : c.edges)
            op->GetEdgeS()->Select(e);
        for (const Int32 i : c.points)
            op->GetPointS()->Select(i);
        ASSERT_TRUE(RunCommand(MCOMMAND_TRIANGULATE, op.get(), nullptr));
        EXPECT_EQ(op->GetPolygonS()->Elements(), c.polygonsAfter);
        EXPECT_EQ(op->GetEdgeS()->Elements(), c.edgesAfter);
        EXPECT_EQ(op->GetPointS()->Elements(), c.points);
    }
}

TEST(TriangulateTest, ShortMemoryFailsWithTheMeshUnchangedAndNothingLeft)
{
    MeshPtr op = MakeMesh(Strip());
    ExpectFailuresLeaveTheMeshAsItWas(op.get(), [](PolygonObject* mesh)
                                      { return RunCommand(MCOMMAND_TRIANGULATE, mesh, nullptr); });
    // Five polygons mean that the helper's last run succeeded: the two quads give four, the
    // triangle stays one.
    EXPECT_EQ(op->GetPolygonCount(), 5);
}
