// The open sides of a mesh found alone, against what the host's adjacency reports.
#include "multipatch/open_sides.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// Expects OpenSides to name exactly the sides the host's Neighbor reports open.
void ExpectTheHostsOpenSides(const MeshData& mesh)
{
    const Int32 pointCount = static_cast<Int32>(mesh.points.size());
    const Int32 polygonCount = static_cast<Int32>(mesh.polygons.size());
    Neighbor neighbours;
    ASSERT_TRUE(neighbours.Init(pointCount, mesh.polygons.data(), polygonCount));
    OpenSides open;
    ASSERT_TRUE(open.Find(pointCount, mesh.polygons.data(), polygonCount));
    Int32 count = 0;
    for (Int32 p = 0; p < polygonCount; ++p)
        for (Int32 k = 0; k < 4; ++k)
        {
            const PolyInfo& info = *neighbours.GetPolyInfo(p);
            // A side is open when no polygon lies across it and its mark is clear; a face of -1
            // alone is not enough.
            const Bool expected = info.face[k] == -1 && !info.mark[k];
            EXPECT_EQ(open.IsOpen(p, k), expected) << "polygon " << p << ", side " << k;
            count += expected ? 1 : 0;
        }
    // The total is compared separately, because Count could be wrong while each IsOpen answer is
    // right.
    EXPECT_EQ(open.Count(), count);
}

} // namespace

TEST(OpenSides, AreTheOnesTheHostsAdjacencyReports)
{
    // The first mesh is a lone quad and the last has a point but no polygons, so there is nothing
    // to find.
    const MeshData fixed[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {CPolygon(0, 1, 2, 3)}},
        // Two quads on one edge in opposite directions, and the same quad twice.
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
         {CPolygon(0, 1, 2, 3), CPolygon(1, 4, 5, 2), CPolygon(1, 4, 5, 2)}},
        // A closed tetrahedron: nothing open.
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {CPolygon(0, 2, 1), CPolygon(0, 1, 3), CPolygon(1, 2, 3), CPolygon(2, 0, 3)}},
        {{{0, 0, 0}}, {}},
    };
    for (const MeshData& mesh : fixed)
        ExpectTheHostsOpenSides(mesh);
    std::mt19937 random(11);
    for (Int32 round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        ExpectTheHostsOpenSides(ScrambledQuadGrid(5, 4, random));
    }
}

TEST(OpenSides, BadInputOrShortMemoryFindNothing)
{
    const MeshData mesh = QuadGrid(2, 2);
    const Int32 pointCount = static_cast<Int32>(mesh.points.size());
    OpenSides open;
    std::vector<CPolygon> bad = mesh.polygons;
    // The point count is the first index past the end; -1, tried next, lies just before the start.
    bad[1].c = pointCount;
    EXPECT_FALSE(open.Find(pointCount, bad.data(), static_cast<Int32>(bad.size())));
    bad[1].c = -1;
    EXPECT_FALSE(open.Find(pointCount, bad.data(), static_cast<Int32>(bad.size())));
    EXPECT_FALSE(open.Find(-1, mesh.polygons.data(), 4));
    EXPECT_FALSE(open.Find(pointCount, mesh.polygons.data(), -1));
    EXPECT_FALSE(open.Find(pointCount, nullptr, 4));
    EXPECT_EQ(open.Count(), 0);
    // Fails each of the first three allocations in turn. Find must answer false, report no open
    // sides and leave no block behind.
    for (Int64 n = 1; n <= 3; ++n)
    {
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(n);
        EXPECT_FALSE(open.Find(pointCount, mesh.polygons.data(), 4)) << n;
        // Switched off before the checks, so that the failure cannot strike outside Find.
        HostFailAllocationAt(0);
        EXPECT_EQ(open.Count(), 0);
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
    // The same object must work again after all the failed calls.
    EXPECT_TRUE(open.Find(pointCount, mesh.polygons.data(), 4));
    // Four quads have 16 sides. The 4 inner edges take up two each, which leaves 8 on the outline.
    EXPECT_EQ(open.Count(), 8);
}
