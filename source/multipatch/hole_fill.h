// The holes of a MultiPatch: the open border sides of the merged mesh, grouped into numbered
// holes, and the caps that close the enabled ones.
//
// A hole is a run of consecutive border sides: a closed border loop is cut into several holes
// wherever two consecutive sides belong to one polygon. The container shows each hole as a
// checkbox (MULTIPATCH_HOLE_ENABLE + i) and its number at a label point
// (MULTIPATCH_HOLE_POS + i); ticks follow the hole numbers from build to build.
#pragma once

#include "host/host.h"

// Fills the enabled holes of op in place as bc's cap parameters ask: pre-fills with host
// command 450000000 when MULTIPATCH_CAP_PREFILL is not 0, numbers the holes (at most 500; the
// rest count as not enabled) and writes MULTIPATCH_HOLE_COUNT and one label point per hole,
// then pulls each enabled hole's border back into the surface and builds a cap of quads
// along the cap profile in the strip it frees, optimizes, copies UVWs to the new polygons
// when MULTIPATCH_UVW is on, and extrudes the whole mesh with ExtrudeHoleCaps when
// MULTIPATCH_CAP_FLAT is on. The edge selection (the seam edges) follows the new polygons.
// True also when there is nothing to do (no border side: count 0, old label points stay; cap
// mode 0 with offset 0: op unchanged after the numbering). False, with every buffer freed,
// when the adjacency, an allocation or the resize fails or the cap outgrows its room (counts
// beyond Int32 included); op may then be resized and partly filled, and the caller drops it.
Bool FillHoles(BaseDocument* doc, PolygonObject* op, BaseContainer& bc);
