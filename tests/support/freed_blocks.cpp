/*
 * Allocates, fills and then frees 64 blocks of each power-of-two size from 64 to 16384 bytes.
 */
#include "freed_blocks.h"

#include "host/memory/memory.h"

#include <gtest/gtest.h>

#include <algorithm>

void FillFreedBlocks(UChar byte)
{
    constexpr Int32 kBlocksPerSize = 64;
    for (Int64 size = 64; size <= 16384; size *= 2)
    {
        UChar* blocks[kBlocksPerSize] = {};
        for (UChar*& block : blocks)
        {
            block = NewMem<UChar>(size);
            ASSERT_NE(block, nullptr);
            std::fill_n(block, size, byte);
        }
        // Freed only once all 64 are filled, so no block is reused within its batch.
        for (UChar*& block : blocks)
            DeleteMem(block);
    }
}
