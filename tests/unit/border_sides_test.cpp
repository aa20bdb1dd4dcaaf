// The open border sides of a mesh as records, with the normal sums and initial positions.
#include "multipatch/border_sides.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// Collects the open sides of small meshes and compares them with records worked out by hand, or
// with those gained from a ready adjacency. Collect() runs both steps in their required order,
// sides first and then the per-point arrays, and copies the results into this struct so that the
// raw buffers can be freed before a test looks at them. Fields() reduces the records to rows of
// integers that can be compared whole. The last test makes allocations fail and checks by the live
// block count that nothing stays behind.
struct Sides
{
    std::vector<BorderEdge> records;
    std::vector<Vector> normalSums;
    std::vector<Vector> initial;
};

Sides Collect(const MeshData& data)
{
    MeshPtr mesh = MakeMesh(data, false);
    BorderSides sides;
    EXPECT_TRUE(CollectBorderSides(sides, *mesh));
    Sides out;
    // The vectors take copies because the arrays belong to `sides` and end with FreeBorderSides
    // below.
    out.records.assign(sides.records, sides.records + sides.n);
    // A mesh without open sides skips the second step, so its sums and positions stay empty
    // vectors.
    if (sides.n > 0)
    {
        EXPECT_TRUE(CollectBorderPoints(sides, *mesh, mesh->GetPointCount()));
        out.normalSums.assign(sides.normalSums, sides.normalSums + mesh->GetPointCount());
        out.initial.assign(sides.initial, sides.initial + mesh->GetPointCount());
    }
    FreeBorderSides(sides);
    return out;
}

// side, start, end, after, before, polygon
std::vector<std::vector<Int32>> Fields(const std::vector<BorderEdge>& records)
{
    std::vector<std::vector<Int32>> fields;
    for (const BorderEdge& e : records)
    {
        EXPECT_TRUE(e.valid);
        EXPECT_EQ(e.state, 0);
        EXPECT_EQ(e.firstBand, 0);
        fields.push_back({e.side, e.start, e.end, e.after, e.before, e.polygon});
    }
    return fields;
}

TEST(BorderSidesTest, AQuadBesideATriangle)
{
    // The quad (0, 1, 2, 3) and the triangle (1, 4, 2) share the side 1 -> 2; the triangle
    // stands upright, so the normal sums of 1 and 2 mix both normals. The triangle's open
    // sides are 0 and 1; its side 2 joins c to itself.
    MeshData data{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.5, 1}},
                  {CPolygon(0, 1, 2, 3), CPolygon(1, 4, 2)}};
    const Sides sides = Collect(data);
    // The rows are in polygon order and the shared side 1 -> 2 is missing from both polygons. A
    // triangle has one corner off the side, so `after` and `before` agree: side 1 -> 4 has 2 for
    // both, while the quad's side 0 -> 1 has 2 and 3.
    EXPECT_EQ(Fields(sides.records), (std::vector<std::vector<Int32>>{{0, 0, 1, 2, 3, 0},
                                                                      {2, 2, 3, 0, 1, 0},
                                                                      {3, 3, 0, 1, 2, 0},
                                                                      {0, 1, 4, 2, 2, 1},
                                                                      {1, 4, 2, 1, 1, 1}}));
    const Vector up(0, 0, 1);
    const Vector side = Cross(Vector(0, 0.5, 1), Vector(0, 1, 0)).GetNormalized();
    // The sums fit one unit normal per open side that touches the point. Point 0 touches 3 -> 0
    // and 0 -> 1, both of the quad, hence twice `up`; point 1 touches 0 -> 1 of the quad and 1 ->
    // 4 of the triangle, hence one of each.
    EXPECT_EQ(sides.normalSums[0], 2 * up);
    EXPECT_EQ(sides.normalSums[3], 2 * up);
    EXPECT_EQ(sides.normalSums[1], up + side);
    EXPECT_EQ(sides.normalSums[2], up + side);
    EXPECT_EQ(sides.normalSums[4], 2 * side);
    EXPECT_EQ(sides.initial, data.points);
}

TEST(BorderSidesTest, AClosedMeshHasNone)
{
    // A tetrahedron of triangles.
    MeshData data{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                  {CPolygon(0, 2, 1), CPolygon(0, 1, 3), CPolygon(1, 2, 3), CPolygon(2, 0, 3)}};
    EXPECT_TRUE(Collect(data).records.empty());
}

TEST(BorderSidesTest, AreTheSameFromABuiltAdjacencyAsFoundAlone)
{
    std::vector<MeshData> meshes = {
        // An edge of three quads, the same quad twice, and a triangle on a quad's side.
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 1}, {1, 1, 1}},
         {CPolygon(0, 1, 2, 3), CPolygon(1, 4, 5, 2), CPolygon(1, 6, 7, 2), CPolygon(1, 4, 5, 2),
          CPolygon(3, 2, 7)}},
        // Two quads on one edge in opposite directions.
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
         {CPolygon(0, 1, 2, 3), CPolygon(2, 1, 4, 5)}},
    };
    // The fixed seed gives the same ten grids on every run, so an index reported by the trace can
    // be reproduced; 0 and 1 are the meshes above, 2 to 11 the scrambled ones.
    std::mt19937 random(5);
    for (Int32 round = 0; round < 10; ++round)
        meshes.push_back(ScrambledQuadGrid(6, 4, random));
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        SCOPED_TRACE(m);
        MeshPtr mesh = MakeMesh(meshes[m], false);
        BorderSides alone;
        ASSERT_TRUE(CollectBorderSides(alone, *mesh));
        MeshAdjacency adjacency;
        ASSERT_NE(adjacency.Of(*mesh), nullptr);
        BorderSides built;
        ASSERT_TRUE(CollectBorderSides(built, *mesh, adjacency));
        // Without this, two empty lists would compare equal and prove nothing.
        EXPECT_GT(alone.n, 0);
        EXPECT_EQ(Fields({built.records, built.records + built.n}),
                  Fields({alone.records, alone.records + alone.n}));
        FreeBorderSides(alone);
        FreeBorderSides(built);
    }
}

TEST(BorderSidesTest, ShortMemoryOrBadCornersAnswerFalseAndLeaveNothing)
{
    MeshData data{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {CPolygon(0, 1, 2, 3)}};
    MeshPtr mesh = MakeMesh(data, false);
    for (Int64 n = 1; n <= 3; ++n)
    {
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(n);
        BorderSides sides;
        EXPECT_FALSE(CollectBorderSides(sides, *mesh)) << n;
        // The injected failure is switched off before the checks, so that it cannot hit an
        // allocation outside the call under test.
        HostFailAllocationAt(0);
        EXPECT_EQ(sides.records, nullptr);
        EXPECT_EQ(sides.n, 0);
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
    BorderSides collected;
    ASSERT_TRUE(CollectBorderSides(collected, *mesh));
    // The count is taken again because `collected` now holds blocks of its own, which must survive
    // the failed second step.
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    EXPECT_FALSE(CollectBorderPoints(collected, *mesh, mesh->GetPointCount()));
    HostFailAllocationAt(0);
    EXPECT_EQ(collected.normalSums, nullptr);
    EXPECT_EQ(HostLiveBlocks(), live);
    FreeBorderSides(collected);

    // The mesh has points 0 to 3, so corner 7 lies outside the point array.
    mesh->GetPolygonW()[0].c = 7;
    BorderSides sides;
    EXPECT_FALSE(CollectBorderSides(sides, *mesh));
}

} // namespace
