// The plug-in's start-up checks, shared with tests.
#pragma once

#include "host/core/types.h"

// Whether PluginStart accepts a host of that version: its major number (version / 100,
// rounded down) at least 250 (Windows flavour) or 20230 (macOS flavour).
Bool IsSupportedHostVersion(Int32 hostVersion);
