// The mesh routines the cut modes share: a directed-edge lookup, a line cast onto polygons,
// the crossings of a projected segment with polygon sides, two polygon writers that carry
// UVWs over from a source polygon, the growth of the cut-path records, and the marking of a
// flagged region's border.
//
// Mesh conventions: side k of a polygon runs from corner k to corner k + 1 (0 a->b, 1 b->c,
// 2 c->d, 3 d->a); a triangle (c == d) has no side 2, and its side 3 is c->a. The edge index
// of side k of polygon i is 4 * i + k. A polygon whose a and b are both 0 is an empty slot,
// skipped by every routine here. A UVW handle is the data of the mesh's UVW tag (one
// UVWStruct per polygon) or null for none; without one, UVWs are neither read nor written.
//
// The searches are plain scans in polygon order that stop at the first success; they keep no
// state and allocate nothing. Where the same question is asked many times on one mesh,
// cut_polygon_index.h answers it with the same results without scanning.
#pragma once

#include "host/host.h"
#include "multipatch/cut_sample.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/polygon_corner.h"

class SideAdjacency;

// point carried along direction onto the plane through polygon's corner a spanned by b - a and
// c - a: writes it and answers true; for a line parallel to the plane writes point and answers
// false.
Bool ProjectOntoPolygonPlane(const Vector* points, const CPolygon& polygon, const Vector& point,
                             const Vector& direction, Vector& projected);

// The side point of sample as a direction at its hit on polygon: the side point carried along
// direction onto the polygon's plane less the hit, or, parallel, the side point less the
// position.
Vector CarrySideOntoSurface(const Vector* points, const CPolygon& polygon, const CutSample& sample,
                            const Vector& direction);

// The edge index of the first side, in the first count polygons, that runs from point from
// to point to (sides in the order 0, 1, 2 unless c == d, 3); -1 when there is none.
Int32 FindPolygonEdge(const CPolygon* polygons, Int32 count, Int32 from, Int32 to);

// The first polygon of first ... first + count - 1 that the line through origin along
// direction crosses, both faces and both ways along the line (a polygon behind origin counts).
// A quad is tested as (a, b, c), then as (a, c, d). Writes the hit point, the polygon and,
// with uvwTag, the UVW there, and answers true; answers false with the outputs untouched.
Bool RayCastPolygons(const Vector* points, const CPolygon* polygons, Int32 first, Int32 count,
                     const Vector& origin, const Vector& direction, ConstUVWHandle uvwTag,
                     Vector& hit, Int32& polygon, Vector& uvw);

// The first open border side (no polygon of the first count runs through it in the reverse
// direction) of the first count polygons that the segment crosses, both mapped by m and
// compared in their x and y: the crossing lies beyond segmentStart, up to and including
// segmentEnd, and on the side including both its corners. Writes the crossing point in mesh
// space, the edge index and, with uvwTag, the UVW interpolated along the side; answers true.
// False with the outputs untouched when no side is crossed. Quadratic in count.
Bool FindCrossedBorderSide(const Vector* points, const CPolygon* polygons, Int32 count,
                           const Vector& segmentStart, const Vector& segmentEnd, const Matrix& m,
                           ConstUVWHandle uvwTag, Vector& point, Int32& edge, Vector& uvw);

// As FindCrossedBorderSide, over the polygons first ... first + count - 1 and only their side
// number side (3 is d->a also for a triangle), without the open-border test. Writes the
// crossing point, the polygon and the UVW: U and V interpolated along the side, W the
// crossing's parameter along the side; with a null uvwTag uvw is not written. False with the
// outputs untouched when no side is crossed (always for a side number outside 0 to 3).
Bool IntersectSegmentPolygonSides(const Vector* points, const CPolygon* polygons, Int32 first,
                                  Int32 count, Int32 side, const Vector& segmentStart,
                                  const Vector& segmentEnd, const Matrix& m, ConstUVWHandle uvwTag,
                                  Vector& point, Int32& polygon, Vector& uvw);

// Writes the quad {p0, p1, p2, p3} at index. With uvwTag, clears the W of uvw0 to uvw3, gives
// each corner that is a corner of polygon source the source's UVW there (a, else b, else c;
// then d wins where it matches too) and writes the four as the UVWs of index; a corner that
// matches none keeps the caller's UVW. Needs index within the polygon array and, with uvwTag,
// source with a UVW record. Answers index + 1.
Int32 SetQuadWithUVW(CPolygon* polygons, Int32 source, Int32 index, Int32 p0, Int32 p1, Int32 p2,
                     Int32 p3, UVWHandle uvwTag, Vector& uvw0, Vector& uvw1, Vector& uvw2,
                     Vector& uvw3);

// Writes the triangle {p0, p1, p2, p2} at index. With uvwTag, clears the W of uvw0 only, takes
// uvw0 as given, matches p1 and p2 against the source's corners as SetQuadWithUVW does, and
// writes {uvw0, uvw1, uvw2, uvw2} as the UVWs of index. Needs as SetQuadWithUVW. Answers
// index + 1.
Int32 SetTriangleWithUVW(CPolygon* polygons, Int32 source, Int32 index, Int32 p0, Int32 p1,
                         Int32 p2, UVWHandle uvwTag, Vector& uvw0, Vector& uvw1, Vector& uvw2);

// Takes over records (count of them) and answers an array 100 records larger: the old records
// copied, the new ones zero with polygon -1. On failure (memory short, or more than the
// Int32 range of records) raises the out-of-memory error, releases records and answers null.
// The caller never touches the old array again.
CutSplitRecord* GrowSplitRecords(CutSplitRecord* records, Int32 count);

// The step both segment searches take per side, for indexes that must answer as they do:
// whether side k of polygon p, mapped by m, is crossed by the segment from start along e (both
// already mapped), writing the parameter t along the side. The line routine may set e.x to
// 0.0001 when e.x is below that and the side has no extent in x; the scans carry that change
// on to the later sides.
Bool CrossesPolygonSide(const Vector* points, const CPolygon& p, Int32 k, const Vector& start,
                        Vector& e, const Matrix& m, Float& t);

// The point at parameter t along side k of polygon i and, with uvwTag, the UVW there
// (interpolated between the side's corner UVWs), as the segment searches write them.
void PointOnPolygonSide(const Vector* points, const CPolygon* polygons, Int32 i, Int32 k, Float t,
                        ConstUVWHandle uvwTag, Vector& point, Vector& uvw);

// For each of count polygons whose flag lacks CUT_FLAG_INSIDE: for each side whose neighbour
// (from adjacency, built on the same polygons) carries CUT_FLAG_INSIDE, adds
// CUT_FLAG_OUTSIDE_BORDER and CutFlagSideFacesInside(side). Inside polygons are not changed.
void MarkBorderSides(Int32 count, UChar* flags, const SideAdjacency& adjacency);

// Sets the mesh's polygon selection to exactly the count polygons whose flag carries
// CUT_FLAG_INSIDE (with invert, those whose flag lacks it), and leaves each flag as that
// selection state: CUT_FLAG_INSIDE or 0, which is what MarkBorderSides reads.
void SelectFlaggedPolygons(PolygonObject* mesh, Int32 count, UChar* flags, Bool invert);

// MarkBorderSides on the mesh's count polygons, then the mesh's edge selection set to exactly
// the marked sides that face the inside (edge 4 x polygon + side).
void SelectBorderEdges(PolygonObject* mesh, Int32 count, UChar* flags,
                       const SideAdjacency& adjacency);
