// Splines that tests build from code.
#pragma once

#include "host/splines/spline.h"

#include <vector>

// A new open spline of that type through the points, not yet updated; null when memory is
// short.
SplineObject* AllocSplineThrough(const std::vector<Vector>& points,
                                 SPLINETYPE type = SPLINETYPE::LINEAR);
