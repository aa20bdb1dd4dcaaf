// Cut mode 1 of a cut group: the closed outline, projected onto the merged mesh, becomes a
// closed chain of mesh edges, and the polygons it encloses (or the others) are selected.
#pragma once

#include "host/host.h"
#include "multipatch/cut_sample.h"

// Projects the m samples along frame's v3 onto mesh, splits every polygon the projected
// outline crosses so that the outline runs along new edges, and selects the polygons inside
// it in the polygon selection (with invert: those outside). With edgeBevel the edge selection
// holds the sides of the unselected polygons that face the selection. With uvw and a UVW tag
// on mesh the new polygons get interpolated UVWs.
//
// Needs samples to hold m + 1 records as the sampler leaves them (position, and in side the
// point one side normal away); frame has zero offset and axes v1, v2, v3. The mode rewrites
// hit, polygon, uvw and side (then the side normal on the surface), reorders the samples and
// stores a copy of sample 0 in record m.
//
// Answers 1 when the region is selected; 0 when there is nothing to cut (m < 1, no sample
// reaches the mesh, the outline cannot be followed over the mesh, or the walk takes more
// than four steps per polygon on one segment): mesh unchanged; 0 also when the split meets
// a run it cannot place, the mesh then cleaned and optimized. Answers -1 on failure (no
// memory, counts beyond Int32, a failed resize or neighbour table), after raising the host's
// out-of-memory error where memory ran out.
Int32 CutMeshAlongProjectedSpline(BaseDocument* document, PolygonObject* mesh, CutSample* samples,
                                  Int32 m, const Matrix& frame, Bool edgeBevel, Bool invert,
                                  Bool uvw);
