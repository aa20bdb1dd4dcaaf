// The merged mesh's polygons indexed for the cut's repeated searches: a map of directed sides,
// a grid of the polygons as seen along the projection direction, and a grid of the open border
// sides in the mapped plane of the segment searches. Each answers exactly as the scan of
// cut_primitives.h over the same polygons would (the lowest polygon, sides in their order),
// without scanning.
//
// The grids only pick candidates; every candidate is tested with the scan's own arithmetic.
// Their margins cover how far the scans' tests reach beyond the exact geometry: rounding, and
// for segments the crossing routine's substitutes for parallel lines, which accept sides up to
// one unit away across the segment. Polygons and sides with non-finite coordinates, or too
// large for the grid, are tried on every search.
#pragma once

#include "host/host.h"

class CutPolygonIndex
{
  public:
    CutPolygonIndex() = default;
    ~CutPolygonIndex();
    CutPolygonIndex(const CutPolygonIndex&) = delete;
    CutPolygonIndex& operator=(const CutPolygonIndex&) = delete;

    // Indexes the first count polygons (and the points they name) for line casts along
    // direction and segment searches mapped by m. The arrays must stay unchanged while the
    // index is used. False, with nothing built, when memory is short (the out-of-memory error
    // raised) or count is negative; may be called again to rebuild.
    Bool Init(const Vector* points, const CPolygon* polygons, Int32 count, const Vector& direction,
              const Matrix& m);

    // FindPolygonEdge (polygons, count, from, to).
    Int32 FindPolygonEdge(Int32 from, Int32 to) const;
    // RayCastPolygons (points, polygons, 0, count, origin, direction, uvwTag, ...).
    Bool RayCastPolygons(const Vector& origin, ConstUVWHandle uvwTag, Vector& hit, Int32& polygon,
                         Vector& uvw) const;
    // FindCrossedBorderSide (points, polygons, count, segmentStart, segmentEnd, m, uvwTag, ...).
    Bool FindCrossedBorderSide(const Vector& segmentStart, const Vector& segmentEnd,
                               ConstUVWHandle uvwTag, Vector& point, Int32& edge,
                               Vector& uvw) const;

  private:
    // Items (polygons or edge indices) bucketed by cell, cells row by row, items rising within
    // a cell; items placed in no cell are always tried.
    struct Grid
    {
        Float minX = 0.0, minY = 0.0, cellSize = 1.0;
        Int32 columns = 0, rows = 0;
        Int32* cellStart = nullptr; // columns * rows + 1 offsets into items
        Int32* items = nullptr;
        Int32* always = nullptr;
        Int32 alwaysCount = 0;
    };
    // A box in a grid's plane.
    struct Box
    {
        Float minX, minY, maxX, maxY;
    };

    void Clear();
    static void ClearGrid(Grid& grid);
    Bool BuildEdgeMap();
    Bool BuildCastGrid();
    Bool BuildBorderGrid();
    Bool FillGrid(Grid& grid, const Box* boxes, const Int32* ids, Int32 count);
    // The grid's items in cells meeting box, and the always-tried ones, rising and each once,
    // into scratch_; all of fallback (rising) when box is not finite.
    Int32 Candidates(const Grid& grid, const Box& box, const Int32* fallback,
                     Int32 fallbackCount) const;

    const Vector* points_ = nullptr;
    const CPolygon* polygons_ = nullptr;
    Int32 count_ = 0;
    Vector direction_;
    Vector across1_, across2_; // unit vectors perpendicular to direction_
    Matrix m_;

    UInt64* edgeKeys_ = nullptr; // open addressing, 0 = free
    Int32* edgeValues_ = nullptr;
    UInt64 edgeMask_ = 0;

    Grid castGrid_;
    Grid borderGrid_;
    Float castMargin_ = 0.0;
    Int32* polygonIds_ = nullptr; // the non-empty polygons, rising
    Int32 polygonIdCount_ = 0;
    Int32* borderEdges_ = nullptr; // the open border sides' edge indices, rising
    Int32 borderEdgeCount_ = 0;
    Float borderMargin_ = 0.0;
    Int32 firstSteepEdge_ = -1; // lowest open side without extent in mapped x (its e guard)
    Int32* scratch_ = nullptr;  // candidate lists: room for every placed item
    Int64 scratchSize_ = 0;
};
