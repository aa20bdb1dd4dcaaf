// The stored seam and hole counts, read as loop bounds.
#include "multipatch/stored_counts.h"

#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StoredCounts, ReadWithinZeroAndFiveHundred)
{
    // The expected value is the stored one held within 0 to 500: 501 reads as 500, -1 as 0, and
    // both Int32 limits land on a bound.
    const struct
    {
        Int32 stored;
        Int32 read;
    } cases[] = {
        {0, 0},
        {3, 3},
        {500, 500},
        {501, 500},
        {-1, 0},
        {std::numeric_limits<Int32>::max(), 500},
        {std::numeric_limits<Int32>::min(), 0},
    };
    for (const auto& row : cases)
    {
        // Each count from its own id: the other holds 42.
        BaseContainer seams, holes;
        // No row expects 42, so a reader that looked under the other count's id would fail in
        // every row.
        seams.SetInt32(MULTIPATCH_SEAM_COUNT, row.stored);
        seams.SetInt32(MULTIPATCH_HOLE_COUNT, 42);
        holes.SetInt32(MULTIPATCH_HOLE_COUNT, row.stored);
        holes.SetInt32(MULTIPATCH_SEAM_COUNT, 42);
        EXPECT_EQ(ReadSeamCount(seams), row.read) << row.stored;
        EXPECT_EQ(ReadHoleCount(holes), row.read) << row.stored;
    }
}

TEST(StoredCounts, AbsentReadsZero)
{
    // With nothing stored, both loop bounds must be 0.
    const BaseContainer bc;
    EXPECT_EQ(ReadSeamCount(bc), 0);
    EXPECT_EQ(ReadHoleCount(bc), 0);
}
