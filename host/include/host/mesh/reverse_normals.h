// The reverse command: turns the selected polygons of a polygon object round.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_REVERSENORMALS = 217,
};

// In POLYGONSELECTION mode, reverses the corner order of data.op's selected polygons:
// (a, b, c, d) becomes (d, c, b, a) and a triangle (a, b, c, c) becomes (c, b, a, a). The UVW
// records follow their corners and a selected side stays selected on the same two points:
// side k of a quad becomes side 2 - k (side 3 stays 3); a triangle's sides 0 and 1 change
// places and its side 3 stays. The container is not read. False, with data.op unchanged, in
// another mode or when data.op is no polygon object.
Bool RunReverseNormalsCommand(ModelingCommandData& data);
