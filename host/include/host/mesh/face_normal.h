// The normal of one polygon.
#pragma once

#include "host/scene/object.h"

// The unit normal of polygon on points (its corners must name points of the array):
// (b - d) x (c - a) for a quad, (b - a) x (c - a) for a triangle (c = d). Zero for a polygon
// of no area.
Vector CalcFaceNormal(const Vector* points, const CPolygon& polygon);
