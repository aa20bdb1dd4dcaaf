// The error codes of a MultiPatch build. GetVirtualObjects switches the object off and
// prints the code for every code above MULTIPATCH_ERROR_EMPTY_NULL.
#pragma once

#include "host/host.h"

enum : Int32
{
    MULTIPATCH_BUILD_OK = 0,
    MULTIPATCH_ERROR_EMPTY_NULL = 1,      // the clone is a Null without a child
    MULTIPATCH_ERROR_NO_POLYGONS = 2,     // no clone, or nothing in it to merge
    MULTIPATCH_ERROR_CHILD_COUNT = 3,     // the children and the merged objects differ in number
    MULTIPATCH_ERROR_OFFSET_TABLE = 4,    // the point offset table cannot be allocated
    MULTIPATCH_ERROR_BORDER_CHILDREN = 5, // a patch has fewer children than its border count
    MULTIPATCH_ERROR_STOPPED = 6,         // the build's thread asked to stop
    MULTIPATCH_ERROR_UVW_TAG = 7,         // the result's UVW tag cannot be created
};
