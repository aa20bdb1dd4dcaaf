// The error codes both patch builds share; the builds add their own from 8 on.
#pragma once

#include "host/host.h"

enum : Int32
{
    PATCH_BUILD_OK = 0,
    PATCH_ERROR_NO_BORDERS = 1,    // the clone has no first child
    PATCH_ERROR_BORDER_SPLINE = 2, // a border child does not stand for a spline with points
    PATCH_ERROR_MESH_ALLOC = 3,    // the polygon object cannot be allocated (or is too big)
    PATCH_ERROR_GRID = 4,          // the grid builder fails, or a subdivision count below 1
    PATCH_ERROR_LENGTH_ALLOC = 5,  // the length data cannot be allocated
    PATCH_ERROR_LENGTH_INIT = 6,   // the length data cannot measure a border spline
    PATCH_ERROR_UV_ALLOC = 7,      // the UV buffer cannot be allocated
};
