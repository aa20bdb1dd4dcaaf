// Edge adjacency: the polygon across each side, each edge counted once, polygons per point.
#include "host/memory/memory.h"
#include "host/mesh/neighbor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Two quads sharing the side 1-2 and a triangle on the second quad's side 5-2.
const std::vector<CPolygon> kQuadsAndTriangle = {{0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 6, 6}};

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

std::vector<Int32> PointPolys(Neighbor& n, Int32 point)
{
    Int32* list = nullptr;
    Int32 count = -1;
    n.GetPointPolys(point, &list, &count);
    return {list, list + count};
}

} // namespace

TEST(NeighborTest, SidesKnowThePolygonAcrossAndEachEdgeCountsOnce)
{
    Neighbor n;
    ASSERT_TRUE(n.Init(7, kQuadsAndTriangle.data(), 3));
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
    EXPECT_EQ(n.GetEdgeCount(), 9);
    EXPECT_EQ(n.GetPolyInfo(3), nullptr);
    EXPECT_EQ(n.GetPolyInfo(-1), nullptr);
}

TEST(NeighborTest, PointsListTheirPolygonsOnceEach)
{
    Neighbor n;
    ASSERT_TRUE(n.Init(8, kQuadsAndTriangle.data(), 3));
    EXPECT_EQ(PointPolys(n, 2), (std::vector<Int32>{0, 1, 2}));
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
    ExpectSides(n, {{1, 2, -1, false}, {1, 3, 0, true}, {2, 0, -1, true}, {2, 1, -1, true}});
    EXPECT_EQ(n.GetEdgeCount(), 7);
    EXPECT_EQ(PointPolys(n, 6), std::vector<Int32>{});
}

TEST(NeighborTest, MoreThanTwoPolygonsOnASideAndARebuild)
{
    const std::vector<CPolygon> fin = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    Neighbor n;
    ASSERT_TRUE(n.Init(5, fin.data(), 3));
    ExpectSides(n, {{0, 0, 1, false}, {1, 0, 0, true}, {2, 0, -1, true}});

    ASSERT_TRUE(n.Init(7, kQuadsAndTriangle.data(), 3));
    EXPECT_EQ(n.GetEdgeCount(), 9);
}

TEST(NeighborTest, BadInputAndShortMemoryFailWithNothingLeft)
{
    const std::vector<CPolygon> outside = {{0, 1, 2, 7}};
    Neighbor n;
    EXPECT_FALSE(n.Init(7, outside.data(), 1));
    EXPECT_EQ(n.GetPolyInfo(0), nullptr);
    EXPECT_FALSE(n.Init(-1, kQuadsAndTriangle.data(), 3));
    EXPECT_FALSE(n.Init(7, nullptr, 3));
    EXPECT_TRUE(n.Init(0, nullptr, 0));

    const Int64 liveAtStart = HostLiveBlocks();
    Int64 failing = 1;
    for (;; ++failing)
    {
        SCOPED_TRACE(failing);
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
        EXPECT_EQ(HostLiveBlocks(), liveAtStart);
    }
    EXPECT_GT(failing, 4);
    EXPECT_EQ(HostLiveBlocks(), liveAtStart);
}
