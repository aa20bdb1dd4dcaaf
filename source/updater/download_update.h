// The download of an update archive into the plug-in folder.
#pragma once

#include "host/host.h"

// Fetches exactly size bytes from url with the host's major version appended
// (host version / 1000, rounded down: "...cv25" for 25004) and writes them to
// "update.zip" in the plug-in folder, replacing one that is there. False, with
// no "update.zip" written, when the address does not open, fewer bytes arrive,
// size is below 1 or memory is short; false, with a partly written "update.zip"
// deleted, when writing fails.
Bool DownloadUpdate(const String& url, Int32 size);
