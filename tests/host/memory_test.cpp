// The stand-in host's allocator and its failure hook.
#include "host/host.h"

#include <gtest/gtest.h>

TEST(HostMemory, TheNthAllocationFailsOnce)
{
    HostFailAllocationAt(2);
    void* first = HostAllocClear(8);
    void* second = HostAllocClear(8);
    void* third = HostAllocClear(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    HostFree(first);
    HostFree(third);
    HostFailAllocationAt(0);
}
