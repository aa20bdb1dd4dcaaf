// The triangulate command: splits every quad of a polygon object into two triangles.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_TRIANGULATE = 221,
};

// Changes data.op, a polygon object: in index order, a triangle (c = d) stays as it is and a
// quad (a, b, c, d) becomes the triangles (a, b, c) at its place and (a, c, d) right after
// it, so later polygons move up. UVW records split the same way; a selected polygon leaves
// both its triangles selected, a selected side stays selected on the triangle that has it, and
// the points and their selection stay as they are.
// The container is not read. False, with data.op unchanged, when data.op is no polygon
// object, the polygon count would pass the Int32 range, or memory is short.
Bool RunTriangulateCommand(ModelingCommandData& data);
