// The geometry members of spline and polygon entries of a scene file.
#pragma once

#include "json_values.h"

#include "host/splines/spline.h"

// Reads "points" (required, [[x, y, z], ...], may be empty), "tangents" (one [vl, vr] pair
// per point), "interpolation" (linear, cubic, akima, bspline, bezier), "closed" and
// "segments" (point counts adding up to the point count) into spline.
bool ReadSplineGeometry(const Json& entry, const JsonPath& at, SplineObject& spline,
                        SceneError& error);

// Reads "points" and "polygons" (both required; [a, b, c, d] or the triangle [a, b, c], each
// index one of the points) and the selections (ReadPolygonSelections) into poly.
bool ReadPolygonGeometry(const Json& entry, const JsonPath& at, PolygonObject& poly,
                         SceneError& error);
