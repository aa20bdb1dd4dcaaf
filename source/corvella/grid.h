// The grid builders: three or four border splines to the points and polygons of a patch.
//
// Layouts (indices into the caller's point array):
// - Quad, u x v quads: P(i, j) = j * (u + 1) + i. Corners A = P(0, 0), B = P(u, 0),
//   C = P(u, v), D = P(0, v); border 0 runs A->B, 1 B->C, 2 C->D, 3 D->A.
// - Triangle, n intervals: row r holds n + 1 - r points, P(r, c) = r(n+1) - r(r-1)/2 + c.
//   Corners A = P(0, 0), B = P(0, n), C = P(n, 0). (n+1)(n+2)/2 points, n^2 triangles.
// - Three quad regions, n even, h = n/2, q = h(h+1): region k holds h+1 rows of h points,
//   R_k(r, c) = q*k + r*h + c; point 3q is the centre. 3q + 1 points, 3h^2 quads.
#pragma once

#include "corvella/spacing.h"

#include "host/host.h"

// Whether every corner of p is a point index below pointCount.
inline Bool PolygonCornersWithin(const CPolygon& p, Int32 pointCount)
{
    // One unsigned comparison per corner also refuses the negative ones.
    const UInt32 limit = pointCount < 0 ? 0 : static_cast<UInt32>(pointCount);
    const auto within = [limit](Int32 corner) { return static_cast<UInt32>(corner) < limit; };
    return within(p.a) && within(p.b) && within(p.c) && within(p.d);
}

// Quad layout: the index of P(i, j).
inline Int32 QuadGridIndex(Int32 i, Int32 j, Int32 u)
{
    return j * (u + 1) + i;
}

// Triangle layout: the index of P(r, c).
struct TriangleGridIndex
{
    Int32 n;
    Int32 operator()(Int32 r, Int32 c) const
    {
        return static_cast<Int32>(Int64(r) * (n + 1) - Int64(r) * (r - 1) / 2 + c);
    }
};

// Three-quad layout with h = n / 2: the index of R_k(r, c) (k taken modulo 3), the points
// per region q and the centre.
struct ThreeQuadGridIndex
{
    Int32 h;
    Int32 Region() const { return h * (h + 1); }
    Int32 operator()(Int32 k, Int32 r, Int32 c) const { return Region() * (k % 3) + r * h + c; }
    Int32 Centre() const { return 3 * Region(); }
};

// One border of a patch as the builders take it.
struct PatchSide
{
    SplineObject* spline; // already resolved (no Null or Instance); not owned
    Float start;          // corner-search start; below 0: none, the border's range applies
    Float end;            // corner-search end; below 0: derived from start and direction
    Float direction;      // sign of the way the border runs along its spline; 0 leaves it
    Float distance;       // the select tool's pick distance; ignored here
    Int32 mode;           // corner-search mode of the corner at this border's end
    Vector hitPoint;      // the select tool's pick point; ignored here
};

// A part of a border's spline, in uniform parameters.
struct ParamRange
{
    Float start;
    Float end;
};

// What the grid builders take besides the borders and the counts. The defaults are those of
// the previews, which have no patch object: step 1.0, whole splines, even spacing.
struct GridSettings
{
    Float cornerStep = 1.0; // the corner search's start step
    // Border k's part of its spline; a start above the end wraps through 0.
    ParamRange ranges[4] = {{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}};
    SpacingCurve spacing[4]; // border k's spacing curve (not owned)
};

// The range with a wrapping start lowered by 1, so that it runs from start up to end.
ParamRange UnwrapRange(ParamRange range);

// A parameter rounded to the nearest thousandth, as the quad layout rounds its corner
// parameters and the quad build its hints.
Float RoundToThousandth(Float x);

// Whether a count of 0 or more fits an Int32.
Bool FitsInt32(Int64 count);

// Point and polygon counts of the layouts, in 64 bits, so that callers can refuse counts
// beyond Int32 before allocating. 0 for a layout the builders refuse (a count below 1, or
// threeQuads with an odd n).
Int64 QuadGridPointCount(Int64 u, Int64 v);
Int64 TriangleGridPointCount(Int64 n, Bool threeQuads);
Int64 TriangleGridPolygonCount(Int64 n, Bool threeQuads);

// Four borders: answers the u * v polygons written, or 0 on failure (a length data that
// cannot be made, a spline missing, a corner not found, no memory, u or v below 1). Unless it
// refuses the counts, it needs the sides, points with room for QuadGridPointCount(u, v),
// polygons with room for u * v, and starts and ends, which receive each border's parameters
// after the direction fix (they may lie outside [0, 1]).
Int32 BuildQuadGrid(PatchSide sides[4], Vector* points, CPolygon* polygons,
                    const GridSettings& settings, Int32 u, Int32 v, Float starts[4], Float ends[4]);

// The same with the settings of a patch object's container (ReadGridSettings), or without
// one the defaults of GridSettings.
Int32 BuildQuadGrid(PatchSide sides[4], Vector* points, CPolygon* polygons, const BaseContainer* bc,
                    Int32 u, Int32 v, Float starts[4], Float ends[4]);

// Three borders, in the triangle layout or (threeQuads, n even and >= 2) the three-quad
// layout: answers n^2 or 3h^2 polygons, or 0 on failure (as above, or n below 1, or
// threeQuads with an odd n). Needs its arrays as above, of the sizes TriangleGridPointCount
// and TriangleGridPolygonCount give.
Int32 BuildTriangleGrid(PatchSide sides[3], Vector* points, CPolygon* polygons,
                        const GridSettings& settings, Int32 n, Float starts[3], Float ends[3],
                        Bool threeQuads);

// The same with the settings of a patch object's container, or without one the defaults.
Int32 BuildTriangleGrid(PatchSide sides[3], Vector* points, CPolygon* polygons,
                        const BaseContainer* bc, Int32 n, Float starts[3], Float ends[3],
                        Bool threeQuads);
