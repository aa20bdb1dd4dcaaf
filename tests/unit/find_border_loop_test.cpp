// The search for the start of the next chain of free border records.
#include "multipatch/find_border_loop.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// State 0 is free for the mask 1 that the tests search with, and state 1 is taken. Fields not set
// here are zeroed by the braces.
BorderEdge Record(Int32 start, Int32 end, Int32 state = 0, Bool valid = true)
{
    BorderEdge e{};
    e.start = start;
    e.end = end;
    e.state = state;
    e.valid = valid;
    return e;
}

// The search as a scan of all records for every step, to compare with.
Int32 ScanPredecessor(const std::vector<BorderEdge>& records, Int32 r)
{
    // When several valid records end at the point, the lowest index wins, even if that record is
    // taken. The caller checks the state, so a taken record here hides a free one behind it.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].valid && records[i].end == records[r].start)
            return static_cast<Int32>(i);
    return -1;
}

// Starts at the first free record k and steps back from predecessor to predecessor until the chain
// begins, comes round to k or uses up its budget.
Int32 ScanBorderLoop(const std::vector<BorderEdge>& records, Int32 mask)
{
    const Int32 n = static_cast<Int32>(records.size());
    Int32 k = 0;
    while (k < n && (!records[k].valid || (records[k].state & mask) != 0))
        ++k;
    if (k == n)
        return kNoFreeBorderRecord;
    Int32 cur = k;
    // The walk may enter a loop that does not contain k and would never end. With records 1-5, 2-1
    // and 1-2 it goes from 0 to 1, 2, 1; the fourth step exceeds the budget of 3 and reports the
    // overrun.
    for (Int32 budget = n;;)
    {
        const Int32 p = ScanPredecessor(records, cur);
        if (p < 0 || (records[p].state & mask) != 0)
            return cur;
        if (--budget < 0)
            return kBorderLoopOverrun;
        cur = p;
        // Coming back to k means a closed loop, where no record is a natural start, so the first
        // free one is the answer.
        if (cur == k)
            return k;
    }
}

class FindBorderLoopTest : public ::testing::Test
{
  protected:
    ~FindBorderLoopTest() override { FreeBorderLinks(links_); }

    Int32 Find(const std::vector<BorderEdge>& records, Int32 pointCount, Int32 mask = 1)
    {
        // A test may call this many times, so the links of the previous call are released before
        // new ones are built.
        FreeBorderLinks(links_);
        EXPECT_TRUE(InitBorderLinks(links_, records.data(), static_cast<Int32>(records.size()),
                                    pointCount));
        // A new set of records needs a new cursor; it is carried over only between searches of the
        // same records.
        Int32 cursor = 0;
        return FindBorderLoop(records.data(), static_cast<Int32>(records.size()), mask, links_,
                              cursor);
    }

    BorderLinks links_;
};

TEST_F(FindBorderLoopTest, Cases)
{
    struct Case
    {
        const char* name;
        std::vector<BorderEdge> records;
        Int32 expected;
    };
    // In the open chain, record 0 starts at 2, record 2 ends there and starts at 1, and record 1
    // ends there. Nothing ends at its start 0, so the answer is 1.
    const std::vector<Case> cases = {
        {"no record", {}, kNoFreeBorderRecord},
        {"every record taken", {Record(0, 1, 1), Record(1, 0, 1)}, kNoFreeBorderRecord},
        {"only invalid records free",
         {Record(0, 1, 0, false), Record(1, 0, 1)},
         kNoFreeBorderRecord},
        {"closed loop: the first free record", {Record(1, 2), Record(2, 0), Record(0, 1)}, 0},
        {"open chain: its first record", {Record(2, 3), Record(0, 1), Record(1, 2)}, 1},
        {"chain ends at a taken record",
         {Record(2, 3), Record(0, 1, 1), Record(1, 2), Record(3, 0)},
         2},
        {"taken records below are skipped", {Record(0, 1, 1), Record(3, 4), Record(4, 3)}, 1},
        {"an invalid predecessor does not count", {Record(1, 2), Record(0, 1, 0, false)}, 0},
        {"a loop through k with a chain into it", {Record(0, 1), Record(1, 0), Record(2, 0)}, 0},
        {"k's predecessors run into a loop without k: an overrun, not the end",
         {Record(1, 5), Record(2, 1), Record(1, 2)},
         kBorderLoopOverrun},
    };
    // Six points cover the indices 0 to 5 that the rows use.
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.records, 6), c.expected) << c.name;
}

TEST_F(FindBorderLoopTest, AgreesWithAScanOnRandomBordersAsRecordsAreTaken)
{
    std::mt19937 random(14);
    for (Int32 trial = 0; trial < 300; ++trial)
    {
        // With 2 to 8 points for up to 13 records, shared end points, loops and records that start
        // and end at the same point come up often.
        const Int32 points = 2 + trial % 7;
        std::uniform_int_distribution<Int32> point(0, points - 1);
        std::vector<BorderEdge> records;
        for (Int32 r = 0; r < 1 + trial % 13; ++r)
            records.push_back(
                Record(point(random), point(random), random() % 4 == 0 ? 1 : 0, random() % 6 != 0));
        const Int32 n = static_cast<Int32>(records.size());
        FreeBorderLinks(links_);
        ASSERT_TRUE(InitBorderLinks(links_, records.data(), n, points));
        // As the fill does: take the answer (and sometimes another record), search again.
        Int32 cursor = 0;
        // Each answer is a free record that is then taken, so at most n rounds can find one; the
        // extra round sees the final negative answer.
        for (Int32 round = 0; round <= n; ++round)
        {
            const Int32 expected = ScanBorderLoop(records, 1);
            ASSERT_EQ(FindBorderLoop(records.data(), n, 1, links_, cursor), expected)
                << "trial " << trial << " round " << round;
            if (expected < 0)
                break;
            // The links are built once per trial and not again as states change, so the search has
            // to read the current states from the records.
            records[expected].state |= 1;
            records[random() % n].state |= 1;
        }
    }
}

} // namespace
