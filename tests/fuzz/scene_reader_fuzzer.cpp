// libFuzzer's entry for the scene reader: each input is the text of a scene file, read into a
// new document. The plug-in is loaded once, as the runner loads it, so that inputs reach its
// object types and the parameters their descriptions declare.
#include "plugin_loader.h"
#include "scene_reader.h"

#include "host/core/system.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static LoadedPlugin plugin;
    std::string error;
    if (!StartPlugin(CORVELLA_PLUGIN_DIR, HostDefaultVersion(), plugin, error))
    {
        std::fprintf(stderr, "scene reader fuzzer: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SceneRun run;
    SceneError error;
    const DocumentPtr doc =
        ReadSceneText(std::string(reinterpret_cast<const char*>(data), size), run, error);
    // A refused scene always says why.
    if (!doc && error.what.empty())
        std::abort();
    return 0;
}
