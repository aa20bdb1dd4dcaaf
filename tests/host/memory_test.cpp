// The stand-in host's allocator and its failure hook.
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HostMemory, TheNthAllocationFailsOnce)
{
    // Counting starts at 1 with the next allocation, so 2 lets the first one through. The third
    // succeeds without a reset, which shows that the hook fires once.
    HostFailAllocationAt(2);
    void* first = HostAllocClear(8);
    void* second = HostAllocClear(8);
    void* third = HostAllocClear(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    // Only the first and third calls returned a block; the second is null and owns nothing.
    HostFree(first);
    HostFree(third);
    HostFailAllocationAt(0);
}

TEST(HostMemory, UnclearedBlocksAreCountedAndFailLikeClearedOnes)
{
    // Compared with a count taken at the start, since other code may already hold blocks.
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    EXPECT_EQ(HostAlloc(64), nullptr);
    void* block = HostAlloc(64);
    ASSERT_NE(block, nullptr);
    // One more and not two: the failed request above must not be counted.
    EXPECT_EQ(HostLiveBlocks(), live + 1);
    HostFree(block);
    EXPECT_EQ(HostLiveBlocks(), live);
    HostFailAllocationAt(0);
}

// Freed blocks are handed out again; a cleared allocation must not see what the block held.
TEST(HostMemory, ClearedBlocksAreZeroEvenWhenTheyWereUsedBefore)
{
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{100}, std::size_t{5000}, std::size_t{100000}})
    {
        SCOPED_TRACE(size);
        // The first round may get fresh memory. The later ones can be handed the block that the
        // round before filled with 0xab, where a missing clear would show.
        for (Int32 round = 0; round < 3; ++round)
        {
            auto* bytes = static_cast<unsigned char*>(HostAllocClear(size));
            ASSERT_NE(bytes, nullptr);
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(bytes[i], 0) << "byte " << i;
            std::memset(bytes, 0xab, size);
            HostFree(bytes);
        }
    }
}
