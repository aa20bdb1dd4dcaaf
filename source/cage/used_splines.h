// The used splines of a cage: its direct children of type 5101 whose enabled switch is on, in
// child order. A record's place in the list is the spline index that joint records hold.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

// Empties splines and appends one record per used child of cage (not null): the child, its
// stamp (the low 32 bits of its address, also written into its own parameter 2000), the
// length of its segment 0 (0 when the segment cannot be measured) and its closed flag.
// True when at least one record was made; false when there is none or memory runs out (the
// records made so far stay).
Bool CollectSplines(BaseObject* cage, CageSplineArray& splines);

// The index of the record of object in splines, or -1 (also for null).
Int32 FindSplineIndex(const CageSplineArray& splines, const BaseObject* object);
