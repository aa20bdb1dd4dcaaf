// The flat cap's depth: the whole result mesh is copied, the copies are extruded inward by the
// cap size and depth, and the walls along the holes that were not filled are cut away again.
#pragma once

#include "multipatch/border_edge.h"

#include "host/host.h"

// Gives op depth after FillHoles made its flat rings: lays a copy of every polygon over copied
// points (with the UVWs of its original), extrudes the copies with host tool 1011183 by -d in
// cap mode 0, by -s and then -d (when d > 0) in mode 1, and additionally by -s in mode 2,
// runs command 217 on all that is new, merges coincident points and restores the edge
// selection of the old polygons. Then the extrusion polygons along the sides of the records
// whose valid is false (the borders of holes left open; their polygon and side name a polygon
// that existed before the fill) are deleted, so those holes stay open. records may be null
// when n is 0. Nothing changes, answering true, in mode 3, in any mode outside 0 to 2, and in
// mode 0 with d below 0.0001. False when the resize, the saved edge states, an extrusion or
// command 217 fails (counts beyond Int32 included): op is then shrunk back to its points and
// polygons and its edge selection restored.
Bool ExtrudeHoleCaps(BaseDocument* doc, PolygonObject* op, const BaseContainer& bc,
                     const BorderEdge* records, Int32 n);
