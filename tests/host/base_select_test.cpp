// Selections: membership and the runs of consecutive elements.
#include "host/scene/base_select.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace
{

std::vector<std::pair<Int32, Int32>> Ranges(const BaseSelect& s, Int32 maxElement = INT_MAX)
{
    std::vector<std::pair<Int32, Int32>> out;
    Int32 a = 0, b = 0;
    for (Int32 r = 0; s.GetRange(r, maxElement, &a, &b); ++r)
        out.emplace_back(a, b);
    return out;
}

} // namespace

TEST(BaseSelectTest, SelectsDeselectsAndCounts)
{
    BaseSelect s;
    EXPECT_TRUE(s.Select(4));
    EXPECT_TRUE(s.Select(4));
    EXPECT_TRUE(s.Select(9));
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_TRUE(s.IsSelected(4));
    EXPECT_FALSE(s.IsSelected(5));
    s.Deselect(4);
    EXPECT_FALSE(s.IsSelected(4));
    s.DeselectAll();
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(BaseSelectTest, RangesAreRunsOfConsecutiveElementsCutAtTheMaximum)
{
    struct Case
    {
        const char* name;
        std::vector<Int32> elements;
        Int32 maxElement;
        std::vector<std::pair<Int32, Int32>> ranges;
    } const cases[] = {
        {"empty", {}, INT_MAX, {}},
        {"one element", {7}, INT_MAX, {{7, 7}}},
        {"runs", {0, 1, 2, 5, 7, 8}, INT_MAX, {{0, 2}, {5, 5}, {7, 8}}},
        {"cut inside a run", {0, 1, 2, 5, 7, 8}, 1, {{0, 1}}},
        {"the largest element", {INT_MAX - 1, INT_MAX}, INT_MAX, {{INT_MAX - 1, INT_MAX}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseSelect s;
        for (const Int32 e : c.elements)
            s.Select(e);
        EXPECT_EQ(Ranges(s, c.maxElement), c.ranges);
    }
}
