#include "host/memory/memory.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{

// The host allocates on one thread, so its counters are plain numbers.
Int64 g_allocations = 0;
Int64 g_live = 0;
Int64 g_failAt = 0;

// Every block carries its size class in a header in front of it. A freed block of a class
// waits in that class's list for the next allocation of the class, so that the many small
// blocks a build allocates and frees again do not go through the system allocator each time.
// Under AddressSanitizer every block goes back to the system at once, so that a use after
// free is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr Int32 kMostKept = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr Int32 kMostKept = 0;
#else
constexpr Int32 kMostKept = 64;
#endif
#else
constexpr Int32 kMostKept = 64;
#endif

constexpr std::size_t kHeader = 16; // keeps blocks aligned as the system aligns them
constexpr std::size_t kSmallest = 64;
constexpr Int32 kClasses = 9; // 64 bytes to 16 KB; larger blocks have no class

struct FreeBlock
{
    FreeBlock* next;
};

struct FreeList
{
    FreeBlock* first = nullptr;
    Int32 count = 0;
};

FreeList g_freeLists[kClasses];

// Large freed blocks stay with the process for the next build, as an application's allocator
// keeps them: handing each back to the system and faulting its pages in again on the next
// build costs more than a big mesh's own work.
Bool KeepFreedMemory()
{
    constexpr int kLargestHeapBlock = 256 << 20;
    return mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1 &&
           mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock) == 1;
}

[[maybe_unused]] const Bool g_freedMemoryKept = KeepFreedMemory();

// The smallest class that holds size bytes, or kClasses when none does.
Int32 ClassOf(std::size_t size)
{
    Int32 c = 0;
    for (std::size_t capacity = kSmallest; capacity < size && c < kClasses; capacity *= 2)
        ++c;
    return c;
}

std::size_t CapacityOf(Int32 c, std::size_t size)
{
    return c < kClasses ? kSmallest << c : size;
}

// Counts the allocation; false when a test made it fail.
Bool MayAllocate()
{
    const Int64 n = ++g_allocations;
    return !(g_failAt > 0 && n == g_failAt);
}

// A block of at least size bytes (a kept one when its class has one); cleared when clear is
// true. Null when the system has no memory.
void* Allocate(std::size_t size, Bool clear)
{
    size = size ? size : 1;
    const Int32 c = ClassOf(size);
    void* block = nullptr;
    if (c < kClasses && g_freeLists[c].first)
    {
        FreeList& list = g_freeLists[c];
        FreeBlock* kept = list.first;
        list.first = kept->next;
        --list.count;
        block = kept;
        if (clear)
            std::memset(block, 0, size);
    }
    else
    {
        const std::size_t bytes = kHeader + CapacityOf(c, size);
        void* raw = clear ? std::calloc(1, bytes) : std::malloc(bytes);
        if (!raw)
            return nullptr;
        std::memcpy(raw, &c, sizeof(c));
        block = static_cast<char*>(raw) + kHeader;
    }
    ++g_live;
    return block;
}

} // namespace

void* HostAllocClear(std::size_t size)
{
    return MayAllocate() ? Allocate(size, true) : nullptr;
}

void* HostAlloc(std::size_t size)
{
    return MayAllocate() ? Allocate(size, false) : nullptr;
}

void HostFree(void* block)
{
    if (!block)
        return;
    --g_live;
    char* raw = static_cast<char*>(block) - kHeader;
    Int32 c;
    std::memcpy(&c, raw, sizeof(c));
    if (c < kClasses && g_freeLists[c].count < kMostKept)
    {
        FreeList& list = g_freeLists[c];
        FreeBlock* kept = static_cast<FreeBlock*>(block);
        kept->next = list.first;
        list.first = kept;
        ++list.count;
        return;
    }
    std::free(raw);
}

void HostFailAllocationAt(Int64 n)
{
    g_failAt = n > 0 ? g_allocations + n : 0;
}

Int64 HostAllocationCount()
{
    return g_allocations;
}

Int64 HostLiveBlocks()
{
    return g_live;
}

void HostResetAllocationCounters()
{
    g_failAt = 0;
    g_allocations = 0;
}
