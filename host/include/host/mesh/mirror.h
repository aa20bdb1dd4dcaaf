// The mirror command: adds a mirrored copy of a polygon object to itself.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_MIRROR = 237,

    MDATA_MIRROR_WELD = 2071,      // Bool: points near the plane are not copied
    MDATA_MIRROR_TOLERANCE = 2072, // Float: how near (negative or NaN: 0)
    MDATA_MIRROR_NORMAL = 2075,    // Vector: the plane's normal (any length)
};

// Appends to data.op, a polygon object whose polygons name only its points, its mirror image in the
// plane through the object's origin with normal 2075: every point reflected, after the old ones and
// in their order, and every polygon after the old ones, in their order, on the reflected points
// with its corners reversed so that it faces the other way: (a, d, c, b), a triangle (a, c, b, b).
// With 2071 a point whose distance from the plane is within 2072 (<=) is not copied: its images are
// the point itself. The point selection is copied onto the images of the selected points, and UVW
// records and the polygon and edge selections of the old polygons onto their images (a side keeps
// its points, so side k of a quad becomes side 3 - k; a triangle's sides 0 and 3 change places).
// Old points and polygons keep their indices. The other keys of the container are not read. A
// normal of no length (no container) changes nothing. False, with data.op unchanged, when data.op
// is no polygon object, the counts would pass the Int32 range, or memory is short.
Bool RunMirrorCommand(ModelingCommandData& data);
