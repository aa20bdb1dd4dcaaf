/*
 * Samples global distances in small parameter steps from a starting guess and stops at the first
 * step without gain, so a nearer point beyond a rise stays unfound.
 */
#include "cage/closest_spline_param.h"

#include <cassert>

Float ClosestSplineParam(const SplineObject* spline, const SplineLengthData* length,
                         const Vector& target, Float t0)
{
    assert(spline && length);
    constexpr Float kStep = 0.001;
    const Matrix mg = spline->GetMg();
    const auto distance = [&](Float t)
    { return (mg * spline->GetSplinePoint(length->UniformToNatural(t), 0) - target).GetLength(); };

    Float best = 100000.0;
    Float result = t0;
    if (t0 <= 1.0)
    {
        for (Float t = t0; t <= 1.0; t += kStep)
        {
            const Float d = distance(t);
            // The negated test ends the walk on a NaN distance too, leaving the last accepted
            // parameter in result.
            if (!(d < best))
                break;
            result = t;
            best = d;
        }
    }
    for (Float t = t0 - kStep; t >= 0.0; t -= kStep)
    {
        const Float d = distance(t);
        if (!(d < best))
            break;
        result = t;
        best = d;
    }
    return result;
}
