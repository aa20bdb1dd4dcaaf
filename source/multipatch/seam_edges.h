// The seam edges of a MultiPatch: the edges along the enabled parts of the recorded seams,
// selected for the seam mode, and the clean-up of the polygons a seam bevel leaves.
//
// Both read the seam point list (its first used entries): groups of a header and c points, the
// header truncated toward zero giving c, the first index st and the end index en of the seam's
// enabled range (en not above 0: a disabled seam). A range is taken clamped to [0, c].
#pragma once

#include "multipatch/mesh_adjacency.h"

#include "host/host.h"

// Selects in result's edge selection (cleared first) both sides of every inner edge, one with a
// polygon on either side, whose two end points both equal, each within max(0.01,
// weldTolerance), a point of one seam's enabled range. Answers whether it selected any edge;
// false also when the neighbour table cannot be built. Takes result's adjacency from
// adjacency, which the caller may hand on while result stays the same; without an enabled
// range point it needs none.
Bool SelectSeamEdges(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                     Float weldTolerance, MeshAdjacency& adjacency);
// The same with an adjacency of its own.
Bool SelectSeamEdges(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                     Float weldTolerance);

// After a seam bevel of bevelOffset, on the bevelled result: with the start corners of the
// selected edges (elements naming no polygon passed over) marked, moves the corners of
// - a polygon without a selected side whose two marked corners form one of its sides onto the
//   far corner (a triangle) or the midpoint of the far side (a quad), when that point, in world
//   space, lies within 1.2 * bevelOffset of the first point of an enabled range that starts
//   after its seam's first point, or of the last point of one that ends before its seam's last;
// - a polygon all of whose corners are marked: each side, in turn, toward the side's midpoint
//   where the polygon across it has no selected side.
// Changes nothing else. False, with the points untouched, when the neighbour table or the work
// list cannot be built; true otherwise.
Bool FixSeamBevelPoints(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                        Float bevelOffset);
