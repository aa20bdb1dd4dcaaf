// The extrude tool: moves the selected region of a polygon object along its normals and joins
// it to where it was by walls.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_EXTRUDE = 1011183,

    MDATA_EXTRUDE_OFFSET = 2033, // Float: how far the region moves (negative: against the normals)
};

// In POLYGONSELECTION mode, on data.op, a polygon object whose polygons name only its points:
// - each point of a selected polygon moves by the offset along the unit sum of the unit
//   normals (CalcFaceNormal) of the selected polygons that use it (not at all when that sum
//   is zero);
// - each such point on a boundary side of the region (a side of a selected polygon whose
//   neighbour, as Neighbor pairs them, is unselected or missing) gets a base point at its old
//   position, appended in rising order of the points, and every unselected polygon uses the
//   base point in its place;
// - for each boundary side a -> b, in rising order of the selected polygons and of their sides
//   (a triangle has sides 0, 1 and 3), a wall quad (b0, b, a, a0) is appended, a0 and b0 the
//   base points: side 1 runs along the region's side, side 3 along the base, sides 0 and 2
//   join the walls of the neighbouring boundary sides. So the wall of a second extrusion
//   stands on the first one's (side 3 against its side 1), and reversing a wall keeps side 1
//   on the region and side 3 on the base.
// Old polygons keep their indices and the selection stays on the region; walls get zero UVW
// records and no selection; the point selection stays as it is.
// The other keys of the container (2032, 2034, 2035, 2139, 2161, 2168 to 2171) are not read;
// without a container or offset the offset is 0 (the walls are still built). No selection
// changes nothing. False, with data.op unchanged, in another mode, for an offset that is not
// finite, when data.op is no polygon object, the counts would pass the Int32 range, or memory
// is short.
Bool RunExtrudeCommand(ModelingCommandData& data);
