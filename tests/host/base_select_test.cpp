// Selections: membership and the runs of consecutive elements.
#include "host/scene/base_select.h"

#include "host/memory/memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

namespace
{

// Tests a selection against plain sets and lists of runs, with elements placed around the borders
// of its blocks of 4096 states. The helper here asks for run 0, 1, 2 and so on until GetRange
// answers false, which yields the runs in order. Other tests call GetRange out of turn or change
// the selection between calls, as an answer must not depend on the call before it. The array tests
// write states out and read them back, and compare a bulk read with the same changes made one
// element at a time.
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
    // Selecting an element again succeeds too but counts once, so 4, 4 and 9 give a count of 2.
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

TEST(BaseSelectTest, SelectsAfterBlocksGoAwayAndCopiesStaySeparate)
{
    // Each step selects next to where the one before it did, after something that drops or
    // moves that element's block of 4096.
    BaseSelect s;
    s.Select(5000);
    s.Deselect(5000); // its block empties and goes
    // 5001 belongs to the same block as 5000, so the block has to be made anew; writing to the
    // dropped one would lose the element.
    s.Select(5001);
    EXPECT_EQ(s.Elements(), (std::set<Int32>{5001}));

    s.DeselectAll();
    s.Select(5002);
    EXPECT_EQ(s.Elements(), (std::set<Int32>{5002}));

    BaseSelect copy = s;
    // Both new elements fall into the block that holds 5002, so a block shared between the two
    // would show 5003 and 5004 on both sides.
    copy.Select(5003);
    s.Select(5004);
    EXPECT_EQ(s.Elements(), (std::set<Int32>{5002, 5004}));
    EXPECT_EQ(copy.Elements(), (std::set<Int32>{5002, 5003}));

    BaseSelect moved = std::move(copy);
    moved.Select(5005);
    copy.Select(5006);
    EXPECT_EQ(moved.Elements(), (std::set<Int32>{5002, 5003, 5005}));
    EXPECT_EQ(copy.Elements(), (std::set<Int32>{5002, 5003, 5006})) << "a move copies";

    // The contents trade places: s now has 5002, 5003 and 5005, and moved has 5002 and 5004. The
    // next two selects must follow the contents to their new owners.
    s.Swap(moved);
    s.Select(5007);
    moved.Select(5008);
    EXPECT_EQ(s.Elements(), (std::set<Int32>{5002, 5003, 5005, 5007}));
    EXPECT_EQ(moved.Elements(), (std::set<Int32>{5002, 5004, 5008}));

    s = moved;
    s.Select(5009);
    EXPECT_EQ(s.Elements(), (std::set<Int32>{5002, 5004, 5008, 5009}));
    EXPECT_EQ(moved.Elements(), (std::set<Int32>{5002, 5004, 5008}));
    EXPECT_EQ(s.GetCount(), 4);
}

TEST(BaseSelectTest, RangesAreRunsOfConsecutiveElementsCutAtTheMaximum)
{
    struct Case
    {
        const char* name;
        std::vector<Int32> elements;
        // The last element that counts, itself included: with 1 the run 0 to 2 ends at 1, and the
        // runs from 5 on are not reported.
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
        // In the last case a run ends at INT_MAX, where stepping to the element after it would
        // overflow an Int32.
        EXPECT_EQ(Ranges(s, c.maxElement), c.ranges);
    }
}

TEST(BaseSelectTest, RunsCrossBlocksAndAskingOutOfTurnGivesTheSameRuns)
{
    BaseSelect s;
    for (Int32 e = 4090; e <= 8200; ++e) // across two block borders
        s.Select(e);
    s.Select(4088);
    s.Select(1 << 20);
    s.Select(-3);
    // 4090 to 8200 are 4111 elements, and 4088 and 1 << 20 make 4113; the negative element is not
    // taken.
    EXPECT_EQ(s.GetCount(), 4113);
    EXPECT_FALSE(s.IsSelected(-3));
    const std::vector<std::pair<Int32, Int32>> runs = {
        {4088, 4088}, {4090, 8200}, {1 << 20, 1 << 20}};
    EXPECT_EQ(Ranges(s), runs);
    Int32 a = 0, b = 0;
    ASSERT_TRUE(s.GetRange(2, INT_MAX, &a, &b));
    EXPECT_EQ(a, 1 << 20);
    ASSERT_TRUE(s.GetRange(0, INT_MAX, &a, &b)) << "back to the start";
    EXPECT_EQ(a, 4088);
    ASSERT_TRUE(s.GetRange(1, INT_MAX, &a, &b));
    s.Deselect(5000); // a change between two calls splits the run
    // Run 1 was 4090 to 8200 and now ends at 4999, so run 2 is its second half and no longer 1 <<
    // 20.
    ASSERT_TRUE(s.GetRange(2, INT_MAX, &a, &b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(5001, 8200));
    EXPECT_FALSE(s.GetRange(-1, INT_MAX, &a, &b));
    ASSERT_TRUE(s.GetRange(0, 4095, &a, &b)); // run 1 cut short
    ASSERT_TRUE(s.GetRange(1, 4095, &a, &b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(4090, 4095));
    ASSERT_TRUE(s.GetRange(2, INT_MAX, &a, &b)) << "another maximum starts again";
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(5001, 8200));
    // The loop also passes 4089 and 5000, which are not selected; deselecting those must not
    // disturb the count.
    for (Int32 e = 4088; e <= 8200; ++e)
        s.Deselect(e);
    EXPECT_EQ(Ranges(s), (std::vector<std::pair<Int32, Int32>>{{1 << 20, 1 << 20}}));
    EXPECT_EQ(s.GetCount(), 1);
}

TEST(BaseSelectTest, ArraysSaveAndRestoreTheFirstStates)
{
    BaseSelect s;
    for (const Int32 e : {1, 3, 6, 70})
        s.Select(e);
    // One byte per element from 0 to 7, so 70 is left out. The caller owns the array and releases
    // it with DeleteMem.
    UChar* states = s.ToArray(8);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(std::vector<UChar>(states, states + 8), (std::vector<UChar>{0, 1, 0, 1, 0, 0, 1, 0}));
    s.DeselectAll();
    // 0 lies within the eight states and is cleared by its zero byte, while 71 lies beyond them
    // and survives.
    s.Select(0);
    s.Select(71);
    ASSERT_TRUE(s.FromArray(states, 8));
    EXPECT_EQ(s.Elements(), (std::set<Int32>{1, 3, 6, 71})) << "states from 8 on stay";
    DeleteMem(states);

    UChar* none = s.ToArray(0);
    // A count of zero still gives an array to release, which sets it apart from the null for a
    // negative count.
    EXPECT_NE(none, nullptr);
    DeleteMem(none);
    EXPECT_EQ(s.ToArray(-1), nullptr);
    EXPECT_FALSE(s.FromArray(nullptr, 4));
    EXPECT_FALSE(s.FromArray(states, -1));
    // The refused calls changed nothing: 1, 3, 6 and 71 are still selected.
    EXPECT_EQ(s.GetCount(), 4);

    HostFailAllocationAt(1);
    EXPECT_EQ(s.ToArray(8), nullptr);
    HostFailAllocationAt(0);
}

TEST(BaseSelectTest, ArraysGiveTheStatesOneSelectOrDeselectEachWould)
{
    // Counts on and off the word and block borders, over selections reaching past the count;
    // any non-zero byte selects, and every second block of 4096 states is all zero, so that a
    // block that held elements goes.
    struct Case
    {
        const char* name;
        Int32 count;
        std::vector<Int32> before;
    } const cases[] = {
        {"nothing", 0, {3, 5000}},
        {"part of a word", 7, {2, 6, 7, 63}},
        {"one word", 64, {0, 64, 65}},
        {"a word and a bit", 65, {}},
        {"one block", 4096, {4095, 4096, 9000}},
        {"past a block", 4097, {4097, 4100}},
        {"blocks emptied and made", 12289, {1, 4500, 8191, 8192, 12288, 12289, 20000}},
    };
    const UChar values[] = {0, 1, 0, 2, 0x80, 0, 0, 0xff, 0, 0, 0, 3};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UChar> states(static_cast<size_t>(c.count));
        // Adding e / 64 shifts the pattern from one word to the next, so a mix-up of words shows.
        // Elements 4096 to 8191 are all zero, which empties the block of 4500 and 8191 in the last
        // case.
        for (Int32 e = 0; e < c.count; ++e)
            states[e] = (e / 4096) % 2 == 1 ? 0 : values[(e * 7 + e / 64) % 12];
        BaseSelect expected, s;
        for (const Int32 e : c.before)
        {
            expected.Select(e);
            s.Select(e);
        }
        for (Int32 e = 0; e < c.count; ++e)
        {
            if (states[e])
                expected.Select(e);
            else
                expected.Deselect(e);
        }
        // With a count of 0 the vector is empty and its pointer may be null, yet the call has to
        // succeed and keep 3 and 5000.
        ASSERT_TRUE(s.FromArray(states.data(), c.count));
        EXPECT_EQ(s.Elements(), expected.Elements());
        EXPECT_EQ(s.GetCount(), expected.GetCount());
        EXPECT_EQ(Ranges(s), Ranges(expected));
        s.Select(c.count + 1); // a Select afterwards lands in the block it names
        expected.Select(c.count + 1);
        EXPECT_EQ(s.Elements(), expected.Elements());
    }
}
