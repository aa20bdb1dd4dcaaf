// The seam edges of a MultiPatch: the edges along the enabled parts of the recorded seams,
// selected for the seam mode, and the clean-up of the points a seam bevel leaves.
#pragma once

#include "host/host.h"

// Selects the edges of result along the enabled seam ranges of the seam point list (its first
// used entries), matching points within max(0.01, tolerance); answers whether it selected
// any. Until seam edges are built, it selects none.
inline Bool SelectSeamEdges(PolygonObject*, const Vector*, Int32, Float)
{
    return false;
}

// Collapses the polygons a seam bevel of that offset leaves at the ends of the seam ranges;
// false when its neighbour table or work list cannot be built. Until then, it changes nothing.
inline Bool FixSeamBevelPoints(PolygonObject*, const Vector*, Int32, Float)
{
    return true;
}
