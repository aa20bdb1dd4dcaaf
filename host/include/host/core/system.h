// The running host: its version and edition, the operating system, the plug-in folder.
#pragma once

#include "host/core/filename.h"

enum : Int32
{
    VERSIONTYPE_PRIME = 0,
    VERSIONTYPE_STUDIO = 3,
    VERSIONTYPE_TEAMRENDER_CLIENT = 4,
    VERSIONTYPE_TEAMRENDER_SERVER = 5,
    VERSIONTYPE_COMMANDLINE = 11,

    GE_WIN = 1,
    GE_MAC = 2,
};

// The host edition (VERSIONTYPE_*) and the operating system (GE_WIN, GE_MAC).
Int32 GeGetVersionType();
void HostSetVersionType(Int32 edition);
Int32 GeGetCurrentOS();

// What the host hands a plug-in at load: its version at the head.
struct HostFunctionTable
{
    Int32 version;
};
HostFunctionTable* HostGetFunctionTable();
// The version a default host reports: the flavour's minimum.
Int32 HostDefaultVersion();

// The folder the plug-in was loaded from (kept by the entry at load); empty before.
Filename GeGetPluginPath();
