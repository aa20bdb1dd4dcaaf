// The mesh the hole cap is timed on: a welded grid of quads with one square hole in its
// middle, as plain arrays for the plug-in and for the anchors alike.
#pragma once

#include "host/host.h"

#include <vector>

struct HoleGrid
{
    // cells x cells quads on the XY plane, one unit each, without the square of
    // holeVertices / 4 cells a side in the middle; only the points the quads use.
    HoleGrid(Int32 cells, Int32 holeVertices);

    std::vector<Vector> points;
    std::vector<CPolygon> quads;
    Int32 holeVertices;
};
