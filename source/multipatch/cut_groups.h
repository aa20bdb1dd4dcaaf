// The four cut groups of a MultiPatch: each cuts the merged mesh along its closed spline, or
// selects the part inside it, and deletes, disconnects, extrudes or bevels that region.
#pragma once

#include "host/host.h"

// Applies cut group g (MULTIPATCH_CUT_LINK + 20k) of the MultiPatch op's container data to
// mesh in place; false when the group fails. Until the groups are built, it changes nothing.
inline Bool ApplyCutGroup(BaseDocument*, BaseObject*, PolygonObject*, BaseContainer&, Int32)
{
    return true;
}
