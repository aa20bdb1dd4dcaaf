// EventAdd: a plug-in asks the host to bring the editor up to date once the current call
// returns. The host records every request; its event loop (the runner) evaluates and draws
// the document again while requests come in.
#pragma once

#include "host/core/types.h"

#include <vector>

enum : Int32
{
    EVENT_NONE = 0,
    EVENT_FORCEREDRAW = 1, // redraw even what seems unchanged
};

// Records the request; safe from inside a cache build.
void EventAdd(Int32 flags = EVENT_NONE);

// Host: the flags of every request since the last take, in order; taking clears them.
std::vector<Int32> HostTakeEvents();
