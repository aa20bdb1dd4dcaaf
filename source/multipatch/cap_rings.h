// The rings of a hole cap. The walk pulls every border point of an enabled hole back into the
// surface and places a section there: a copy of the cap profile in a frame whose first axis
// points from the pulled-back point toward the hole and whose second axis is the surface
// normal. Consecutive sections are joined by bands of polygons; the k-th points of all
// sections of a loop form cap ring k. Gentle turns get one section with a miter factor that
// keeps the offset border parallel to the sides; sharp turns within one polygon or between
// nearly coplanar polygons get three: a fan at convex corners of the mesh, a corner cut back
// by two new points A and B at reflex ones. Seam edges (the object's edge selection) that end
// on the border continue down the sections at plain points, reflex corners and a loop's first
// section. The chamfer pass afterwards cuts the wall edge of every convex corner by a strip.
// Where two capped openings, and no more, touch at one point, neither cap moves the point: each
// of the two fans of polygons round it gets one new point in its place, the effective offset
// (at least half the cap size) away from the fan's two open sides, which both caps share; each cap
// runs straight from the one to the other (the two share that edge in opposite directions), and the
// profile points at or behind the border line of both caps meet there. Where the other
// opening's capped chain ends at the point instead (its next hole unticked), the fans get their
// corners all the same: the chain ends at its fan's, and the cap running past builds its
// corner band whole. In mode 0 a point that another capped opening passes stays. No UVWs are
// written.
#pragma once

#include "multipatch/border_edge.h"
#include "multipatch/border_links.h"

// The two sections and the band of one convex corner that the chamfer pass needs. The corner's
// three sections lie at consecutive point indices: firstSection, firstSection + count and
// firstSection + 2 count; band is the first polygon of the band from the second to the third.
struct CapCorner
{
    Int32 firstSection;
    Int32 band;
};

// What the walk and the chamfer pass read, and the arrays they write.
struct CapRingSettings
{
    BorderEdge* records = nullptr; // firstBand and state are written
    Int32 n = 0;
    const BorderLinks* links = nullptr; // of records, over the points before the fill

    const Vector* profile = nullptr; // profile points (x, y, 0), one per ring
    Int32 count = 0;                 // profile points; at least 1 in modes 1 to 3
    Int32 mode = 0;                  // cap mode 0 to 3; 0 only moves the border points
    Float s = 0.0;                   // cap size
    Float capOffset = 0.0;
    Float effectiveOffset = 0.0; // capOffset in mode 0, s + capOffset in modes 1 to 3
    Float c = 0.0;               // chamfer; 0 in mode 3 and with the flat cap
    Float d = 0.0;               // depth
    Float capAngle = 0.0;        // radians
    Bool angleLimit = false;

    const Vector* normalSums = nullptr; // per point before the fill
    const Vector* initial = nullptr;    // positions per point before anything moved

    // The object's arrays after the resize, with their sizes, and its edge selection.
    Vector* points = nullptr;
    Int32 pointCapacity = 0;
    CPolygon* polygons = nullptr;
    Int32 polygonCapacity = 0;
    BaseSelect* edges = nullptr;

    // The sizing budgets; a walk whose next free index passes a budget + 100 after a record
    // fails. In mode 0 the arrays are not grown and the budgets are the counts before the fill.
    Int64 pointBudget = 0;
    Int64 polygonBudget = 0;
};

// The walk state across all loops of one fill.
struct CapRingState
{
    Int32 P = 0; // next free point index; the point count before the fill at the first walk
    Int32 V = 0; // next free polygon index; the polygon count before the fill at the first walk
    // n entries, zero-filled by the caller; entry r is written when the walk builds a convex
    // corner at record r's end point (state bit BORDER_EDGE_CONVEX_CORNER).
    CapCorner* corners = nullptr;
};

// Writes points f to f + count - 1: point f + k = frame * profile[k]. With makeBand, writes
// polygons g to g + count - 1 as the band from the section at f - count - gap to the new one
// and the border points prevOld and prevNew: polygon 0 is (prevNew, prevOld, prev[0], new[0]),
// the triangle (prevNew, prev[0], new[0], new[0]) when prevOld equals prevNew; polygon k is
// (new[k-1], prev[k-1], prev[k], new[k]). Tests no room: the caller guarantees it.
void AppendRingWithQuads(const Vector* profile, Int32 count, const Matrix& frame, Vector* points,
                         Int32 f, CPolygon* polygons, Int32 g, Int32 prevOld, Int32 prevNew,
                         Bool makeBand, Int32 gap);

// Walks the loop or chain of valid records that starts at record start (a result of
// FindBorderLoop with mask BORDER_EDGE_TAKEN): moves its border points, and in modes 1 to 3
// writes its sections, bands, reflex corner points and triangles at state.P and state.V on,
// advancing both, sets the records' firstBand (-1 in mode 0) and their BORDER_EDGE_TAKEN and
// BORDER_EDGE_CONVEX_CORNER bits, and selects the seam edges that continue down the cap.
// False when the budget check after a record fails or when a section, band, corner pair or
// closing band would not fit in the arrays; nothing is written past them, and the object is
// then partly capped.
Bool WalkCapLoop(const CapRingSettings& settings, CapRingState& state, Int32 start);

// The chamfer corner pass after all walks, for c > 0 in modes 1 and 2: cuts the wall edge of
// every convex corner by a strip of width c between its two corner bands, adding points and
// polygons at state.P and state.V on. True without a change when c is not above 0 or the
// profile is shorter than the wall the pass cuts. False when a chamfer point or polygon would
// not fit in the arrays; nothing is written past them.
Bool ChamferCapCorners(const CapRingSettings& settings, CapRingState& state);
