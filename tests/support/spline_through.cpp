#include "spline_through.h"

SplineObject* AllocSplineThrough(const std::vector<Vector>& points, SPLINETYPE type)
{
    SplineObject* spline = SplineObject::Alloc(static_cast<Int32>(points.size()), type);
    for (size_t i = 0; spline && i < points.size(); ++i)
        spline->GetPointW()[i] = points[i];
    return spline;
}
