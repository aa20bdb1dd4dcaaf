// Point edits on splines that the user makes in the editor and no plug-in call does.
#pragma once

#include "host/splines/spline.h"

// Removes point index (0 to the point count less 1) of spline with its tangents; the points
// after it move down by one, and the segment record that holds it counts one point less.
// False, with the spline unchanged, when memory is short.
bool RemoveSplinePoint(SplineObject& spline, Int32 index);
