// The delete command: removes the selected polygons of a polygon object.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_DELETE = 224,
};

// In POLYGONSELECTION mode, removes from data.op, a polygon object, its selected polygons; the
// others keep their order (so later ones move down), with their UVW records and their polygon
// and edge selections. The points and the point selection stay as they are. The container is
// not read. False, with data.op unchanged, in another mode, when data.op is no polygon object
// or memory is short.
Bool RunDeleteCommand(ModelingCommandData& data);
