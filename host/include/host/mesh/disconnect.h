// The disconnect command: detaches the selected polygons of a polygon object from the rest.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_DISCONNECT = 228,

    MDATA_DISCONNECT_PRESERVEGROUPS = 2028, // Bool: the selection stays together (only mode)
};

// In POLYGONSELECTION mode, detaches data.op's selected polygons from the unselected ones as
// one piece: each point used by a selected and an unselected polygon gets a copy (same
// position, unselected), appended in rising order of the points, and the
// selected polygons use the copies in its place. Polygons keep their indices, UVW records and
// selections; the selected polygons stay selected. The container is not read (the selection is
// always kept together). False, with data.op unchanged, in another mode, when data.op is no
// polygon object, a corner names no point, the point count would pass the Int32 range, or
// memory is short.
Bool RunDisconnectCommand(ModelingCommandData& data);
