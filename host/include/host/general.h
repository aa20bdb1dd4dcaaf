// Host services: the console, files, the host's version and edition, the plug-in folder.
#pragma once

#include "host/filename.h"

#include <functional>
#include <vector>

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

// One console line.
void GePrint(const String& line);
// The console lines since the last clear, in order.
std::vector<String> HostConsoleLines();
void HostClearConsole();

// Every line the host shows (console, message boxes, dialogs, logger), in order, as it
// happens; the runner prints them. Null removes the listener.
using HostEventListener = std::function<void(const String& kind, const String& text)>;
void HostSetEventListener(HostEventListener listener);
void HostReportEvent(const String& kind, const String& text);

Bool GeFExist(const Filename& name, Bool isdir = false);
Bool GeFKill(const Filename& name, Int32 flags = 0);
// Moves (renames) a file, replacing an existing target.
Bool GeFMove(const Filename& source, const Filename& dest);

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
