// The numbers of the holes of a mesh: its border sides in runs between polygon corners, each
// run one hole, numbered in a fixed order so that the user's ticks follow the holes from
// build to build while the mesh stays the same.
#pragma once

#include "multipatch/border_sides.h"

#include "host/host.h"

// Numbers the holes of sides (records all valid, states 0): the loop of record 0 first,
// starting right after a polygon corner when it has one, then each later chain or loop from
// its first free record; a run ends where two consecutive sides share a polygon. Hole i
// (from 0) is enabled by MULTIPATCH_HOLE_ENABLE + i of bc (absent: false) and gets its label
// point, the position in points (the mesh's, as collected) of the point half way along it, at
// MULTIPATCH_HOLE_POS + i. At
// most 500 holes are numbered; later runs count as not enabled and get no label. Writes
// MULTIPATCH_HOLE_COUNT, then leaves valid true on the records of enabled holes only, every
// state 0 and the links rewound. Answers the hole count; -1 when a chain of records cannot be
// followed (FindBorderLoop's overrun): the numbering stops there, the records it did not reach
// count as not enabled, and the count and labels are those of the holes numbered so far.
Int32 NumberHoles(BorderSides& sides, const Vector* points, BaseContainer& bc);
