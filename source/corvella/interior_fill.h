// The inside of a patch grid from its border points, and the grid's polygons: a quad grid as
// a bilinearly blended Coons patch of its four border rows, a triangle grid as a blend of six
// estimates from its three borders, and the three-quad layout as seams from the borders'
// middles to a centre point with a Coons patch in each region. Layouts as in grid.h.
#pragma once

#include "host/host.h"

// Grid position (i, j), i = 0..u, j = 0..v, is points[map[j * (u + 1) + i]], or without a
// map points[j * (u + 1) + i] (the quad layout's own order). The border positions must be set;
// writes the interior positions and the u * v quads (row by row) and answers u * v (0 when v <= 0).
// Trusts its input: the map names valid points and polygons has room for u * v quads.
Int32 FillPatchInterior(Vector* points, CPolygon* polygons, const Int32* map, Int32 u, Int32 v);

// Triangle layout with n intervals, n of 1 or more: the border positions must be set; writes the
// interior positions (for n of 3 or more) and the n^2 triangles (row by row, each with its third
// index repeated) and answers n^2. points and polygons have room for the layout.
Int32 FillTriangleInterior(Vector* points, CPolygon* polygons, Int32 n);

// Three-quad layout with an even n of 2 or more: the border positions must be set; writes
// the seams, the centre and each region's interior and quads, and answers the 3h^2 quads
// written, or 0 when memory is short. points and polygons have room for the layout.
Int32 FillThreeQuadInterior(Vector* points, CPolygon* polygons, Int32 n);
