// Cutting a patch object in two along one line of its generated grid, so that both halves
// share a new spline through that line as a border.
#pragma once

#include "host/host.h"

// A new open Bezier spline (parameter 1002 off, no tangents) of one segment through
// points[0] to points[count - 1] (global positions), named name, inserted into doc as its first
// top-level object without the name check, and sent message 5. Null when it cannot be
// allocated. Needs doc, points and a count of at least 1.
SplineObject* MakeSplitSpline(BaseDocument* doc, const Vector* points, Int32 count,
                              const String& name);

// Cuts patch (in doc; bc its container) along grid line PATCH_SPLIT_INDEX (raised to 1) of
// direction PATCH_SPLIT_DIRECTION (0 down a column, any other along a row; on a three-border
// patch parallel to the border from B to C, or to the one from C to A): a split spline through
// the line's points named as patch with "_s" (undo step NEWOBJ), and a copy of patch with its
// children right after it with the name check (NEWOBJ). Patch and copy each get an Instance of
// the spline as a border (a three-border copy as a fourth), their subdivisions and UV corners
// divided in proportion and the spline's borders the range 0 to 1; a three-border copy's
// borders behind the new one take their ranges and spacing curves with them. True when both
// halves were made. False with nothing changed without a successful build (border count 3 or
// 4), when the generated polygon object is missing or not of the current subdivisions' layout,
// or when the line lies outside the grid. Any later failure (memory short, a border child to
// replace missing) answers false and leaves what was done in doc, for the caller's undo group
// to take back.
Bool SplitPatch(BaseDocument* doc, BaseObject* patch, BaseContainer& bc);
