// Work arrays of the modelling commands: host blocks that free themselves.
#pragma once

#include "host/memory/memory.h"

enum class BlockFill
{
    zero,
    none, // for arrays the command writes whole before it reads them
};

template <typename T> struct Block
{
    // count elements, zero-filled unless fill is none; ok is false when memory is short (never
    // for count <= 0).
    explicit Block(Int64 count, BlockFill fill = BlockFill::zero)
        : data(count > 0 ? (fill == BlockFill::zero ? NewMemClear<T>(count) : NewMem<T>(count))
                         : nullptr),
          ok(count <= 0 || data)
    {
    }
    ~Block() { DeleteMem(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    T* data;
    Bool ok;
};
