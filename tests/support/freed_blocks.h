// Dirtying the host's free lists, so that a test sees what an allocation leaves unwritten.
#pragma once

#include "host/core/types.h"

// Hands the host's freed blocks of every kept size class back filled with the byte, so that
// the next allocations of those sizes start out with it instead of zeros.
void FillFreedBlocks(UChar byte);
