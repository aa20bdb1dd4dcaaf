// The inside/outside state of every polygon after the spline cut: spread from one seed
// polygon across shared sides, flipping across the sides of the cut chain.
#pragma once

#include "host/host.h"

class SideAdjacency;

// Spreads the seed's state over the polygons connected to it, depth first, on a stack of its
// own (so any mesh size is safe). The cut chain is the new points from firstNew on, consecutive
// along the chain; a side is a chain side when both its points are at least firstNew and
// differ by exactly 1 or by exactly wrap (the closing side; wrap = new points - 1). Before a
// polygon is visited it is labelled by each visited neighbour: across a chain side an outside
// neighbour makes it inside and an inside one leaves it alone, across any other side it takes
// the neighbour's state. Labels set a flag to 0 or CUT_FLAG_INSIDE, a visit adds
// CUT_FLAG_VISITED. The seed's flag must already carry CUT_FLAG_VISITED; adjacency is
// built on polygons and lists the polygons round every point from firstNew on. Polygons not
// connected to the seed keep their flags.
// Answers false, having raised the out-of-memory error, when its memory cannot be had (the
// flags then may be partly written); true otherwise.
Bool FloodFillInside(const CPolygon* polygons, Int32 seed, Int32 firstNew, Int32 wrap, UChar* flags,
                     const SideAdjacency& adjacency);
