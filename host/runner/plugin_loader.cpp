/*
 * Finds the plug-in library in a folder, loads it and takes its entry function through the
 * start-up calls in a fixed order. StartPlugin chains the steps and stops at the first that fails,
 * with the reason in error. LoadedPlugin::main is the state shared with EndPlugin: it is set once
 * the plug-in has accepted the load call, and only then does EndPlugin send the end call.
 */
#include "plugin_loader.h"

#include "elf_check.h"

#include "host/plugins/plugins.h"

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>

namespace
{

constexpr const char* kLibraryNames[] = {"corvella.xlib", "corvella.xdl64"};

// Each action has its own refusal value, and any other result counts as accepted: 0 refuses the
// start but not the load.
constexpr Int32 kLoadRefused = -3;
constexpr Int32 kStartRefused = 0;
constexpr Int32 kMessageRefused = -1;

// The library file of the folder; exactly one of the flavours' names must be there.
bool FindLibrary(const std::filesystem::path& folder, std::filesystem::path& library,
                 std::string& error)
{
    // With an error_code the file checks report a failure as "not there" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
    {
        error = "no plug-in folder at " + folder.string();
        return false;
    }
    int found = 0;
    for (const char* name : kLibraryNames)
        if (std::filesystem::is_regular_file(folder / name, ec))
        {
            library = folder / name;
            ++found;
        }
    if (found == 1)
        return true;
    error = folder.string() + (found == 0 ? " holds no corvella.xlib or corvella.xdl64"
                                          : " holds both corvella.xlib and corvella.xdl64");
    return false;
}

// Loads the library once it is known to be a complete shared object: the dynamic loader
// crashes on a file cut short.
bool OpenEntry(const std::filesystem::path& library, C4DMainFunction& main, std::string& error)
{
    std::string problem;
    if (!CheckSharedObject(library.string(), problem))
    {
        error = "cannot load " + library.string() + ": " + problem;
        return false;
    }
    // RTLD_NOW resolves the library's functions here, so a missing one fails with a reason instead
    // of at its first call. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        error = "cannot load " + library.string() + ": " + dlerror();
        return false;
    }
    main = reinterpret_cast<C4DMainFunction>(dlsym(handle, "c4d_main"));
    if (!main)
    {
        error = library.string() + " exports no c4d_main";
        return false;
    }
    return true;
}

// Actions 6 (message 1) and 2 after a successful load.
bool SetUpAndStart(C4DMainFunction main, std::string& error)
{
    // The message number itself travels in the pointer argument; it is not an address to read
    // from.
    void* const setUpResource =
        reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DMSG_PRIORITY));
    if (main(C4DPL_MESSAGE, setUpResource, nullptr, nullptr) == kMessageRefused)
    {
        error = "the plug-in could not set up its resource folder (message 1 refused)";
        return false;
    }
    if (main(C4DPL_INIT, nullptr, nullptr, nullptr) == kStartRefused)
    {
        error = "the plug-in refused to start";
        return false;
    }
    return true;
}

// The folder as an absolute path without a trailing separator, as the plug-in joins names to it.
std::filesystem::path AbsoluteFolder(const std::string& folder)
{
    std::error_code ec;
    // A trailing separator leaves a path with no file name: "plug/" under /work becomes
    // "/work/plug/", and its parent path is "/work/plug". In the same way "." becomes "/work".
    std::filesystem::path path = std::filesystem::absolute(folder, ec).lexically_normal();
    return path.has_filename() ? path : path.parent_path();
}

} // namespace

bool StartPlugin(const std::string& folder, Int32 hostVersion, LoadedPlugin& plugin,
                 std::string& error)
{
    const std::filesystem::path absolute = AbsoluteFolder(folder);
    std::filesystem::path library;
    C4DMainFunction main = nullptr;
    if (!FindLibrary(absolute, library, error) || !OpenEntry(library, main, error))
        return false;

    HostFunctionTable* table = HostGetFunctionTable();
    // The version has to be in the table before the load call, which hands the table to the
    // plug-in.
    table->version = hostVersion;
    Filename pluginFolder(String(absolute.string()));
    // A plug-in that refuses here gets no end call, as plugin.main is not set yet.
    if (main(C4DPL_INIT_SYS, table, nullptr, &pluginFolder) == kLoadRefused)
    {
        error = "the plug-in refused to load into host version " + std::to_string(hostVersion);
        return false;
    }
    // Set before SetUpAndStart, so that EndPlugin reaches the plug-in when one of the later steps
    // is refused.
    plugin.main = main;
    if (SetUpAndStart(main, error))
        return true;
    EndPlugin(plugin);
    return false;
}

// The end call comes before the registry is cleared, so the plug-in's entries are still there
// while it shuts down. Clearing main means that a second call sends no second end.
void EndPlugin(LoadedPlugin& plugin)
{
    if (plugin.main)
        plugin.main(C4DPL_END, nullptr, nullptr, nullptr);
    plugin.main = nullptr;
    ClearPluginRegistry();
}
