// The holes of a MultiPatch: open border loops of the merged mesh, numbered, and filled or
// capped as the MultiPatch's container asks.
#pragma once

#include "host/host.h"

// Fills the enabled holes of op in place and writes the hole count and label points into bc;
// false on a failed host call or allocation. Until holes are built, it changes nothing.
inline Bool FillHoles(BaseDocument*, PolygonObject*, BaseContainer&)
{
    return true;
}
