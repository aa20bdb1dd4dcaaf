// The split of the polygons a cut path crosses: the step of the cut along an outline that
// turns the path's records into mesh geometry, so that the projected outline becomes a chain
// of new points joined by mesh edges.
#pragma once

#include "multipatch/cut_split_record.h"

#include "host/host.h"

// Splits every polygon of mesh that the cut path crosses. records[0 .. count - 1] hold the
// path as the walk of the cut leaves it: one run per visit of the path to a polygon, an entry
// record (kind = the side it lies on), the sample records inside the polygon (CUT_KIND_HIT)
// and an exit record (kind = a side).
//
// The mesh holds firstNew old points and oldPolygonCount old polygons and has already been
// enlarged to room for at least one new point and four new polygons per record; the split
// grows it further by 100 points and polygons at a time when a run needs more. New points are
// appended from firstNew on, consecutive along the path (a crossing that two consecutive runs
// report is one point), new polygons from oldPolygonCount on, each keeping the winding of the
// polygon it replaces and, with a UVW tag, its UVWs: corners of the replaced polygon keep
// theirs, cut points take the UVW of their record or crossing (W 0). A replaced polygon's slot
// becomes the marker {0, 0, first, last} (the range of the polygons that replaced it) or is
// emptied; the caller clears c and d of every slot with a = b = 0 and optimizes the mesh
// afterwards, on every answer. Unused room at the end of the point array stays at the origin.
// A polygon the path visits again is split further along the path through the polygons that
// replaced it, from the recorded entry to the recorded exit, fanning each polygon it crosses
// into, so that no T-junction remains.
//
// frame is the projection frame (zero offset, axes v1, v2, v3): the crossings the split looks
// for itself are compared in its x and y (IntersectSegmentPolygonSides gets its inverse, as
// the walk's do), and a repeated visit's sample points are cast along v3.
// uvwTag is the mesh's UVW tag (one record per polygon, growing with the mesh), or null to
// leave UVWs alone; its data is fetched again after each growth.
//
// Answers 1 when every run is placed; 0 when a run cannot be placed (an exit record that is
// no side record, a repeated visit whose point lies on no polygon that replaced the visited
// one, an exit that crosses no outer side); -1 when the mesh cannot grow (memory short, or a
// count beyond Int32). On 0 and -1 the mesh keeps what was split so far. The records stay the
// caller's.
Int32 SplitCrossedPolygons(PolygonObject* mesh, Int32 firstNew, Int32 oldPolygonCount,
                           const CutSplitRecord* records, Int64 count, const Matrix& frame,
                           VariableTag* uvwTag);
