// Clean-up of the polygon object a MultiPatch build is making, after a stage changed it:
// the host's optimize merges the points the stage made coincide, and polygons a stage
// appended take UVWs over from an adjacent older polygon, so that the UVW tag stays filled.
#pragma once

#include "host/host.h"

// Runs the host's optimize command (227) on op in place: with points, the points within
// tolerance of each other merge; with polygons, degenerate polygons go; unused points always
// go. Answers the command's result.
Bool OptimizeMesh(BaseDocument* doc, PolygonObject* op, Float tolerance, Bool points,
                  Bool polygons);

// Gives each polygon from firstNew on the UVWs of a neighbour across one of its sides: with
// preferOld, the first side (0 to 3) whose neighbour lies below firstNew, else the side whose
// neighbour has the smallest index below the polygon's, so that UVWs spread through a new
// region in index order; without preferOld, the neighbour across side 0. The two corners on
// that side take the neighbour's UVWs there, each other corner the UVW of the shared-side
// corner it is joined to. A polygon without such a neighbour keeps its UVWs. Needs a UVW tag
// with a record per polygon, if any. Answers false, changing nothing, without a UVW tag or
// when the adjacency cannot be built; true otherwise (also with no new polygon).
Bool CopyUVWsToNewPolygons(PolygonObject* op, Int32 firstNew, Bool preferOld);
