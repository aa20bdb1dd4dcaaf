// The plug-in's start-up, shut-down and messages behind the entry.
#include "cage/spline_cage.h"
#include "corvella/corvella.h"
#include "main/help_command.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_start.h"
#include "multipatch/multipatch.h"
#include "tool/select_tool.h"
#include "updater/update_install.h"
#include "updater/update_query.h"

#include "host/host.h"

#include <cmath>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kMinimumMajorVersion = 250;
#else
constexpr Int32 kMinimumMajorVersion = 20230;
#endif

// The former library file, which the last update install moved aside.
void RemoveLeftoverLibrary()
{
    const Filename leftover = GeGetPluginPath().Join("temp.dat");
    if (GeFExist(leftover, false))
        GeFKill(leftover, 0);
}

// The registrations in their fixed order; the first refusal stops the rest.
Bool RegisterPlugins()
{
    return RegisterSelectTool() && RegisterCorvella() && RegisterMultiPatch() &&
           RegisterSplineCage() && RegisterHelpCommand();
}

// The major number: 25004 gives 250, 2023000 gives 20230.
Int32 MajorNumber(Int32 hostVersion)
{
    return static_cast<Int32>(std::floor(hostVersion / 100.0));
}

// Hosts that run no interface keep a downloaded update for an interactive end.
Bool InstallsUpdates(Int32 edition)
{
    return edition != VERSIONTYPE_TEAMRENDER_CLIENT && edition != VERSIONTYPE_TEAMRENDER_SERVER &&
           edition != VERSIONTYPE_COMMANDLINE;
}

} // namespace

Bool IsSupportedHostVersion(Int32 hostVersion)
{
    return MajorNumber(hostVersion) >= kMinimumMajorVersion;
}

Bool PluginStart()
{
    if (!IsSupportedHostVersion(GetHostVersion()))
        return false;
    RunUpdateQuery(MajorNumber(GetHostVersion()));
    RemoveLeftoverLibrary();
    if (!RegisterPlugins())
        return false;
    WritePatchToolDefaults();
    return true;
}

void PluginEnd()
{
    if (InstallsUpdates(GeGetVersionType()))
        InstallDownloadedUpdate();
}

Bool PluginMessage(Int32 id, void* data)
{
    switch (id)
    {
    case C4DPL_STARTACTIVITY:
        return true;
    case C4DMSG_PRIORITY:
        return PluginResource().Init(GeGetPluginPath().Join("res"));
    default:
        return false;
    }
}
