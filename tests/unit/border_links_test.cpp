/*
 * Checks how the links over a list of border records find the record that follows or precedes a
 * side. The links are built once from the records; the tests then mark records invalid and query
 * again, so validity has to be read at query time. One scene has points shared by several records,
 * the other adds polygons that decide between two openings at one point. The remaining tests cover
 * refused input and failed allocations, after which no blocks may stay allocated.
 */
#include "multipatch/border_links.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

BorderEdge Side(Int32 start, Int32 end, Bool valid = true)
{
    BorderEdge record{};
    record.start = start;
    record.end = end;
    record.valid = valid;
    return record;
}

// Two squares 0-1-2-3 and 4-5-6-7 touching at point 0, plus a second record from 1 to 2 that
// comes later in record order.
std::vector<BorderEdge> TouchingLoops()
{
    // Records 0 to 3 close the first loop; 8, 4, 5, 6, 7 close the second through point 0. So
    // records 0 and 8 both start at point 0, while 3 and 7 both end there. Records 1 and 9 are the
    // duplicates.
    return {Side(0, 1), Side(1, 2), Side(2, 3), Side(3, 0), Side(4, 5),
            Side(5, 6), Side(6, 7), Side(7, 0), Side(0, 4), Side(1, 2)};
}

struct LinksCase
{
    const char* what;
    std::vector<Int32> invalid; // records made invalid after the links were built
    Int32 record;
    Int32 successor;
    Int32 predecessor;
};

TEST(BorderLinks, NeighboursAreTheFirstValidRecordsInRecordOrder)
{
    // A result of -1 means no neighbour. Record 7 ends at point 0, where records 0 and 8 start:
    // with 0 invalid its successor is 8. Record 3 starts at point 3, where record 2 alone ends, so
    // without 2 it has no predecessor.
    const LinksCase cases[] = {
        {"a plain side", {}, 1, 2, 0},
        {"two starts at a touching point: the lower", {}, 3, 0, 2},
        {"two ends at a touching point: the lower", {}, 0, 1, 3},
        {"the lower start invalid: the next one", {0}, 7, 8, 6},
        {"the only end invalid: none", {2}, 3, 0, -1},
        {"a later duplicate: the first", {}, 2, 3, 1},
        {"the first duplicate invalid: the later one", {1}, 2, 3, 9},
    };
    for (const LinksCase& c : cases)
    {
        std::vector<BorderEdge> records = TouchingLoops();
        BorderLinks links;
        // The last argument is the point count: 8 allows the points 0 to 7.
        ASSERT_TRUE(InitBorderLinks(links, records.data(), static_cast<Int32>(records.size()), 8));
        for (Int32 r : c.invalid)
            records[r].valid = false;
        EXPECT_EQ(FindSuccessor(links, records.data(), c.record), c.successor) << c.what;
        EXPECT_EQ(FindPredecessor(links, records.data(), c.record), c.predecessor) << c.what;
        FreeBorderLinks(links);
        // Freeing has to clear the pointer, so that a later free finds nothing to release.
        EXPECT_EQ(links.startFirst, nullptr);
    }
}

// A fan of six triangles (0, i, i + 1) round point 0 without triangles 0 and 3: two openings
// touch at point 0, each between two fans of two triangles. The records are the open sides of
// polygons 0 to 3 (triangles 1, 2, 4 and 5) in record order.
struct TouchingFan
{
    std::vector<CPolygon> polygons{CPolygon(0, 2, 3, 3), CPolygon(0, 3, 4, 4), CPolygon(0, 5, 6, 6),
                                   CPolygon(0, 6, 1, 1)};
    // The sides 0-3 and 0-6 are shared by two triangles and therefore have no record. The gap of
    // triangle 3 lies between record 3 (4 to 0) and record 4 (0 to 5), that of triangle 0 between
    // record 7 (1 to 0) and record 0 (0 to 2).
    std::vector<BorderEdge> records{Open(0, 0, 2), Open(0, 2, 3), Open(1, 3, 4), Open(1, 4, 0),
                                    Open(2, 0, 5), Open(2, 5, 6), Open(3, 6, 1), Open(3, 1, 0)};

    static BorderEdge Open(Int32 polygon, Int32 start, Int32 end)
    {
        BorderEdge record = Side(start, end);
        record.polygon = polygon;
        return record;
    }
};

TEST(BorderLinks, AtATouchingPointTheNeighboursStayOnTheOpeningOfTheSide)
{
    struct Case
    {
        const char* what;
        Bool mesh;                  // polygons given
        std::vector<Int32> invalid; // records made invalid after the links were built
        Int32 record;
        Int32 successor;
        Int32 predecessor;
    };
    // Record 3 ends at point 0, where records 0 and 4 start. Record order alone gives 0, which
    // belongs to the other opening; with the polygons the answer is 4, across the gap. If 4 is
    // invalid the result is -1, because falling back to 0 would join the two openings.
    const Case cases[] = {
        {"from the lower fan's end: across its opening", true, {}, 3, 4, 2},
        {"from the upper fan's end: across its opening", true, {}, 7, 0, 6},
        {"to the lower fan's start: across its opening", true, {}, 0, 1, 7},
        {"to the upper fan's start: across its opening", true, {}, 4, 5, 3},
        {"the side across invalid: none, not the other opening's", true, {4}, 3, -1, 2},
        {"the side across invalid, backwards: none", true, {7}, 0, 1, -1},
        {"without the mesh: the first in record order", false, {}, 3, 0, 2},
        {"without the mesh, backwards: the first in record order", false, {}, 0, 1, 3},
    };
    for (const Case& c : cases)
    {
        TouchingFan fan;
        BorderLinks links;
        ASSERT_TRUE(InitBorderLinks(links, fan.records.data(), 8, 7,
                                    c.mesh ? fan.polygons.data() : nullptr, 4));
        for (Int32 r : c.invalid)
            fan.records[r].valid = false;
        EXPECT_EQ(FindSuccessor(links, fan.records.data(), c.record), c.successor) << c.what;
        EXPECT_EQ(FindPredecessor(links, fan.records.data(), c.record), c.predecessor) << c.what;
        FreeBorderLinks(links);
    }
    EXPECT_EQ(HostLiveBlocks(), 0);
}

TEST(BorderLinks, FailedMemoryForTheFansAtATouchingPointFailsCleanly)
{
    TouchingFan fan;
    // Each pass fails one allocation further on. The bound relies on at least four allocations for
    // this scene: with fewer, the last pass would succeed and break the expectation below.
    for (Int32 failAt = 1; failAt <= 4; ++failAt)
    {
        BorderLinks links;
        HostResetAllocationCounters();
        HostFailAllocationAt(failAt);
        EXPECT_FALSE(InitBorderLinks(links, fan.records.data(), 8, 7, fan.polygons.data(), 4));
        // Switched off before the checks, so that the failure cannot reach later allocations.
        HostFailAllocationAt(0);
        EXPECT_EQ(links.startFirst, nullptr);
        EXPECT_EQ(HostLiveBlocks(), 0);
    }
}

TEST(BorderLinks, RefusesPointsOutsideTheCountAndFailedMemory)
{
    std::vector<BorderEdge> records = TouchingLoops();
    const Int32 n = static_cast<Int32>(records.size());
    BorderLinks links;
    EXPECT_FALSE(InitBorderLinks(links, records.data(), n, 7)); // point 7 is used
    // This bad start stays in place for the next call as well; the records are made anew before
    // the memory test.
    records[4].start = -1;
    EXPECT_FALSE(InitBorderLinks(links, records.data(), n, 8));
    EXPECT_FALSE(InitBorderLinks(links, records.data(), -1, 8));
    EXPECT_EQ(links.startFirst, nullptr);

    records = TouchingLoops();
    HostResetAllocationCounters();
    HostFailAllocationAt(1);
    EXPECT_FALSE(InitBorderLinks(links, records.data(), n, 8));
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), 0);
    EXPECT_EQ(links.startFirst, nullptr);

    // An empty list is valid even with a null pointer, and the second free below must do nothing.
    EXPECT_TRUE(InitBorderLinks(links, nullptr, 0, 0));
    FreeBorderLinks(links);
    FreeBorderLinks(links);
    EXPECT_EQ(HostLiveBlocks(), 0);
}

} // namespace
