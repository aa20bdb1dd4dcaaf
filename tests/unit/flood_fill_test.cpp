// The inside/outside fill after the spline cut: flips across the cut chain only, the depth-first
// labelling order, and meshes far deeper than any call stack.
#include "multipatch/flood_fill.h"

#include "multipatch/cut_split_record.h"
#include "multipatch/side_adjacency.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

constexpr UChar kOutside = CUT_FLAG_VISITED;
constexpr UChar kInside = CUT_FLAG_VISITED | CUT_FLAG_INSIDE;

// A grid of columns x rows quads on (columns + 1) x (rows + 1) points; pointIndex renumbers
// the grid point (x, y) (row-major by default).
std::vector<CPolygon> Grid(Int32 columns, Int32 rows, const std::vector<Int32>& pointIndex = {})
{
    const Int32 width = columns + 1;
    auto index = [&](Int32 x, Int32 y)
    { return pointIndex.empty() ? y * width + x : pointIndex[y * width + x]; };
    std::vector<CPolygon> polygons;
    for (Int32 y = 0; y < rows; ++y)
        for (Int32 x = 0; x < columns; ++x)
            polygons.emplace_back(index(x, y), index(x + 1, y), index(x + 1, y + 1),
                                  index(x, y + 1));
    return polygons;
}

Int32 MaxPoint(const std::vector<CPolygon>& polygons)
{
    Int32 most = 0;
    for (const CPolygon& p : polygons)
        most = std::max({most, p.a, p.b, p.c, p.d});
    return most;
}

// The fill as its description reads, recursively, for small meshes.
struct RecursiveFill
{
    const std::vector<CPolygon>& polygons;
    Int32 firstNew, wrap;
    std::vector<UChar>& flags;
    Neighbor& neighbor;

    Bool ChainSide(Int32 from, Int32 to) const
    {
        const Int32 gap = std::abs(from - to);
        return from >= firstNew && to >= firstNew && gap != 0 && (gap == 1 || gap == wrap);
    }
    void Visit(Int32 p)
    {
        const PolyInfo info = *neighbor.GetPolyInfo(p);
        const Int32 corners[5] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d,
                                  polygons[p].a};
        for (Int32 s = 0; s < 4; ++s)
        {
            const Int32 q = info.face[s];
            if (q < 0 || (flags[q] & 1))
                continue;
            if (!ChainSide(corners[s], corners[s + 1]))
                flags[q] = flags[p] & 2;
            else if (!(flags[p] & 2))
                flags[q] = 2;
        }
        for (Int32 s = 0; s < 4; ++s)
        {
            const Int32 q = info.face[s];
            if (q < 0 || (flags[q] & 1))
                continue;
            flags[q] |= 1;
            Visit(q);
        }
    }
};

} // namespace

TEST(FloodFillInside, TheChainAroundTheMiddleCellsSeparatesThem)
{
    // 4 x 4 cells; the 8 grid points around the middle 2 x 2 cells are the new points 100 to
    // 107 in loop order, so the loop closes from 107 back to 100 (wrap 7).
    const Int32 loop[8][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
    std::vector<Int32> pointIndex(25);
    for (Int32 i = 0; i < 25; ++i)
        pointIndex[i] = i;
    for (Int32 k = 0; k < 8; ++k)
        pointIndex[loop[k][1] * 5 + loop[k][0]] = 100 + k;
    const std::vector<CPolygon> polygons = Grid(4, 4, pointIndex);
    SideAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(108, polygons.data(), 16, 100));
    auto middle = [](Int32 i) { return i / 4 >= 1 && i / 4 <= 2 && i % 4 >= 1 && i % 4 <= 2; };
    for (const UChar seedFlag : {kOutside, kInside})
        for (const Int32 seed : {0, 5, 15})
        {
            std::vector<UChar> flags(16, 0);
            flags[seed] = seedFlag;
            ASSERT_TRUE(FloodFillInside(polygons.data(), seed, 100, 7, flags.data(), adjacency));
            const Bool seedInside = seedFlag == kInside;
            for (Int32 i = 0; i < 16; ++i)
                EXPECT_EQ(flags[i], (middle(i) == middle(seed)) == seedInside ? kInside : kOutside)
                    << "seed " << seed << " flag " << Int32(seedFlag) << " polygon " << i;
        }
}

TEST(FloodFillInside, WhichSharedSidesFlip)
{
    // Two quads sharing the side from -> to (as quad 0 runs it); new points from 10 on, wrap 5.
    struct Case
    {
        Int32 from, to;
        Bool flips;
        const char* what;
    } cases[] = {
        {10, 11, true, "consecutive new points"},
        {12, 11, true, "consecutive, running back"},
        {10, 15, true, "the closing side"},
        {15, 10, true, "the closing side, running back"},
        {10, 12, false, "new points neither consecutive nor at the wrap distance"},
        {9, 10, false, "an old and a new point"},
        {3, 4, false, "two old points"},
    };
    for (const Case& c : cases)
    {
        const std::vector<CPolygon> polygons{{0, c.from, c.to, 1}, {c.to, c.from, 2, 5}};
        SideAdjacency adjacency;
        ASSERT_TRUE(adjacency.Init(20, polygons.data(), 2, 10));
        ASSERT_EQ(adjacency.Across(0)[1], 1) << c.what;
        std::vector<UChar> flags{kOutside, 0};
        ASSERT_TRUE(FloodFillInside(polygons.data(), 0, 10, 5, flags.data(), adjacency));
        EXPECT_EQ(flags[1], c.flips ? kInside : kOutside) << c.what;
        // From an inside polygon a chain side leaves the neighbour's label as it was.
        flags = {kInside, CUT_FLAG_INSIDE | 0x40};
        ASSERT_TRUE(FloodFillInside(polygons.data(), 0, 10, 5, flags.data(), adjacency));
        EXPECT_EQ(flags[1], c.flips ? (CUT_FLAG_INSIDE | 0x40 | CUT_FLAG_VISITED) : kInside)
            << c.what;
    }
}

TEST(FloodFillInside, PolygonsNotConnectedToTheSeedKeepTheirFlags)
{
    // Two separate quads, and a third sharing a side with the seed.
    const std::vector<CPolygon> polygons{{0, 1, 2, 3}, {10, 11, 12, 13}, {1, 4, 5, 2}};
    SideAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(14, polygons.data(), 3, 10));
    std::vector<UChar> flags{kInside, CUT_FLAG_INSIDE, 0x20};
    ASSERT_TRUE(FloodFillInside(polygons.data(), 0, 10, 3, flags.data(), adjacency));
    EXPECT_EQ(flags[1], CUT_FLAG_INSIDE);
    EXPECT_EQ(flags[2], kInside); // labelled 2 (clearing 0x20), then visited
}

TEST(FloodFillInside, LabelsAndOrderMatchTheDepthFirstDescription)
{
    // Random renumberings of a small grid put chain sides in odd places, so that polygons are
    // labelled several times before their visit; the last label must count as in the
    // recursive description. Every other round the grid is scrambled (triangles, turned-over
    // polygons, a side used three times, one a polygon runs twice) and two quads that share
    // all four sides are added. The flags the fill starts from hold stray bits, and a few
    // polygons besides the seed are already visited (as the vote marks them), which the fill
    // must neither label nor pass through. The adjacency lists the polygons round the points
    // from somewhere at or before firstNew.
    std::mt19937 random(7);
    for (Int32 round = 0; round < 200; ++round)
    {
        const Int32 columns = 3 + random() % 6;
        const Int32 rows = 2 + random() % 6;
        std::vector<CPolygon> polygons = Grid(columns, rows);
        if (round % 2 == 1)
        {
            polygons = ScrambledQuadGrid(columns, rows, random).polygons;
            const Int32 extra = MaxPoint(polygons) + 1;
            polygons.emplace_back(extra, extra + 1, extra + 2, extra + 3);
            polygons.emplace_back(extra + 1, extra, extra + 3, extra + 2);
        }
        std::vector<Int32> pointIndex(MaxPoint(polygons) + 1);
        for (std::size_t i = 0; i < pointIndex.size(); ++i)
            pointIndex[i] = static_cast<Int32>(i);
        std::shuffle(pointIndex.begin(), pointIndex.end(), random);
        for (CPolygon& p : polygons)
            p = CPolygon(pointIndex[p.a], pointIndex[p.b], pointIndex[p.c], pointIndex[p.d]);
        const Int32 count = static_cast<Int32>(polygons.size());
        const Int32 pointCount = MaxPoint(polygons) + 1;
        const Int32 firstNew = static_cast<Int32>(random() % pointCount);
        const Int32 wrap = static_cast<Int32>(random() % (pointCount - firstNew + 1));
        const Int32 seed = static_cast<Int32>(random() % count);
        Neighbor neighbor;
        ASSERT_TRUE(neighbor.Init(pointCount, polygons.data(), count));
        SideAdjacency adjacency;
        const Int32 listedFrom = static_cast<Int32>(random() % (firstNew + 1));
        ASSERT_TRUE(adjacency.Init(pointCount, polygons.data(), count, listedFrom));
        std::vector<UChar> flags(count, 0);
        const UChar starts[] = {0, CUT_FLAG_INSIDE, CUT_FLAG_INSIDE | 0x40, 0x30};
        for (UChar& f : flags)
            f = random() % 16 == 0 ? (random() % 2 ? kInside : kOutside) : starts[random() % 4];
        flags[seed] = random() % 2 ? kInside : kOutside;
        std::vector<UChar> expected = flags;
        RecursiveFill{polygons, firstNew, wrap, expected, neighbor}.Visit(seed);
        ASSERT_TRUE(
            FloodFillInside(polygons.data(), seed, firstNew, wrap, flags.data(), adjacency));
        ASSERT_EQ(flags, expected) << "round " << round;
    }
}

TEST(FloodFillInside, FillsThreeHundredThousandPolygonsInOnePiece)
{
    const std::vector<CPolygon> polygons = Grid(600, 500);
    SideAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(601 * 501, polygons.data(), 300000, 601 * 501));
    std::vector<UChar> flags(300000, 0);
    flags[0] = kInside;
    ASSERT_TRUE(FloodFillInside(polygons.data(), 0, 601 * 501, 0, flags.data(), adjacency));
    for (Int32 i = 0; i < 300000; ++i)
        ASSERT_EQ(flags[i], kInside) << i;
}

TEST(FloodFillInside, EachFailedAllocationAnswersFalseAndLeavesNothing)
{
    const std::vector<CPolygon> polygons = Grid(100, 100);
    SideAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(101 * 101, polygons.data(), 10000, 101 * 101));
    for (Int64 failAt = 1;; ++failAt)
    {
        std::vector<UChar> flags(10000, 0);
        flags[0] = kInside;
        const Int64 before = HostLiveBlocks(); // the neighbour table's
        HostClearRaisedErrors();
        HostFailAllocationAt(failAt);
        const Bool filled =
            FloodFillInside(polygons.data(), 0, 101 * 101, 0, flags.data(), adjacency);
        HostFailAllocationAt(0);
        EXPECT_EQ(HostLiveBlocks(), before) << failAt;
        if (filled)
            break;
        EXPECT_EQ(HostRaisedErrors().size(), 1u) << failAt;
        ASSERT_LT(failAt, 100);
    }
}
