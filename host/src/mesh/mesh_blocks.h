// Work arrays of the modelling commands: host blocks that free themselves.
#pragma once

#include "host/memory/memory.h"

template <typename T> struct Block
{
    // count zero-filled elements; ok is false when memory is short (never for count <= 0).
    explicit Block(Int64 count)
        : data(count > 0 ? NewMemClear<T>(count) : nullptr), ok(count <= 0 || data)
    {
    }
    ~Block() { DeleteMem(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    T* data;
    Bool ok;
};
