// The cache of a MultiPatch: one polygon object made of every child's points, polygons and
// UVWs, with the borders that neighbouring patches share welded (seam_stage.h), then put
// through the fixed pipeline: optimize, cut groups, seam edges, mirror, holes, smoothing,
// seam mode, final optimize, triangulate and untriangulate.
#pragma once

#include "host/host.h"

// Builds the mesh of op (a MultiPatch) from clone, the hierarchy clone of its children as
// polygon objects (a Null holding them, or the first of them with its siblings; not changed,
// the caller frees it). The merged objects are the clone's polygon objects with more than two
// points and a polygon; each child that is enabled or a polygon object must stand for one of
// them, in order. Answers the new mesh, which the caller owns, or null:
// - with error set to a code of build_errors.h (a seam stage that runs out of memory leaves
//   it 0);
// - with error 0 after a message box (no memory, a child without UVWs while UVWs are on, a
//   failed cut group, hole fill or seam mode); a missing UVW tag or a failed point UVW array
//   switches UVWs off, a failed seam point list switches seams off.
// Writes the seam parameters and count into op's container while seams are on.
PolygonObject* BuildMultiPatchMesh(BaseDocument* doc, BaseObject* op, BaseObject* clone,
                                   BaseThread* thread, Int32& error);
