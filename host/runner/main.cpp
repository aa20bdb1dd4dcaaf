// corvella-host: the host application's process. Loads a plug-in folder, reads a scene file
// into a document, evaluates it, runs commands and writes what was asked for.
#include "name_index.h"
#include "obj_writer.h"
#include "options.h"
#include "params_json.h"
#include "plugin_loader.h"
#include "scene_reader.h"

#include "host/evaluation.h"
#include "host/plugins.h"

#include <cstdio>

namespace
{

constexpr int kExitFailure = 1;  // the plug-in or a command refused, an output failed
constexpr int kExitBadInput = 2; // the command line or the scene file is wrong

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "corvella-host: %s\n", message.c_str());
    return status;
}

// Host events appear as they happen, between the runner's own output.
void PrintHostEvent(const String& kind, const String& text)
{
    std::printf("[%s] %s\n", kind.ToUtf8().c_str(), text.ToUtf8().c_str());
    std::fflush(stdout);
}

bool RunCommands(const std::vector<Int32>& commands, BaseDocument* doc, std::string& error)
{
    for (const Int32 id : commands)
    {
        const PluginEntry* entry = FindPlugin(id);
        if (!entry || entry->kind != PLUGINTYPE_COMMAND)
        {
            error = "no command " + std::to_string(id) + " is registered";
            return false;
        }
        if (!RunCommand(id, doc))
        {
            error = "command " + std::to_string(id) + " failed";
            return false;
        }
    }
    return true;
}

bool PrintParams(const std::vector<std::string>& names, const BaseDocument& doc, std::string& error)
{
    const NameIndex index(doc);
    for (const std::string& name : names)
    {
        const BaseObject* op = index.FindUnique(name, error);
        if (!op)
            return false;
        const std::string line =
            ContainerToJson(*op, doc).dump(-1, ' ', false, Json::error_handler_t::replace);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return true;
}

// Everything between the plug-in's start and end: the document lives only here, so that it
// is gone before the plug-in ends.
int RunScene(const RunnerOptions& options)
{
    SceneError sceneError;
    const DocumentPtr doc = ReadSceneFile(options.scene, sceneError);
    if (!doc)
        return Fail(kExitBadInput, options.scene + ": " + sceneError.Describe());
    SetActiveDocument(doc.get());

    std::string error;
    HostEvaluateDocument(doc.get());
    if (!RunCommands(options.commands, doc.get(), error))
        return Fail(kExitFailure, error);
    if (!options.commands.empty())
        HostEvaluateDocument(doc.get());
    if (!options.objFile.empty() && !WriteObjFile(*doc, options.objFile, error))
        return Fail(kExitFailure, error);
    if (!PrintParams(options.paramsNames, *doc, error))
        return Fail(kExitBadInput, "--params: " + error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RunnerOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fputs(UsageText(), stderr);
        return Fail(kExitBadInput, error);
    }
    if (options.help)
    {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    HostSetEventListener(PrintHostEvent);
    HostSetVersionType(options.edition);
    LoadedPlugin plugin;
    if (!StartPlugin(options.pluginFolder, options.hostVersion, plugin, error))
        return Fail(kExitFailure, error);
    const int status = RunScene(options);
    EndPlugin(plugin);
    return status;
}
