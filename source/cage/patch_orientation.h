// A consistent orientation of a cage's cells, so that neighbouring patches face the same way.
#pragma once

#include "cage/cage_records.h"

// Settles the first enabled patch (reversed when flip is set), then every enabled patch that
// shares an edge with a settled one, by corner positions within 0.01: reversed when both run
// along the edge in the same direction and the settled one is not reversed, or in opposite
// directions and it is; the last match decides. Enabled patches connected to none keep
// CAGEPATCH_REVERSED clear. Works in passes over the patches from the second on, at most n * n
// of them, until a pass meets no unsettled enabled patch or settles none. Sets
// CAGEPATCH_SETTLED and CAGEPATCH_REVERSED, and needs both clear before (a patch is enabled
// while its CAGEPATCH_DISABLED is clear). False when there is no patch or every patch is
// disabled.
Bool OrientPatches(CagePatchArray& patches, Bool flip);
