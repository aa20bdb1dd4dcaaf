// The polygon across each side of a mesh, as the host's Neighbor pairs them, without the
// rest of what a Neighbor keeps: the cut's fill and vote read only this, and on a big mesh
// the build is most of their time.
#pragma once

#include "host/host.h"

#include <cassert>

class SideAdjacency
{
  public:
    SideAdjacency() = default;
    ~SideAdjacency();
    SideAdjacency(const SideAdjacency&) = delete;
    SideAdjacency& operator=(const SideAdjacency&) = delete;

    // Builds the sides of all polygonCount polygons on pointCount points, and the polygons
    // round each point from listedFrom on (0 <= listedFrom <= pointCount once the counts are
    // sound). Sides pair as a Neighbor without selection pairs them: an edge's sides in rising
    // 4 x polygon + side order, the first pairs with the first later one on another polygon,
    // any other side and a side from a point to itself have none. False, with nothing built,
    // when a corner names no point, a count is negative, 4 x polygonCount passes Int32, or
    // memory is short.
    Bool Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, Int32 listedFrom);

    // The four polygons across sides 0 to 3 of polygon (-1 for none), after a successful
    // Init. The entries lie four per polygon in polygon order: Across(p) is Across(0) + 4 p.
    const Int32* Across(Int32 polygon) const
    {
        assert(polygon >= 0 && polygon < polygonCount_);
        return across_ + 4 * Int64{polygon};
    }

    Int32 PolygonCount() const { return polygonCount_; }

    // The points whose polygons GetPointPolys lists: from ListedFrom() up to, not including,
    // ListedEnd().
    Int32 ListedFrom() const { return listedFrom_; }
    Int32 ListedEnd() const { return listedFrom_ + listedCount_; }

    // The polygons that use point (at least listedFrom), each once, in rising order: *list
    // points at *count of them (valid until the next Init). No polygons for another point.
    void GetPointPolys(Int32 point, const Int32** list, Int32* count) const;

  private:
    void Clear();

    Int32* across_ = nullptr; // 4 per polygon
    Int32 polygonCount_ = 0;
    Int32 listedFrom_ = 0;
    Int32 listedCount_ = 0;
    Int32* listStart_ = nullptr; // listedCount_ + 1 offsets into pointPolys_
    Int32* pointPolys_ = nullptr;
};
