// The polygon across each side as the host's Neighbor pairs them, on meshes with the hard cases,
// the polygons round the listed points, and the failures.
#include "multipatch/side_adjacency.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// Adds to a scrambled grid what a Neighbor pairs in its own way: sides used three and four
// times (some the same way round), a quad on two points, one on a single point, a quad that
// shares all four sides with a second one, empty slots, a fan whose hub is the lower point of
// many edges (one of its triangles twice, once turned over); then shuffles the polygons again.
MeshData CrowdedSides(Int32 columns, Int32 rows, std::mt19937& random)
{
    MeshData mesh = ScrambledQuadGrid(columns, rows, random);
    const Int32 grid = (columns + 1) * (rows + 1);
    std::vector<CPolygon>& polygons = mesh.polygons;
    for (Int32 n = 0; n < columns; ++n)
    {
        const Int32 a = static_cast<Int32>(random() % (grid - 1)), tip = grid + 10 + n;
        polygons.push_back(CPolygon(a, a + 1, tip));
        polygons.push_back(CPolygon(a + 1, a, tip, tip));
        if (n % 2 == 0)
            polygons.push_back(CPolygon(a, a + 1, a + 1, tip));
    }
    const Int32 a = static_cast<Int32>(random() % grid), b = static_cast<Int32>(random() % grid);
    polygons.push_back(CPolygon(a, b, a, b));
    polygons.push_back(CPolygon(b, b, b, b));
    polygons.push_back(CPolygon(grid + 1, grid + 2, grid + 3, grid + 4));
    polygons.push_back(CPolygon(grid + 2, grid + 1, grid + 4, grid + 3));
    polygons.push_back(CPolygon(0, 0, 0, 0));
    polygons.push_back(CPolygon(0, 0, 5, 6));
    const Int32 hub = static_cast<Int32>(random() % 4), rim = grid + 5, spokes = 5;
    for (Int32 n = 0; n < spokes; ++n)
        polygons.push_back(CPolygon(hub, rim + n, rim + (n + 1) % spokes));
    polygons.push_back(CPolygon(hub, rim, rim + 1));
    polygons.push_back(CPolygon(rim + 1, rim, hub));
    std::shuffle(polygons.begin(), polygons.end(), random);
    mesh.points.resize(grid + 10 + columns + 2); // the last two used by nothing
    return mesh;
}

std::vector<Int32> PointPolys(const SideAdjacency& adjacency, Int32 point)
{
    const Int32* list = nullptr;
    Int32 count = -1;
    adjacency.GetPointPolys(point, &list, &count);
    return {list, list + count};
}

std::vector<Int32> PointPolys(Neighbor& neighbor, Int32 point)
{
    Int32* list = nullptr;
    Int32 count = -1;
    neighbor.GetPointPolys(point, &list, &count);
    return {list, list + count};
}

} // namespace

TEST(SideAdjacency, PairsAndListsAsANeighborOnCrowdedShuffledMeshes)
{
    std::mt19937 random(5);
    for (Int32 round = 0; round < 30; ++round)
    {
        const MeshData mesh = CrowdedSides(3 + round % 5, 2 + round % 4, random);
        const Int32 pointCount = static_cast<Int32>(mesh.points.size());
        const Int32 polygonCount = static_cast<Int32>(mesh.polygons.size());
        const Int32 listedFrom = static_cast<Int32>(random() % (pointCount + 1));
        SCOPED_TRACE(testing::Message() << "round " << round << " listed from " << listedFrom);
        Neighbor expected;
        ASSERT_TRUE(expected.Init(pointCount, mesh.polygons.data(), polygonCount));
        SideAdjacency adjacency;
        ASSERT_TRUE(adjacency.Init(pointCount, mesh.polygons.data(), polygonCount, listedFrom));
        ASSERT_EQ(adjacency.PolygonCount(), polygonCount);
        for (Int32 i = 0; i < polygonCount; ++i)
            for (Int32 k = 0; k < 4; ++k)
                ASSERT_EQ(adjacency.Across(i)[k], expected.GetPolyInfo(i)->face[k])
                    << "polygon " << i << " side " << k;
        for (Int32 point = -1; point <= pointCount; ++point)
            ASSERT_EQ(PointPolys(adjacency, point),
                      point >= listedFrom ? PointPolys(expected, point) : std::vector<Int32>{})
                << "point " << point;
    }
}

TEST(SideAdjacency, BadInputAndShortMemoryFailWithNothingLeft)
{
    const std::vector<CPolygon> good{{0, 1, 2, 3}, {1, 4, 5, 2}};
    struct Case
    {
        Int32 pointCount;
        std::vector<CPolygon> polygons;
        const char* what;
    } cases[] = {
        {6, {{0, 1, 2, 3}, {1, 4, 6, 2}}, "a corner past the points"},
        {6, {{0, 1, 2, 3}, {1, -4, 5, 2}}, "a negative corner"},
        {-1, {}, "a negative point count"},
    };
    for (const Case& c : cases)
    {
        SideAdjacency adjacency;
        EXPECT_FALSE(adjacency.Init(c.pointCount, c.polygons.data(),
                                    static_cast<Int32>(c.polygons.size()), 0))
            << c.what;
        EXPECT_EQ(adjacency.PolygonCount(), 0) << c.what;
    }
    SideAdjacency huge;
    EXPECT_FALSE(huge.Init(6, good.data(), 1 << 29, 0)) << "sides past Int32, none read";
    SideAdjacency rebuilt;
    ASSERT_TRUE(rebuilt.Init(6, good.data(), 2, 0));
    EXPECT_FALSE(rebuilt.Init(6, good.data(), -1, 0)) << "a failed rebuild keeps nothing";
    EXPECT_EQ(rebuilt.PolygonCount(), 0);

    for (Int64 failAt = 1;; ++failAt)
    {
        const Int64 live = HostLiveBlocks();
        SideAdjacency adjacency;
        HostFailAllocationAt(failAt);
        const Bool built = adjacency.Init(6, good.data(), 2, 3);
        HostFailAllocationAt(0);
        if (built)
        {
            EXPECT_EQ(adjacency.Across(0)[1], 1);
            EXPECT_EQ(adjacency.Across(1)[3], 0);
            EXPECT_EQ(PointPolys(adjacency, 3), std::vector<Int32>{0});
            break;
        }
        EXPECT_EQ(HostLiveBlocks(), live) << failAt;
        ASSERT_LT(failAt, 20);
    }
}
