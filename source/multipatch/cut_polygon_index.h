// The merged mesh's polygons indexed for the cut's repeated searches: the directed sides by
// their start point, a grid of the polygons as seen along the projection direction, and a grid
// of the open border sides in the mapped plane of the segment searches. Each answers exactly as
// the scan of cut_primitives.h over the same polygons would (the lowest polygon, sides in their
// order), without scanning. Each part is built on request, so a caller pays only for the
// searches it makes.
//
// The casts can be narrowed to an outline: only the polygons whose boxes meet a band of cells
// along its closed polyline are indexed, and a cast from a point the band does not cover is
// answered by the scan itself. The band reaches a cell beyond the cells the polyline passes
// through, so that it also covers the corners of the polygons a walk along the outline crosses:
// the polygons those corners belong to are all indexed, which answers the polygons across
// their sides as a Neighbor over the whole mesh would. Most polygons far from the band are told
// apart by the cells of their corners alone, each point located once.
//
// The grids only pick candidates; every candidate is tested with the scan's own arithmetic.
// Their margins cover how far the scans' tests reach beyond the exact geometry: rounding, and
// for segments the crossing routine's substitutes for parallel lines, which accept sides up to
// one unit away across the segment. Polygons and sides with non-finite coordinates, badly
// conditioned ones, or ones too large for the grid are tried on every search.
#pragma once

#include "host/host.h"
#include "multipatch/cut_sample.h"

#include <cassert>

class CutPolygonIndex
{
  public:
    CutPolygonIndex() = default;
    ~CutPolygonIndex();
    CutPolygonIndex(const CutPolygonIndex&) = delete;
    CutPolygonIndex& operator=(const CutPolygonIndex&) = delete;

    // Binds the index to the first count polygons (count >= 0) and the pointCount points
    // (pointCount >= 0) they name, dropping every part built before; the arrays must stay
    // unchanged while it is used.
    void Init(const Vector* points, Int32 pointCount, const CPolygon* polygons, Int32 count);

    // Build one part each (again only after Init). False, with the part left out and the
    // out-of-memory error raised, when memory is short.
    Bool IndexEdges(); // for FindPolygonEdge
    // For RayCastPolygons along direction; with outline (count samples) only the polygons
    // that casts from the closed polyline through the samples' positions can reach.
    Bool IndexCasts(const Vector& direction, const CutSample* outline = nullptr, Int32 count = 0);
    Bool IndexBorderSides(const Matrix& m); // for FindCrossedBorderSide mapped by m (and edges)

    // What AcrossSide answers for a side the index cannot see all around.
    static constexpr Int32 kNotIndexed = -2;

    // FindPolygonEdge (polygons, count, from, to). Needs IndexEdges.
    Int32 FindPolygonEdge(Int32 from, Int32 to) const;
    // RayCastPolygons (points, polygons, 0, count, origin, direction, uvwTag, ...). Needs
    // IndexCasts.
    Bool RayCastPolygons(const Vector& origin, ConstUVWHandle uvwTag, Vector& hit, Int32& polygon,
                         Vector& uvw) const;
    // FindCrossedBorderSide (points, polygons, count, segmentStart, segmentEnd, m, uvwTag, ...).
    // Needs IndexBorderSides.
    Bool FindCrossedBorderSide(const Vector& segmentStart, const Vector& segmentEnd,
                               ConstUVWHandle uvwTag, Vector& point, Int32& edge,
                               Vector& uvw) const;
    // The polygon across side (0 to 3) of polygon, as the face entry of a Neighbor initialised
    // on the count polygons (no selection) reads: of the sides joining the side's two points,
    // either way round, the lowest (4 x polygon + side) and the lowest after it on another
    // polygon face each other, others face none (-1), as does a side from a point to itself.
    // kNotIndexed when the band does not cover the side's lower point, or an empty slot has
    // sides. With facing, also the side of the polygon across that faces back (-1 when there
    // is none or it is not indexed). Needs IndexCasts.
    Int32 AcrossSide(Int32 polygon, Int32 side, Int32* facing = nullptr) const;
    // Whether an empty slot (a = b = 0) among the polygons has sides (c or d not 0). Needs
    // IndexCasts.
    Bool HasSidedEmptySlot() const
    {
        assert(castGrid_.built);
        return sidedEmptySlot_;
    }

  private:
    // A box in a grid's plane.
    struct Box
    {
        Float minX, minY, maxX, maxY;
    };
    // Items (polygons or edge indices) bucketed by cell, cells row by row, items rising within
    // a cell; items in no cell are tried on every search.
    struct Grid
    {
        Float minX = 0.0, minY = 0.0, cellSize = 1.0, inverse = 1.0; // inverse: 1 / cellSize
        Int32 columns = 0, rows = 0;
        Int32* cellStart = nullptr; // columns * rows + 1 offsets into items
        Int32* items = nullptr;
        Int32* always = nullptr;
        Int32 alwaysCount = 0;
        Int32* all = nullptr; // every item, rising: the candidates of a search that is not finite
        Int32 allCount = 0;
        Int32* scratch = nullptr; // one search's candidates
        Bool built = false;
    };

    void ClearEdges();
    void ClearBand();
    // Marks the cells of band_ that the closed polyline through the outline's positions, seen
    // along direction_, passes through; leaves band_ unbuilt (every polygon indexed) for no
    // outline or one that is not finite. False when memory is short.
    Bool BuildBand(const CutSample* outline, Int32 count);
    // Whether box meets a marked cell of band_ / lies wholly in marked cells (both true
    // without a band).
    Bool BandMeets(const Box& box) const;
    Bool BandCovers(const Box& box) const;
    // Where the points lie among the band's cells (see LocatePoints), and the band's marked
    // cells, padded by two cells before and one after each way, counted for any box of cells.
    using PointCell = UInt64;
    struct BandPlaces
    {
        PointCell* cells = nullptr; // per point
        Int32* marked = nullptr;    // summed marks: those in the rows and columns before
        UChar* clear = nullptr;     // per padded cell: no mark in the 2 x 2 cells from it
        Int64 stride = 0;           // a row of marked and clear
        // The marked cells in padded columns c0 to c1 and rows r0 to r1.
        Int32 MarkedIn(Int64 c0, Int64 r0, Int64 c1, Int64 r1) const;
        void Release();
    };
    // The place of every point, once (polygons share their corners); none when a point is not
    // finite, the band has too many cells a side, or the mesh is too large for a sixteenth of
    // a cell to bound how far IndexCasts keeps a polygon from the band (length: the
    // direction's). False when memory is short.
    Bool LocatePoints(Float length, BandPlaces& places) const;
    // The polygons, rising, that IndexCasts must look at further: all but the empty slots
    // (noting one with sides) and, with places, those its corners' places alone tell lie far
    // from the band. Answers how many it wrote to near (room for count polygons).
    Int32 NearPolygons(const BandPlaces& places, Int32* near);
    static void ClearGrid(Grid& grid);
    // The cells of grid that box spans, clamped to the grid.
    static void CellRange(const Grid& grid, const Box& box, Int32& c0, Int32& r0, Int32& c1,
                          Int32& r1);
    // Places count items (ids, rising) by their boxes, each grown by margin (boxes are used up).
    // Takes over ids.
    static Bool FillGrid(Grid& grid, Box* boxes, Int32* ids, Int32 count, Float marginX,
                         Float marginY);
    // The grid's items in cells meeting box and the always-tried ones, rising and each once,
    // in grid.scratch; every item when box is not finite.
    static Int32 Candidates(const Grid& grid, const Box& box);

    const Vector* points_ = nullptr;
    Int32 pointCount_ = 0;
    const CPolygon* polygons_ = nullptr;
    Int32 count_ = 0;

    // Directed sides by start point: sides from point p are sideTo_/sideEdge_[sideStart_[p]]
    // up to sideStart_[p + 1], rising by edge; sides from a negative index are listed apart.
    Int32* sideStart_ = nullptr;
    Int32* sideTo_ = nullptr;
    Int32* sideEdge_ = nullptr;
    Int32 pointLimit_ = 0;
    Int32* strayFrom_ = nullptr;
    Int32* strayTo_ = nullptr;
    Int32* strayEdge_ = nullptr;
    Int32 strayCount_ = 0;
    Bool edgesBuilt_ = false;

    Vector direction_;
    Vector across1_, across2_; // unit vectors perpendicular to direction_
    Grid castGrid_;
    Grid band_;                  // cells along the outline: only the geometry is used
    UChar* bandMarks_ = nullptr; // per cell of band_, row by row: 1 where the outline passes
    Float bandFarthest_ = 0.0;   // the largest distance of an outline point from the origin

    Bool sidedEmptySlot_ = false; // an empty slot with sides, which the casts leave out

    Matrix m_;
    Float borderMargin_ = 0.0;
    Int32 firstSteepEdge_ = -1; // lowest open side without extent in mapped x (its e guard)
    Grid borderGrid_;
};
