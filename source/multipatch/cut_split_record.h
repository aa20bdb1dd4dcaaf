// The records a cut path leaves on the merged mesh, and the per-polygon flag byte with which
// the region modes mark what lies inside the outline.
#pragma once

#include "host/host.h"

// One point of the cut path. The cut allocates eight records per sample, every polygon -1,
// and grows the array by 100 records at a time.
struct CutSplitRecord
{
    Vector point;  // the point on the mesh
    Vector uvw;    // UVW at the point, as the routine that found it gives it
    Int32 polygon; // the polygon the point belongs to; -1 marks a free record
    Int32 kind;    // 0 to 3: on that side of the polygon; CUT_KIND_HIT: a sample's hit inside it
};

constexpr Int32 CUT_KIND_HIT = 0x80;

// Bits of the per-polygon flag byte, zero at the start.
constexpr UChar CUT_FLAG_VISITED = 1;        // after an inversion: outside the region
constexpr UChar CUT_FLAG_INSIDE = 2;         // inside the region
constexpr UChar CUT_FLAG_OUTSIDE_BORDER = 4; // outside, sharing a side with an inside polygon
// With CUT_FLAG_OUTSIDE_BORDER: side k of this polygon faces an inside polygon.
constexpr UChar CutFlagSideFacesInside(Int32 side)
{
    return static_cast<UChar>(0x10 << side);
}
