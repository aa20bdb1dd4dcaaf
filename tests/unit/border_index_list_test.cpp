/*
 * Checks the point index lists of patch borders against indices taken one by one from the grid
 * index functions. LayoutBorder picks the helper for a layout, Shifted moves its result to the
 * patch's place in the merged mesh, and List runs the code under test. The two are then compared
 * in both orders. Separate tests cover the point counts and the odd counts for which the helpers
 * give no expected border.
 */
#include "corvella/grid.h"
#include "multipatch/border_index_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

constexpr Int32 kFirst = 7; // the patch's first point in the merged mesh

// Border positions 0 to n of each layout, straight from the layouts the builds use.
std::vector<Int32> QuadBorder(Int32 u, Int32 v, Int32 side)
{
    std::vector<Int32> border;
    // Even sides run along u and odd ones along v: with u = 3 and v = 5 they have 4 and 6 points.
    // Sides 2 and 3 count down, so each side starts at the point where the one before it ended.
    const Int32 n = side % 2 == 0 ? u : v;
    for (Int32 i = 0; i <= n; ++i)
    {
        switch (side)
        {
        case 0:
            border.push_back(QuadGridIndex(i, 0, u));
            break;
        case 1:
            border.push_back(QuadGridIndex(u, i, u));
            break;
        case 2:
            border.push_back(QuadGridIndex(u - i, v, u));
            break;
        default:
            border.push_back(QuadGridIndex(0, v - i, u));
        }
    }
    return border;
}

// The sides join end to end here too: side 0 ends at p(0, n), side 1 runs from there to p(n, 0),
// and side 2 returns to p(0, 0).
std::vector<Int32> TriangleBorder(Int32 n, Int32 side)
{
    const TriangleGridIndex p{n};
    std::vector<Int32> border;
    for (Int32 i = 0; i <= n; ++i)
        border.push_back(side == 0 ? p(0, i) : side == 1 ? p(i, n - i) : p(n - i, 0));
    return border;
}

// Needs an even n of at least 2. Half the border lies in region k and half in region k + 1: n = 4
// gives r(k, 0, 0), r(k, 0, 1), r(k + 1, 2, 0), r(k + 1, 1, 0), r(k + 1, 0, 0), which is n + 1
// points.
std::vector<Int32> ThreeQuadBorder(Int32 n, Int32 k)
{
    const Int32 h = n / 2;
    const ThreeQuadGridIndex r{h};
    std::vector<Int32> border;
    border.push_back(r(k, 0, 0));
    for (Int32 i = 1; i < h; ++i)
        border.push_back(r(k, 0, i));
    border.push_back(r(k + 1, h, 0));
    for (Int32 i = h + 1; i < n; ++i)
        border.push_back(r(k + 1, n - i, 0));
    border.push_back(r(k + 1, 0, 0));
    return border;
}

std::vector<Int32> LayoutBorder(const PatchLayout& layout, Int32 side)
{
    if (layout.borderCount == 4)
        return QuadBorder(layout.u, layout.v, side);
    return layout.quadLayout == 0 ? TriangleBorder(layout.u, side)
                                  : ThreeQuadBorder(layout.u, side);
}

std::vector<Int32> List(const PatchLayout& layout, Int32 side, BorderListOrder order)
{
    // Sized by the announced length, then cut to the count the builder returns, so a disagreement
    // between the two shows up as a wrong list size.
    std::vector<Int32> list(static_cast<size_t>(BorderListLength(layout, side)));
    list.resize(
        static_cast<size_t>(BuildBorderIndexList(layout, side, kFirst, order, list.data())));
    return list;
}

std::vector<Int32> Shifted(std::vector<Int32> border)
{
    for (Int32& index : border)
        index += kFirst;
    return border;
}

TEST(LayoutPointCount, CountsEachLayoutsPoints)
{
    struct Case
    {
        PatchLayout layout;
        Int64 count;
    };
    // A quad grid has (u + 1)(v + 1) points, 4 * 6 = 24 for the first case. A triangle of 4 has 5
    // * 6 / 2 = 15, and three quad regions with h = 4 / 2 have 3 * h * h + 3 * h + 1 = 19.
    const Case cases[] = {
        {{4, 3, 5, 1}, 24},
        {{4, 1, 1, 1}, 4},
        {{3, 4, 4, 0}, 15},
        {{3, 1, 1, 0}, 3},
        {{3, 4, 4, 1}, 19},
        {{3, 2, 2, 1}, 7},
        // Counts no build leaves match no share.
        {{4, 0, 5, 1}, 0},
        {{4, 5, -1, 1}, 0},
        {{3, -2, -2, 0}, 0},
        {{2, 4, 4, 1}, 0},
        {{5, 4, 4, 1}, 0},
        // Beyond Int32, in 64 bits.
        {{4, 65535, 65536, 1}, Int64(65536) * 65537},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutPointCount(c.layout), c.count)
            << c.layout.borderCount << " " << c.layout.u << " " << c.layout.v;
}

TEST(BorderIndexList, FollowsEveryLayoutsBordersBothWays)
{
    const PatchLayout layouts[] = {
        {4, 1, 1, 1}, {4, 3, 5, 1}, {4, 6, 2, 1}, {3, 1, 1, 0}, {3, 2, 2, 0},
        {3, 5, 5, 0}, {3, 2, 2, 1}, {3, 4, 4, 1}, {3, 8, 8, 1},
    };
    for (const PatchLayout& layout : layouts)
        for (Int32 side = 0; side < layout.borderCount; ++side)
        {
            const std::vector<Int32> border = Shifted(LayoutBorder(layout, side));
            EXPECT_EQ(List(layout, side, BorderListOrder::Own), border)
                << layout.borderCount << " " << layout.u << " side " << side;
            const std::vector<Int32> reversed(border.rbegin(), border.rend());
            EXPECT_EQ(List(layout, side, BorderListOrder::Opposite), reversed)
                << layout.borderCount << " " << layout.u << " side " << side;
        }
}

TEST(BorderIndexList, StaysInsideThePatchsShareForOddRegionCounts)
{
    // No build makes three quad regions of an odd count; the lists still name only the
    // patch's own points.
    for (Int32 u = 1; u <= 9; u += 2)
    {
        // ThreeQuadBorder halves its count and cannot supply expected values here, so just the
        // length and the index range are checked.
        const PatchLayout layout{3, u, u, 1};
        const Int64 count = LayoutPointCount(layout);
        for (Int32 side = 0; side < 3; ++side)
            for (const BorderListOrder order : {BorderListOrder::Own, BorderListOrder::Opposite})
            {
                const std::vector<Int32> list = List(layout, side, order);
                EXPECT_EQ(list.size(), static_cast<size_t>(u + 1));
                for (const Int32 index : list)
                    EXPECT_TRUE(index >= kFirst && index < kFirst + count)
                        << u << " side " << side << ": " << index;
            }
    }
}

} // namespace
