// The loop order of the border splines a new patch is made from.
#pragma once

#include "host/host.h"

// Reorders splines[0] to splines[count - 1] (count 3 or 4, none null) in place so that
// consecutive borders meet: the first stays first, the second is the spline nearest to it and,
// for four, the third is the one of the remaining two nearest to the second. Nearer means
// strictly nearer, so on equal distances the spline earlier in the given list wins. A distance
// is what FindClosestApproach answers over the whole of both splines in global space (uniform
// parameters, limit 100000.0, start step 1.0, range scans). False, with the list unchanged,
// when the length data of a spline cannot be set up or a distance from the first spline
// cannot be measured.
Bool OrderBorderSplines(SplineObject** splines, Int32 count);
