// The inside of a quad grid as a bilinearly blended Coons patch of its four border rows.
#pragma once

#include "host/host.h"

// Grid position (i, j), i = 0..u, j = 0..v, is points[map[j * (u + 1) + i]], or without a
// map points[j * (u + 1) + i] (the quad layout's own order). The border positions must be set;
// writes the interior positions and the u * v quads (row by row) and answers u * v (0 when v <= 0).
// Trusts its input: the map names valid points and polygons has room for u * v quads.
Int32 FillPatchInterior(Vector* points, CPolygon* polygons, const Int32* map, Int32 u, Int32 v);
