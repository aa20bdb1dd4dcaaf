#include "host/memory/memory.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<Int64> g_allocations{0};
std::atomic<Int64> g_live{0};
std::atomic<Int64> g_failAt{0};
} // namespace

namespace
{

// Counts the allocation; false when a test made it fail.
Bool MayAllocate()
{
    const Int64 n = ++g_allocations;
    const Int64 failAt = g_failAt.load();
    return !(failAt > 0 && n == failAt);
}

void* Counted(void* block)
{
    if (block)
        ++g_live;
    return block;
}

} // namespace

void* HostAllocClear(std::size_t size)
{
    return MayAllocate() ? Counted(std::calloc(1, size ? size : 1)) : nullptr;
}

void* HostAlloc(std::size_t size)
{
    return MayAllocate() ? Counted(std::malloc(size ? size : 1)) : nullptr;
}

void HostFree(void* block)
{
    if (!block)
        return;
    --g_live;
    std::free(block);
}

void HostFailAllocationAt(Int64 n)
{
    g_failAt = n > 0 ? g_allocations.load() + n : 0;
}

Int64 HostAllocationCount()
{
    return g_allocations.load();
}

Int64 HostLiveBlocks()
{
    return g_live.load();
}

void HostResetAllocationCounters()
{
    g_failAt = 0;
    g_allocations = 0;
}
