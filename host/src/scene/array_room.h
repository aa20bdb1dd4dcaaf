// Room beyond their count for the arrays of meshes and their variable tags, so that a resize
// within it (the small growth of a cut or a hole cap) changes an array in place instead of
// copying it whole.
#pragma once

#include "host/core/types.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The elements to make room for when an array is allocated for count.
inline Int32 RoomFor(Int32 count)
{
    return count + std::min(count / 8, std::numeric_limits<Int32>::max() - count);
}

// Whether count elements stay in an array with room for room elements: they fit and use at
// least half of it, so that a large shrink still gives the memory back.
inline Bool FitsInPlace(Int32 count, Int32 room)
{
    return count <= room && 2 * Int64{count} >= room;
}

// Zeroes the new elements of a resize from oldCount to count (none when count <= oldCount) in
// an array of elements of elementSize bytes.
inline void ClearNewElements(void* array, size_t elementSize, Int32 oldCount, Int32 count)
{
    if (count > oldCount)
        std::memset(static_cast<char*>(array) + elementSize * static_cast<size_t>(oldCount), 0,
                    elementSize * static_cast<size_t>(count - oldCount));
}
