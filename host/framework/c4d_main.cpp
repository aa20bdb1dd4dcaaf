/*
 * Receives the host's calls into the plugin and keeps the state that the free functions below hand
 * out. The first accepted system init stores the plugin folder and host version, and a later init
 * action runs PluginStart. Loads are counted, so only the end call matching the last load shuts
 * the plugin down and clears that state.
 */
#include "host/plugins/plugin_entry.h"

#include "host/resources/bitmap.h"

#include <cstdint>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kMinimumHostVersion = 25004;
#else
constexpr Int32 kMinimumHostVersion = 2023000;
#endif

Int32 g_loadCount = 0;
Int32 g_hostVersion = 0;
Filename g_pluginFolder;
GeResource g_resource;

Int32 Load(void* table, void* folder)
{
    // Later loads skip the checks and keep the first folder and version. A refused first load
    // leaves the count at 0, so an end call after it does nothing.
    if (g_loadCount == 0)
    {
        const auto* functions = static_cast<const HostFunctionTable*>(table);
        const auto* path = static_cast<const Filename*>(folder);
        if (!functions || functions->version < kMinimumHostVersion || !path || !path->IsPopulated())
            return -3;
        g_pluginFolder = *path;
        g_hostVersion = functions->version;
    }
    ++g_loadCount;
    return 1;
}

Int32 End()
{
    if (g_loadCount > 0 && --g_loadCount == 0)
    {
        // PluginEnd runs first, while the resource, folder and version can still be read.
        PluginEnd();
        g_resource.Free();
        g_pluginFolder = Filename();
        g_hostVersion = 0;
    }
    return 1;
}

} // namespace

CORVELLA_EXPORT Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3)
{
    switch (action)
    {
    case C4DPL_INIT_SYS:
        return Load(p1, p3);
    case C4DPL_INIT:
        return PluginStart() ? 1 : 0;
    case C4DPL_END:
        return End();
    case 4:
        return 5;
    case C4DPL_MESSAGE:
        // The message id travels in the pointer value itself, so p1 is converted and not
        // dereferenced.
        return PluginMessage(static_cast<Int32>(reinterpret_cast<std::intptr_t>(p1)), p2) ? 1 : -1;
    default:
        return -1;
    }
}

Filename GeGetPluginPath()
{
    return g_pluginFolder;
}

Int32 GetHostVersion()
{
    return g_hostVersion;
}

GeResource& PluginResource()
{
    return g_resource;
}

String GeLoadString(Int32 id)
{
    return g_resource.LoadString(id);
}

String GeLoadString(Int32 id, const String& p1)
{
    const String text = g_resource.LoadString(id);
    Int32 pos = 0;
    // Only the first '#' is replaced: "# of #" with "3" gives "3 of #". Text without one comes
    // back unchanged, and p1 is dropped.
    if (!text.FindFirst('#', &pos))
        return text;
    return text.SubStr(0, pos) + p1 + text.SubStr(pos + 1, -1);
}

BaseBitmap* BaseBitmap::LoadResourceImage(const String& file, Float)
{
    if (!g_resource.IsInitialized())
        return nullptr;
    BaseBitmap* bmp = Alloc();
    if (bmp && !bmp->Load(g_resource.GetFolder().Join(file)))
        Free(bmp);
    return bmp;
}
