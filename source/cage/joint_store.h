// The joint records as the document keeps them: a sub-container under 2990 in the cage's
// parameters, the only part of the cage's records that is stored. Key 1000 holds the record
// count n; record r (its place in the list when stored) has the id, spline index, point,
// parameter and position under 1001 + 8r to 1005 + 8r.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

// Writes joints, in list order, into a new sub-container under 2990 of bc, replacing what was
// there. Answers true.
Bool StoreJoints(BaseContainer& bc, const CageJointArray& joints);

// Appends the joints stored in bc to joints (a caller that replaces held records empties the
// list first) and sets handleCount to the greatest stored id, 0 when none is greater.
// A stored count below 0 loads nothing and answers true; a count beyond the records the store
// holds (all five keys present, from r = 0 on) is lowered to them.
// False, with joints and handleCount unchanged, when the count is 0 or absent, when no record
// of a positive count is present, or when a stored parameter or position is not finite.
// False when memory runs out; the records appended so far stay.
Bool LoadJoints(const BaseContainer& bc, CageJointArray& joints, Int32& handleCount);

// Whether every record names a spline below splineCount and a point of -1 or more, as a
// restored list must before anything follows its indices.
Bool JointsFitSplines(const CageJointArray& joints, Int32 splineCount);
