// The open sides of a mesh found alone, against what the host's adjacency reports.
#include "multipatch/open_sides.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            const Bool expected = info.face[k] == -1 && !info.mark[k];
            EXPECT_EQ(open.IsOpen(p, k), expected) << "polygon " << p << ", side " << k;
            count += expected ? 1 : 0;
        }
    EXPECT_EQ(open.Count(), count);
}

// A 5 x 4 grid with its polygons shuffled and their corners turned, some cut into triangles,
// some turned over, with a flap on one inner edge (three polygons on it), a polygon squeezed
// to two points, one that runs along one edge twice and an unused point.
MeshData HardGrid(std::mt19937& random)
{
    MeshData mesh = QuadGrid(5, 4);
    std::vector<CPolygon> polygons;
    for (size_t i = 0; i < mesh.polygons.size(); ++i)
    {
        const CPolygon& q = mesh.polygons[i];
        if (i % 4 == 1)
        {
            polygons.push_back(CPolygon(q.a, q.b, q.c));
            polygons.push_back(CPolygon(q.a, q.c, q.d));
            continue;
        }
        const Int32 corners[] = {q.a, q.b, q.c, q.d};
        const Int32 turn = static_cast<Int32>(i % 3);
        if (i % 7 == 3)
            polygons.push_back(CPolygon(corners[turn], corners[(turn + 3) % 4],
                                        corners[(turn + 2) % 4], corners[(turn + 1) % 4]));
        else
            polygons.push_back(CPolygon(corners[turn], corners[(turn + 1) % 4],
                                        corners[(turn + 2) % 4], corners[(turn + 3) % 4]));
    }
    const Int32 extra = static_cast<Int32>(mesh.points.size());
    mesh.points.push_back(Vector(2.5, 2.5, 1));
    mesh.points.push_back(Vector(9, 9, 9)); // used by nothing
    mesh.points.push_back(Vector(3, 3, 1));
    polygons.push_back(CPolygon(7, 8, extra));
    polygons.push_back(CPolygon(3, 3, 4, 4));
    polygons.push_back(CPolygon(extra, extra + 2, extra, extra + 2));
    std::shuffle(polygons.begin(), polygons.end(), random);
    mesh.polygons = polygons;
    return mesh;
}

} // namespace

TEST(OpenSides, AreTheOnesTheHostsAdjacencyReports)
{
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
        ExpectTheHostsOpenSides(HardGrid(random));
    }
}

TEST(OpenSides, BadInputOrShortMemoryFindNothing)
{
    const MeshData mesh = QuadGrid(2, 2);
    const Int32 pointCount = static_cast<Int32>(mesh.points.size());
    OpenSides open;
    std::vector<CPolygon> bad = mesh.polygons;
    bad[1].c = pointCount;
    EXPECT_FALSE(open.Find(pointCount, bad.data(), static_cast<Int32>(bad.size())));
    bad[1].c = -1;
    EXPECT_FALSE(open.Find(pointCount, bad.data(), static_cast<Int32>(bad.size())));
    EXPECT_FALSE(open.Find(-1, mesh.polygons.data(), 4));
    EXPECT_FALSE(open.Find(pointCount, mesh.polygons.data(), -1));
    EXPECT_FALSE(open.Find(pointCount, nullptr, 4));
    EXPECT_EQ(open.Count(), 0);
    for (Int64 n = 1; n <= 3; ++n)
    {
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(n);
        EXPECT_FALSE(open.Find(pointCount, mesh.polygons.data(), 4)) << n;
        HostFailAllocationAt(0);
        EXPECT_EQ(open.Count(), 0);
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
    EXPECT_TRUE(open.Find(pointCount, mesh.polygons.data(), 4));
    EXPECT_EQ(open.Count(), 8);
}
