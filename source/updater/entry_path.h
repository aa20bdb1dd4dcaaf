// Which paths an update archive may unpack to.
#pragma once

#include "host/host.h"

// Whether an archive entry named name lands inside the plug-in folder without touching the
// install's own files. Both "/" and "\" separate components, in either flavour. False for an
// empty name, a leading separator (which a "\\host" share has too), a drive ("C:..."), any
// ".." component, and a top-level "temp.dat" or "update.zip" (ASCII case ignored), which
// would overwrite the library moved aside or the archive being read.
Bool IsSafeEntryPath(const String& name);
