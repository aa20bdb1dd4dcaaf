// The two orders of a cage's joint list. Both are one unstable introsort, so records with
// equal keys (the records of one joint that share a parameter, say) end in the order this
// procedure leaves them; cells, numbers and handles depend on that order, so it never
// changes.
#pragma once

#include "cage/cage_records.h"

// Ascending by spline index, then by parameter: the records of one spline stand together
// along it.
void SortJointsBySpline(CageJointArray& joints);

// Ascending by joint id, then by parameter: the records of one joint stand together.
void SortJointsById(CageJointArray& joints);
