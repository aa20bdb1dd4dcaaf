// Where two splines come closest: sampling refined pass by pass.
#pragma once

#include "host/host.h"

enum : Int32
{
    CORNER_SEARCH_RANGES = 0,  // scan the given ranges
    CORNER_SEARCH_OUTWARD = 1, // scan outward from the given start parameters
};

// The distance of the closest pair of samples of A and B (closer than limit), or -1 when the
// first pass finds no such pair (the outputs are then untouched). Parameters are uniform
// when the length data are given. The first pass samples every step * 0.1; each later pass
// refines around the best pair with a tenth of the step, until a pass's step is <= 0.001.
// tA, tB receive the best pair's (unwrapped) parameters and midpoint the middle of its two
// global points. A step that is not a finite number above 0 counts as 0.1. A scan whose
// bounds are not finite, or that would take more than about a million samples, takes none.
// Allocates nothing; the first samples of each scan in a pass are kept on the stack.
Float FindClosestApproach(const SplineObject* a, const SplineLengthData* lengthA,
                          const SplineObject* b, const SplineLengthData* lengthB, Float a0,
                          Float b0, Float a1, Float b1, Float limit, Float step, Float& tA,
                          Float& tB, Vector& midpoint, Int32 mode);
