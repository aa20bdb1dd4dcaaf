// Owners of what the patch code takes from the host: zero-filled memory blocks and length
// data, released when the owner goes out of scope.
#pragma once

#include "host/host.h"

#include <memory>

struct HostBlockDeleter
{
    template <typename T> void operator()(T* block) const { DeleteMem(block); }
};

// count zero-filled elements from the host allocator; null when memory is short.
template <typename T> using HostBlock = std::unique_ptr<T[], HostBlockDeleter>;

template <typename T> HostBlock<T> AllocHostBlock(Int64 count)
{
    return HostBlock<T>(NewMemClear<T>(count));
}

struct LengthDataDeleter
{
    void operator()(SplineLengthData* data) const { SplineLengthData::Free(data); }
};

// A length data object from SplineLengthData::Alloc; null when memory is short.
using LengthDataPtr = std::unique_ptr<SplineLengthData, LengthDataDeleter>;
