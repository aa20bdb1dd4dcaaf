// The open sides of a mesh, the ones the host's adjacency (Neighbor) reports with no polygon
// across and no mark, found without building that adjacency: the sides are listed at the lower
// of their two points, and each edge's sides are compared there. For steps that need the open
// sides alone.
#pragma once

#include "corvella/host_blocks.h"

#include "host/host.h"

class OpenSides
{
  public:
    // Finds the open sides of polygonCount polygons on pointCount points: side k of polygon i
    // (4i + k, from corner k to corner k + 1) is open when it is the lowest side of its edge
    // (its two points, in either order) and every other side of that edge belongs to polygon i
    // too; a side from a point to itself is never open. False, with nothing found, when a
    // corner names no point, a count is negative or memory is short (counts beyond Int32
    // included).
    Bool Find(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount);

    // Whether side k of polygon is open; needs a successful Find and polygon below its count.
    Bool IsOpen(Int32 polygon, Int32 k) const { return (open_[polygon] >> k & 1) != 0; }
    // The open sides of polygon, bit k for side k; the same needs.
    UInt32 OpenMask(Int32 polygon) const { return open_[polygon]; }
    // How many sides are open.
    Int32 Count() const { return count_; }

  private:
    HostBlock<UChar> open_; // per polygon: bit k for side k
    Int32 count_ = 0;
};
