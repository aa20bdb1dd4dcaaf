// The pre-fill command: closes the small holes of a polygon object.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_PREFILL = 450000000,

    MDATA_PREFILL_SIDES = 1100, // Float: the most sides of a hole that is filled
};

// On data.op, a polygon object whose polygons name only its points: every closed border loop
// (open sides, as Neighbor finds them, chained end to start; at a point with several open
// sides leaving, the first in polygon and side order not yet taken) of at least three and at
// most 1100 sides gets a point at the mean of its points and a fan of triangles (b, a, m, m)
// around it, one per side a -> b, so that they face as the polygons around the hole. Loops
// are filled in the order of their first side (polygon, then side); each loop's point and
// triangles are appended in turn. A side count is compared with 1100 as a Float: 4.5 fills
// loops of up to 4 sides, NaN, a negative value and an absent key none, infinity all. Old
// points and polygons keep their indices and selections; the triangles get zero UVW records
// and no selection. The mode is not read. False, with data.op unchanged, when data.op is no
// polygon object, the counts would pass the Int32 range, or memory is short.
Bool RunPrefillCommand(ModelingCommandData& data);
