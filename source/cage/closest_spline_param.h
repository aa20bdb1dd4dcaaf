// The local search for the point of a spline nearest to a target, by which a joint that lies
// on a segment follows the vertex that was moved.
#pragma once

#include "host/host.h"

// The uniform parameter of the point of spline G's segment 0 (length the length data measured
// on it) nearest to the global position target that a walk from t0 reaches: forward from t0
// (only when t0 <= 1) and then backward from t0 - 0.001, in steps of 0.001 while the distance
// strictly falls, within [0, 1]; the backward walk must beat the forward one. t0 itself when
// no step comes nearer than 100000 (also for a non-finite t0).
Float ClosestSplineParam(const SplineObject* spline, const SplineLengthData* length,
                         const Vector& target, Float t0);
