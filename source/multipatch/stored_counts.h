// The seam and hole counts a MultiPatch stores, read as bounds of loops.
#pragma once

#include "host/host.h"

// The seam count of the last build (2998), kept within 0 and 500 so that
// a damaged document cannot make a loop over the seams run away.
Int32 ReadSeamCount(const BaseContainer& bc);

// The hole count of the last build (2999), kept within the same bounds.
Int32 ReadHoleCount(const BaseContainer& bc);
