// Splines that tests build from code.
#pragma once

#include "host/scene/document.h"
#include "host/splines/spline.h"

#include <vector>

// A new open spline of that type through the points, not yet updated; null when memory is
// short.
SplineObject* AllocSplineThrough(const std::vector<Vector>& points,
                                 SPLINETYPE type = SPLINETYPE::LINEAR);

// A new linear spline through the points, updated, named, and appended to doc as the last
// child of parent (null: at the top level); null when memory is short.
SplineObject* AddNamedSpline(BaseDocument& doc, const char* name, const std::vector<Vector>& points,
                             BaseObject* parent = nullptr);
