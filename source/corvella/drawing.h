// The patch object's viewport overlay: the used part of a border spline, and the angle the
// range handle drag works with. Corvella::Draw, DetectHandle and MoveHandle are declared with
// the object.
#pragma once

#include "host/host.h"

// Draws the part [t0, t1] of segment 0 of spline into bd, in the space of bd's current matrix:
// a big handle at p0, a line strip from p0 through the spline points at t0 + step, t0 + 2 step,
// ... below t1 to p1, and a big handle at p1, with step = max(0.0001, (t1 - t0) * 0.01), so
// about a hundred segments. Parameters are uniform when length is given and wrap into [0, 1],
// so a part whose start lies below 0 passes through the spline's start. When t1 <= t0, the
// span is not finite or there is no spline, the strip is the straight line from p0 to p1.
// Without bd nothing happens.
void DrawSplineSegment(const SplineObject* spline, const SplineLengthData* length, const Vector& p0,
                       const Vector& p1, Float t0, Float t1, BaseDraw* bd);

// The angle between a and b in radians: 0 at a cosine of 1 or more, pi at -1 or less, a right
// angle when either has length 0 or the cosine is not a number.
Float GetAngle(const Vector& a, const Vector& b);
