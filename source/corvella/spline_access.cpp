/*
 * Finds the spline that a child object stands for and evaluates points on it. GetSplineFromLink
 * follows links through ResolveLinkedObject, while both sampling functions pass their parameter
 * through WrapUnitParameter first, so a caller may run past either end of a spline.
 */
#include "corvella/spline_access.h"

#include <cassert>
#include <cmath>

BaseObject* ResolveLinkedObject(const BaseDocument* doc, BaseObject* op)
{
    assert(op);
    BaseObject* resolved = op;
    if (resolved->GetType() == Onull)
    {
        if (!doc)
            return nullptr;
        resolved = resolved->GetDown();
        if (!resolved)
            return nullptr;
    }
    // Tested after the Null step, so a Null holding an Instance reaches the linked object, while
    // an Instance linked to a Null ends at that Null.
    if (resolved->GetType() == Oinstance)
    {
        if (!doc)
            return nullptr;
        resolved = resolved->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, doc);
    }
    return resolved;
}

BaseObject* GetSplineFromLink(const BaseDocument* doc, BaseObject* op, Bool real)
{
    if (!op)
        return nullptr;
    BaseObject* resolved = ResolveLinkedObject(doc, op);
    if (!resolved || !(resolved->GetInfo() & OBJECT_ISSPLINE))
        return nullptr;
    if (real)
        return resolved->GetRealSpline();
    return resolved->GetTagDataCount(Tpoint) != 0 ? resolved : nullptr;
}

Float WrapUnitParameter(Float t)
{
    if (!std::isfinite(t))
        return 0.0;
    // Adding or subtracting whole steps one by one is exact until the last step, so one
    // subtraction of the whole count gives the same double.
    if (t < 0.0)
        return t - std::floor(t);
    // Ceil minus one, not floor, keeps whole numbers at the end of the spline: 2.0 gives 1.0 and
    // 2.25 gives 0.25. Below zero, -0.25 gives 0.75 and -1.0 gives 0.0.
    if (t > 1.0)
        return t - (std::ceil(t) - 1.0);
    return t;
}

Vector& GetSplinePointWrapped(Vector& point, const SplineObject* spline,
                              const SplineLengthData* length, Float t, Int32 segment)
{
    assert(spline);
    Float natural = WrapUnitParameter(t);
    if (length)
        natural = length->UniformToNatural(natural);
    point = spline->GetSplinePoint(natural, segment);
    return point;
}

Vector GlobalSplinePoint(const SplineObject* spline, const SplineLengthData* length,
                         const Matrix& mg, Float t)
{
    Vector point;
    return mg * GetSplinePointWrapped(point, spline, length, t, 0);
}
