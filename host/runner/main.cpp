// corvella-host: the host application's process. Loads a plug-in folder, reads a scene file
// into a document, evaluates it, runs commands, plays handle drags in its view and writes what
// was asked for.
#include "handle_drags.h"
#include "name_index.h"
#include "obj_writer.h"
#include "options.h"
#include "params_json.h"
#include "plugin_loader.h"
#include "scene_bounds.h"
#include "scene_reader.h"

#include "host/evaluation/evaluation.h"
#include "host/gui/console.h"
#include "host/plugins/plugins.h"
#include "host/viewport/draw_pass.h"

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

// Reads the scene into a new document that becomes the active one, in the model mode that
// the host application's editor starts in (objects show their handles there).
DocumentPtr ReadScene(const std::string& path, SceneViewport& viewport, std::string& error)
{
    SceneError sceneError;
    DocumentPtr doc = ReadSceneFile(path, viewport, sceneError);
    if (!doc)
    {
        error = path + ": " + sceneError.Describe();
        return nullptr;
    }
    SetActiveDocument(doc.get());
    return doc;
}

// The first evaluation, then the commands and, after them, the evaluation they call for.
bool EvaluateAndRunCommands(const std::vector<Int32>& commands, BaseDocument& doc,
                            std::string& error)
{
    HostEvaluateDocument(&doc);
    if (!RunCommands(commands, &doc, error))
        return false;
    if (!commands.empty())
        HostEvaluateDocument(&doc);
    return true;
}

// The view from the scene's camera at --size (or the camera's size), framing the document
// as it is now: the drags need it before they start, and the frame written last uses it too.
bool AimSceneView(const SceneViewport& viewport, const RunnerOptions& options,
                  const std::string& scene, const BaseDocument& doc, BaseDraw& view,
                  std::string& error)
{
    const bool sized = options.viewWidth > 0;
    view.SetViewSize(sized ? options.viewWidth : viewport.camera.width,
                     sized ? options.viewHeight : viewport.camera.height);
    SceneError sceneError;
    if (AimView(viewport.camera, ComputeSceneBounds(doc), view, sceneError))
        return true;
    error = scene + ": " + sceneError.Describe();
    return false;
}

// The scene's drags, then the command line's; a missed drag is only noted.
bool PlayDrags(const SceneViewport& viewport, const RunnerOptions& options, BaseDocument& doc,
               BaseDraw& view, std::string& error)
{
    std::vector<HandleDrag> drags = viewport.drags;
    drags.insert(drags.end(), options.drags.begin(), options.drags.end());
    std::vector<std::string> notes;
    const bool done = CarryOutDrags(doc, view, drags, notes, error);
    for (const std::string& note : notes)
        std::fprintf(stderr, "corvella-host: note: %s\n", note.c_str());
    if (done && !drags.empty())
        HostEvaluateDocument(&doc);
    return done;
}

// The editor's frame of the document as it is now.
bool WritePng(BaseDocument& doc, BaseDraw& view, const std::string& path, std::string& error)
{
    HostDrawDocument(&doc, &view);
    if (view.SaveImage(Filename(String(path))))
        return true;
    error = "cannot write " + path;
    return false;
}

// Everything between the plug-in's start and end: the document lives only here, so that it
// is gone before the plug-in ends.
int RunScene(const RunnerOptions& options)
{
    std::string error;
    SceneViewport viewport;
    const DocumentPtr doc = ReadScene(options.scene, viewport, error);
    if (!doc)
        return Fail(kExitBadInput, error);
    if (!EvaluateAndRunCommands(options.commands, *doc, error))
        return Fail(kExitFailure, error);
    BaseDraw view;
    if (!AimSceneView(viewport, options, options.scene, *doc, view, error) ||
        !PlayDrags(viewport, options, *doc, view, error))
        return Fail(kExitBadInput, error);
    if (!options.objFile.empty() && !WriteObjFile(*doc, options.objFile, error))
        return Fail(kExitFailure, error);
    if (!options.pngFile.empty() && !WritePng(*doc, view, options.pngFile, error))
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
