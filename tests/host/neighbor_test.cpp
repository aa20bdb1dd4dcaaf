// Edge adjacency: the polygon across each side, each edge counted once, polygons per point.
#include "host/memory/memory.h"
#include "host/mesh/neighbor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace
{

// Two quads sharing the side 1-2 and a triangle on the second quad's side 5-2.
const std::vector<CPolygon> kQuadsAndTriangle = {{0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 6, 6}};

// What one side of a polygon must report: face is the polygon across it or -1, and mark is false
// on the first side that uses an edge and true on later ones. A side that is no edge, or whose
// polygon doesn't count, has -1 and true.
struct SideCase
{
    Int32 polygon, side, face;
    Bool mark;
};

void ExpectSides(Neighbor& n, const std::vector<SideCase>& cases)
{
    for (const SideCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "polygon " << c.polygon << " side " << c.side);
        const PolyInfo* info = n.GetPolyInfo(c.polygon);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->face[c.side], c.face);
        EXPECT_EQ(info->mark[c.side], c.mark);
    }
}

// Copies the list out so that it can be compared as a vector. A null list with count 0 gives an
// empty vector, as adding 0 to a null pointer is allowed.
std::vector<Int32> PointPolys(Neighbor& n, Int32 point)
{
    Int32* list = nullptr;
    Int32 count = -1;
    n.GetPointPolys(point, &list, &count);
    return {list, list + count};
}

Int32 Corner(const CPolygon& p, Int32 k)
{
    const Int32 corners[] = {p.a, p.b, p.c, p.d};
    return corners[k];
}

// The adjacency as plainly as it can be written: sides in order, each edge's first side from a
// map by its two points; the first later side on another polygon links to it.
struct Adjacency
{
    std::vector<PolyInfo> info;
    Int32 edgeCount = 0;
    std::vector<std::vector<Int32>> pointPolys;
};

Adjacency PlainAdjacency(Int32 pointCount, const std::vector<CPolygon>& polygons,
                         const std::vector<Bool>& counts)
{
    Adjacency a;
    // Starting from no neighbour and mark true gives the right answer for skipped polygons and for
    // sides from a point to itself, without touching them again.
    a.info.assign(polygons.size(), PolyInfo{{-1, -1, -1, -1}, {true, true, true, true}});
    // Maps an edge to the first side that used it, packed as 4 * polygon + side. Side 3 of polygon
    // 1 is 7, and 7 / 4 and 7 % 4 give the two back. The product is 64 bits wide so that a large
    // polygon index can't overflow it.
    std::map<std::pair<Int32, Int32>, Int64> firstSide;
    for (Int32 i = 0; i < static_cast<Int32>(polygons.size()); ++i)
        for (Int32 k = 0; counts[i] && k < 4; ++k)
        {
            const Int32 s = Corner(polygons[i], k), e = Corner(polygons[i], (k + 1) % 4);
            // For a triangle this is side 2, from the third corner to its repetition.
            if (s == e)
                continue;
            // Ordering the two points makes 1-2 and 2-1 the same key. An entry that exists is left
            // as it is, so the first side stays the owner however many follow.
            const auto [it, added] = firstSide.try_emplace(std::minmax(s, e), 4 * Int64{i} + k);
            a.info[i].mark[k] = !added;
            if (added)
            {
                ++a.edgeCount;
                continue;
            }
            PolyInfo& first = a.info[it->second / 4];
            // Only one partner is linked, and the link is set on both sides. A third polygon on
            // the edge finds the first side taken and keeps -1, though its mark is still
            // false-to-true like any later side. A polygon that uses the edge twice never becomes
            // its own neighbour.
            if (first.face[it->second % 4] < 0 && it->second / 4 != i)
            {
                first.face[it->second % 4] = i;
                a.info[i].face[k] = static_cast<Int32>(it->second / 4);
            }
        }
    a.pointPolys.resize(pointCount);
    for (Int32 q = 0; q < pointCount; ++q)
        for (Int32 i = 0; i < static_cast<Int32>(polygons.size()); ++i)
        {
            const CPolygon& p = polygons[i];
            // One test over the four corners lists a polygon once even if it uses the point at
            // several of them, and the ascending i fixes the order of the list.
            if (counts[i] && (p.a == q || p.b == q || p.c == q || p.d == q))
                a.pointPolys[q].push_back(i);
        }
    return a;
}

// A mesh with the hard cases: a grid (edges used once and twice) with fins on some of its
// sides (three and four times), triangles, sides from a point to itself, polygons that use a
// side twice, a polygon on one point, empty slots and a fan of many triangles round one point
// (some twice); with shuffle, points renumbered and polygons reordered at random.
std::vector<CPolygon> HardMesh(std::mt19937& random, Int32 size, Bool shuffle, Int32& pointCount)
{
    std::vector<CPolygon> polygons;
    // Points per row, one more than cells. With size 3 a row has 4 points, and cell i = 1, j = 2
    // starts at point 9 and has the corners 9, 10, 14 and 13.
    const Int32 row = size + 1;
    for (Int32 j = 0; j < size; ++j)
        for (Int32 i = 0; i < size; ++i)
        {
            const Int32 a = i + row * j;
            if ((i + j) % 5 == 0)
                polygons.push_back({a, a + 1, a + row + 1, a + row + 1}); // triangle
            else
                polygons.push_back({a, a + 1, a + row + 1, a + row});
        }
    // The next unused point number: the grid takes 0 to row * row - 1, and fins and fan add their
    // points from here on.
    Int32 extra = row * row;
    std::uniform_int_distribution<Int32> point(0, row * row - 1);
    for (Int32 n = 0; n < size * 2; ++n)
    {
        // The next point by number, or the previous one for the very last point, so b is always in
        // the grid. When a ends a row, b starts the next one, and the fins then stand on no grid
        // side.
        const Int32 a = point(random), b = a + 1 < row * row ? a + 1 : a - 1;
        polygons.push_back({b, a, extra, extra}); // a fin, in the other direction
        polygons.push_back({a, b, extra + 1, extra + 2});
        // The two fins used three new points, one for the triangle and two for the quad.
        extra += 3;
    }
    for (Int32 n = 0; n < size; ++n)
    {
        const Int32 a = point(random), b = point(random), c = point(random);
        // In turn: a side from a to itself; the side a-b used four times by one polygon; a-b and
        // b-c used twice each; and a polygon without any edge. The three points are drawn freely
        // and may coincide, which adds further such cases.
        polygons.push_back({a, a, b, c});
        polygons.push_back({a, b, a, b});
        polygons.push_back({a, b, c, b});
        polygons.push_back({c, c, c, c});
    }
    // The smallest fan has 23 triangles, so one point has a long polygon list even in the smallest
    // mesh.
    const Int32 centre = point(random), fan = 3 * size + 20;
    for (Int32 n = 0; n < fan; ++n)
    {
        // The remainder closes the ring: the last triangle's third corner is the first rim point
        // again.
        polygons.push_back({centre, extra + n, extra + (n + 1) % fan, extra + (n + 1) % fan});
        // Swapping the first two corners gives the same three edges again, so the spokes of these
        // triangles are used at least three times.
        if (n % 7 == 0)
            polygons.push_back({extra + n, centre, extra + (n + 1) % fan, extra + (n + 1) % fan});
    }
    extra += fan;
    // Placed in the middle so that real polygons follow them. They have no edges, yet they count
    // as polygons of point 0, since the point lists go by corners.
    polygons.insert(polygons.begin() + polygons.size() / 2, 3, CPolygon(0, 0, 0, 0));
    pointCount = extra + 2; // two points no polygon uses
    if (!shuffle)
        return polygons;
    // A permutation of all point numbers: the mesh keeps its shape, but its numbers no longer
    // follow the order in which it was built.
    std::vector<Int32> rename(pointCount);
    std::iota(rename.begin(), rename.end(), 0);
    std::shuffle(rename.begin(), rename.end(), random);
    for (CPolygon& p : polygons)
        p = {rename[p.a], rename[p.b], rename[p.c], rename[p.d]};
    std::shuffle(polygons.begin(), polygons.end(), random);
    return polygons;
}

} // namespace

TEST(NeighborTest, AnswersAsThePlainSideBySideSearchOnShuffledHardMeshes)
{
    // A fixed seed, so that a failing mesh comes up again on the next run.
    std::mt19937 random(7);
    for (const Bool shuffle : {false, true})
        for (const Bool withSelection : {false, true})
            for (const Int32 size : {1, 3, 12})
            {
                SCOPED_TRACE(testing::Message() << "size " << size << " selection " << withSelection
                                                << " shuffled " << shuffle);
                Int32 pointCount = 0;
                const std::vector<CPolygon> polygons = HardMesh(random, size, shuffle, pointCount);
                const Int32 polygonCount = static_cast<Int32>(polygons.size());
                BaseSelect selection;
                std::vector<Bool> counts(polygonCount, true);
                for (Int32 i = 0; withSelection && i < polygonCount; ++i)
                {
                    // Leaves out about one polygon in four. Selection and counts are filled
                    // together, because one feeds Init and the other the plain search. Without a
                    // selection, counts stays true throughout.
                    counts[i] = random() % 4 != 0;
                    if (counts[i])
                        selection.Select(i);
                }
                const Adjacency expected = PlainAdjacency(pointCount, polygons, counts);
                Neighbor n;
                // A null selection stands for all polygons, which differs from an empty one.
                ASSERT_TRUE(n.Init(pointCount, polygons.data(), polygonCount,
                                   withSelection ? &selection : nullptr));
                EXPECT_EQ(n.GetEdgeCount(), expected.edgeCount);
                for (Int32 i = 0; i < polygonCount; ++i)
                    for (Int32 k = 0; k < 4; ++k)
                    {
                        SCOPED_TRACE(testing::Message() << "polygon " << i << " side " << k);
                        // ASSERT stops at the first difference, as one wrong link in a large mesh
                        // would otherwise be followed by many more.
                        ASSERT_EQ(n.GetPolyInfo(i)->face[k], expected.info[i].face[k]);
                        ASSERT_EQ(n.GetPolyInfo(i)->mark[k], expected.info[i].mark[k]);
                    }
                for (Int32 q = 0; q < pointCount; ++q)
                    ASSERT_EQ(PointPolys(n, q), expected.pointPolys[q]) << "point " << q;
            }
}

TEST(NeighborTest, SidesKnowThePolygonAcrossAndEachEdgeCountsOnce)
{
    Neighbor n;
    ASSERT_TRUE(n.Init(7, kQuadsAndTriangle.data(), 3));
    // Side 1 of polygon 0 (1-2) meets side 3 of polygon 1 (2-1). Each names the other as its face,
    // but only the later one is marked, so going through the unmarked sides visits each edge once.
    ExpectSides(n, {
                       {0, 0, -1, false},
                       {0, 1, 1, false},
                       {0, 2, -1, false},
                       {0, 3, -1, false},
                       {1, 2, 2, false},
                       {1, 3, 0, true},
                       {2, 0, 1, true},
                       {2, 1, -1, false},
                       {2, 2, -1, true}, // a triangle's side 2 is no edge
                       {2, 3, -1, false},
                   });
    // The sides number 4 + 4 + 3 = 11, and two edges are shared, which leaves 9.
    EXPECT_EQ(n.GetEdgeCount(), 9);
    EXPECT_EQ(n.GetPolyInfo(3), nullptr);
    EXPECT_EQ(n.GetPolyInfo(-1), nullptr);
}

TEST(NeighborTest, PointsListTheirPolygonsOnceEach)
{
    Neighbor n;
    // One point more than the polygons use, so 7 is a valid point without polygons, while 8 is out
    // of range. Both give an empty list.
    ASSERT_TRUE(n.Init(8, kQuadsAndTriangle.data(), 3));
    EXPECT_EQ(PointPolys(n, 2), (std::vector<Int32>{0, 1, 2}));
    // Point 6 fills the last two corners of the triangle, which must still be listed once.
    EXPECT_EQ(PointPolys(n, 6), (std::vector<Int32>{2}));
    EXPECT_EQ(PointPolys(n, 0), (std::vector<Int32>{0}));
    EXPECT_TRUE(PointPolys(n, 7).empty()) << "a point no polygon uses";
    EXPECT_TRUE(PointPolys(n, 8).empty()) << "no such point";
}

TEST(NeighborTest, WithASelectionOnlyTheSelectedPolygonsCount)
{
    BaseSelect selection;
    selection.Select(0);
    selection.Select(1);
    Neighbor n;
    ASSERT_TRUE(n.Init(7, kQuadsAndTriangle.data(), 3, &selection));
    // The triangle isn't selected: quad 1 has no neighbour across its side 2, and the triangle's
    // own sides read like sides that are no edge.
    ExpectSides(n, {{1, 2, -1, false}, {1, 3, 0, true}, {2, 0, -1, true}, {2, 1, -1, true}});
    // Two quads with one shared edge: 4 + 4 - 1.
    EXPECT_EQ(n.GetEdgeCount(), 7);
    EXPECT_EQ(PointPolys(n, 6), std::vector<Int32>{});
}

TEST(NeighborTest, MoreThanTwoPolygonsOnASideAndARebuild)
{
    const std::vector<CPolygon> fin = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    Neighbor n;
    ASSERT_TRUE(n.Init(5, fin.data(), 3));
    // All three use the edge 0-1. The first two are linked to each other; the third is marked as a
    // later side but has no face.
    ExpectSides(n, {{0, 0, 1, false}, {1, 0, 0, true}, {2, 0, -1, true}});

    // Building again on the same object replaces the old result. The fin alone has 7 edges, so
    // leftovers would show in the count.
    ASSERT_TRUE(n.Init(7, kQuadsAndTriangle.data(), 3));
    EXPECT_EQ(n.GetEdgeCount(), 9);
}

TEST(NeighborTest, BadInputAndShortMemoryFailWithNothingLeft)
{
    // With 7 points the last valid index is 6, so corner 7 is just out of range.
    const std::vector<CPolygon> outside = {{0, 1, 2, 7}};
    Neighbor n;
    EXPECT_FALSE(n.Init(7, outside.data(), 1));
    EXPECT_EQ(n.GetPolyInfo(0), nullptr);
    EXPECT_FALSE(n.Init(-1, kQuadsAndTriangle.data(), 3));
    EXPECT_FALSE(n.Init(7, nullptr, 3));
    // No points and no polygons is a valid, empty mesh, and the null array is then accepted; with
    // a count of 3 it was not.
    EXPECT_TRUE(n.Init(0, nullptr, 0));

    // Taken while n is still alive, so whatever it holds is part of the count on both sides of the
    // comparison.
    const Int64 liveAtStart = HostLiveBlocks();
    Int64 failing = 1;
    for (;; ++failing)
    {
        SCOPED_TRACE(failing);
        // A new object for each attempt, so that nothing built earlier can hide what a failed Init
        // leaves behind.
        Neighbor attempt;
        HostFailAllocationAt(failing);
        const Bool built = attempt.Init(7, kQuadsAndTriangle.data(), 3);
        HostFailAllocationAt(0);
        if (built)
        {
            EXPECT_EQ(attempt.GetEdgeCount(), 9);
            break;
        }
        EXPECT_EQ(attempt.GetPolyInfo(0), nullptr);
        // Checked while attempt still exists: the failed Init must have released its blocks itself
        // and not left them to the destructor.
        EXPECT_EQ(HostLiveBlocks(), liveAtStart);
    }
    // At least the first four allocations have each made Init fail, so the loop really went
    // through several points of failure.
    EXPECT_GT(failing, 4);
    // The successful attempt went out of scope at the break, so this shows that its destructor
    // gave everything back.
    EXPECT_EQ(HostLiveBlocks(), liveAtStart);
}
