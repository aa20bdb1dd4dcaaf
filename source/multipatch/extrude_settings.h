// The extrude command's settings besides the offset, as the MultiPatch's region extrusion and
// its hole caps pass them.
#pragma once

#include "host/host.h"

// Writes into settings the extrude settings the host's headers do not name: one group, no
// variance, no bevel, the fixed angle, no subdivision, no n-gons, no caps kept; preserveGroups
// as asked. The offset is the caller's.
void WriteExtrudeSettings(BaseContainer& settings, Bool preserveGroups);
