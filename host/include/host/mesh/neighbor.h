// Edge adjacency of a polygon mesh: for each side of each polygon the polygon across it, each
// edge counted once, and the polygons around each point.
#pragma once

#include "host/scene/object.h"

// The sides of one polygon (side k from corner k to corner k + 1, side 3 from d to a).
struct PolyInfo
{
    Int32 face[4]; // the polygon across side k, or -1
    // Whether side k is no edge of its own: a lower side (of this or an earlier polygon)
    // already counts its edge, or it joins a point to itself (a triangle's side 2).
    Bool mark[4];
};

class Neighbor
{
  public:
    Neighbor() = default;
    ~Neighbor();
    Neighbor(const Neighbor&) = delete;
    Neighbor& operator=(const Neighbor&) = delete;

    // Builds the adjacency of polygonCount polygons on pointCount points (with selection, of
    // the selected polygons only; the others have no neighbours and no edges). Two polygons
    // are neighbours across a side they share, in either direction; when more than two share
    // it, the first two pair up. May be called again to rebuild. False, with nothing built,
    // when a corner names no point, a count is negative or memory is short.
    Bool Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount,
              const BaseSelect* selection = nullptr);
    // The record of polygon (after a successful Init), or null for no such polygon.
    PolyInfo* GetPolyInfo(Int32 polygon)
    {
        return polygon >= 0 && polygon < polygonCount_ ? &info_[polygon] : nullptr;
    }
    // The polygons that use point, each once, in rising order: *list points at *count of
    // them (valid until the next Init). No polygons for no such point.
    void GetPointPolys(Int32 point, Int32** list, Int32* count);
    // The number of edges: sides without mark, so every open side counts once.
    Int32 GetEdgeCount() const { return edgeCount_; }

  private:
    void Clear();

    PolyInfo* info_ = nullptr;
    Int32 polygonCount_ = 0;
    Int32 pointCount_ = 0;
    Int32* pointStart_ = nullptr; // pointCount_ + 1 offsets into pointPolys_
    Int32* pointPolys_ = nullptr;
    Int32 edgeCount_ = 0;
};
