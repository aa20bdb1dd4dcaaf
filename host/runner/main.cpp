// corvella-host: the host application's process. Loads a plug-in folder, reads a scene file
// into a document, evaluates it, carries out the scene's actions, runs commands, plays handle
// drags in its view and writes what was asked for.
#include "action_player.h"
#include "describe_json.h"
#include "document_writer.h"
#include "handle_drags.h"
#include "name_index.h"
#include "obj_writer.h"
#include "options.h"
#include "params_json.h"
#include "plugin_loader.h"
#include "runner_view.h"
#include "scene_reader.h"
#include "tree_json.h"

#include "host/evaluation/evaluation.h"
#include "host/gui/console.h"
#include "host/plugins/plugins.h"
#include "host/viewport/draw_pass.h"

#include <cstdio>

namespace
{

constexpr int kExitFailure = 1;  // the plug-in, a command or an action refused, an output failed
constexpr int kExitBadInput = 2; // the command line or the scene file is wrong

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "corvella-host: %s\n", message.c_str());
    return status;
}

void Note(const std::string& note)
{
    std::fprintf(stderr, "corvella-host: note: %s\n", note.c_str());
}

// Host events appear as they happen, between the runner's own output.
void PrintHostEvent(const String& kind, const String& text)
{
    std::printf("[%s] %s\n", kind.ToUtf8().c_str(), text.ToUtf8().c_str());
    std::fflush(stdout);
}

void PrintJsonLine(const Json& value)
{
    const std::string line = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", line.c_str());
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
        PrintJsonLine(ContainerToJson(*op, doc));
    }
    return true;
}

// --describe: 0, or the status with the reason for a name that picks no object or an object
// whose description cannot be made.
int PrintDescriptions(const std::vector<std::string>& names, const BaseDocument& doc,
                      std::string& error)
{
    const NameIndex index(doc);
    for (const std::string& name : names)
    {
        BaseObject* op = index.FindUnique(name, error);
        if (!op)
            return kExitBadInput;
        Json elements;
        if (!DescribeToJson(*op, elements))
        {
            error = "the description of \"" + name + "\" could not be made";
            return kExitFailure;
        }
        PrintJsonLine(elements);
    }
    return 0;
}

// Reads the scene into a new document that becomes the active one, in the model mode that
// the host application's editor starts in (objects show their handles there). A saved
// document's objects get the message the host sends after loading a document.
DocumentPtr ReadScene(const std::string& path, SceneRun& run, std::string& error)
{
    SceneError sceneError;
    DocumentPtr doc = ReadSceneFile(path, run, sceneError);
    if (!doc)
    {
        error = path + ": " + sceneError.Describe();
        return nullptr;
    }
    SetActiveDocument(doc.get());
    if (run.savedDocument)
        HostSendToEveryObject(doc.get(), MSG_DOCUMENTINFO, nullptr);
    return doc;
}

// The scene's actions, then the commands and, after them, the evaluation they call for.
int PlayActionsAndCommands(const std::vector<SceneAction>& actions,
                           const std::vector<Int32>& commands, const std::string& scene,
                           DocumentPtr& doc, RunnerView& view)
{
    std::vector<std::string> notes;
    std::string error;
    const ActionOutcome outcome = ActionPlayer(doc, view, notes).Play(actions, error);
    for (const std::string& note : notes)
        Note(note);
    if (outcome != ActionOutcome::Done)
        return Fail(outcome == ActionOutcome::BadInput ? kExitBadInput : kExitFailure,
                    scene + ": " + error);
    if (!RunCommands(commands, doc.get(), error))
        return Fail(kExitFailure, error);
    if (!commands.empty())
        HostEvaluateDocument(doc.get());
    return 0;
}

// The scene's drags, then the command line's; a missed drag is only noted.
bool PlayDrags(const SceneRun& run, const RunnerOptions& options, BaseDocument& doc, BaseDraw& view,
               std::string& error)
{
    std::vector<HandleDrag> drags = run.drags;
    drags.insert(drags.end(), options.drags.begin(), options.drags.end());
    std::vector<std::string> notes;
    const bool done = CarryOutDrags(doc, view, drags, notes, error);
    for (const std::string& note : notes)
        Note(note);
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

// What the command line asks to see of the document after the run, in this order.
int WriteOutputs(const RunnerOptions& options, BaseDocument& doc, BaseDraw& view)
{
    std::string error;
    if (!options.objFile.empty() && !WriteObjFile(doc, options.objFile, error))
        return Fail(kExitFailure, error);
    if (!options.pngFile.empty() && !WritePng(doc, view, options.pngFile, error))
        return Fail(kExitFailure, error);
    if (!PrintParams(options.paramsNames, doc, error))
        return Fail(kExitBadInput, "--params: " + error);
    if (const int status = PrintDescriptions(options.describeNames, doc, error))
        return Fail(status, "--describe: " + error);
    if (options.tree)
        PrintJsonLine(TreeToJson(doc));
    if (!options.saveFile.empty() && !SaveDocument(doc, options.saveFile, error))
        return Fail(kExitFailure, error);
    return 0;
}

// Everything between the plug-in's start and end: the document lives only here, so that it
// is gone before the plug-in ends.
int RunScene(const RunnerOptions& options)
{
    std::string error;
    SceneRun run;
    DocumentPtr doc = ReadScene(options.scene, run, error);
    if (!doc)
        return Fail(kExitBadInput, error);
    HostEvaluateDocument(doc.get());
    // The view is aimed when a drag first needs it, at the latest before the drags.
    RunnerView view(run.camera, options.viewWidth, options.viewHeight);
    if (const int status =
            PlayActionsAndCommands(run.actions, options.commands, options.scene, doc, view))
        return status;
    SceneError aimError;
    if (!view.Aim(*doc, aimError))
        return Fail(kExitBadInput, options.scene + ": " + aimError.Describe());
    if (!PlayDrags(run, options, *doc, view.View(), error))
        return Fail(kExitBadInput, error);
    return WriteOutputs(options, *doc, view.View());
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
