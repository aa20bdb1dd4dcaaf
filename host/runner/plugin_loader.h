// Loading a plug-in folder and driving its entry as the host does.
#pragma once

#include "host/plugins/plugin_entry.h"

#include <string>

struct LoadedPlugin
{
    C4DMainFunction main = nullptr;
};

// Opens the plug-in library of folder (the one file named corvella.xlib or corvella.xdl64)
// and calls its c4d_main with: 1 (load: the host function table carrying hostVersion, and
// the folder), 6 with message 1 (set up the resource), then 2 (start). The library must be a
// complete ELF shared object for this process (CheckSharedObject) before it is loaded. False
// with the reason when the folder or library is unusable or the plug-in refuses a step; a
// plug-in that was loaded before it refused is ended again (see EndPlugin).
bool StartPlugin(const std::string& folder, Int32 hostVersion, LoadedPlugin& plugin,
                 std::string& error);

// Calls action 3 (end) and clears the plug-in registry. The library stays mapped: objects
// and registry entries may still point into its code until the process exits.
void EndPlugin(LoadedPlugin& plugin);
