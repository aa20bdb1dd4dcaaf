// The open border sides of a merged mesh, one record each, from which the holes are numbered
// and capped.
#pragma once

#include "host/host.h"

// One open border side. Records are ordered by polygon, and within a polygon by side 0 to 3.
struct BorderEdge
{
    Int32 side;      // side of the polygon, 0 to 3
    Int32 start;     // point where the side begins in the polygon's order
    Int32 end;       // point where the side ends
    Int32 after;     // the polygon's point that follows end
    Int32 before;    // the polygon's point that precedes start
    Int32 polygon;   // index of the polygon
    Int32 firstBand; // first polygon of the cap band built for this side; -1 in cap mode 0
    Bool valid;      // while numbering: every record; afterwards: records of enabled holes
    Int32 state;     // BORDER_EDGE_* bits
};

constexpr Int32 BORDER_EDGE_TAKEN = 1;             // numbered; in the fill: processed
constexpr Int32 BORDER_EDGE_HOLE_ENABLED = 2;      // its hole is enabled (numbering only)
constexpr Int32 BORDER_EDGE_CONVEX_CORNER = 0x100; // a convex corner was built at its end point
