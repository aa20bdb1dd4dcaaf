// The host allocator. Every block and every plug-in object comes from here, so that tests
// can make any single allocation fail and check that nothing is left allocated.
#pragma once

#include "host/core/types.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// A zero-filled block of size bytes, or null when memory is short (or a test made this
// allocation fail).
void* HostAllocClear(std::size_t size);
// A block of size bytes whose contents are undefined, for the host's own buffers that it fills
// whole before reading; null like HostAllocClear, and counted with it.
void* HostAlloc(std::size_t size);
void HostFree(void* block);

// Test hooks. FailAllocationAt(n) makes the n-th allocation from now on fail (1 = the next
// one); 0 switches failing off. The counters count since the last ResetAllocationCounters.
void HostFailAllocationAt(Int64 n);
Int64 HostAllocationCount();
Int64 HostLiveBlocks();
void HostResetAllocationCounters();

// count zero-filled elements of T (trivial types only), or null.
template <typename T> T* NewMemClear(Int64 count)
{
    if (count < 0 || static_cast<UInt64>(count) > (static_cast<UInt64>(-1) >> 1) / sizeof(T))
        return nullptr;
    return static_cast<T*>(HostAllocClear(static_cast<std::size_t>(count) * sizeof(T)));
}

// count elements of T (trivial types only) whose contents are undefined, or null.
template <typename T> T* NewMem(Int64 count)
{
    if (count < 0 || static_cast<UInt64>(count) > (static_cast<UInt64>(-1) >> 1) / sizeof(T))
        return nullptr;
    return static_cast<T*>(HostAlloc(static_cast<std::size_t>(count) * sizeof(T)));
}

template <typename T> void DeleteMem(T*& block)
{
    HostFree(block);
    block = nullptr;
}

// An object constructed in a zero-filled block, or null when memory is short.
template <typename T, typename... Args> T* NewObjClear(Args&&... args)
{
    void* block = HostAllocClear(sizeof(T));
    if (!block)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

template <typename T> void DeleteObj(T*& object)
{
    if (object)
    {
        void* block;
        if constexpr (std::is_polymorphic_v<T>)
            block = dynamic_cast<void*>(object);
        else
            block = const_cast<void*>(static_cast<const void*>(object));
        object->~T();
        HostFree(block);
    }
    object = nullptr;
}
