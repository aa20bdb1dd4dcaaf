/*
 * Plays scripted actions on the document one after another and stops at the first that is not
 * Done. Play passes each action to Carry, which picks a handler by verb; the handlers that work on
 * named objects get them through Find, then call the host. Bad and Fail store the reason in
 * error_, which Play copies out, while conditions that should not stop the run go to notes_.
 * Objects are looked up afresh for each action, because Delete frees them and Reload replaces the
 * whole document behind doc_. Drag and MouseOrClick need an aimed view and aim it themselves.
 */
#include "action_player.h"

#include "document_writer.h"
#include "name_index.h"
#include "scene_params.h"
#include "spline_points.h"
#include "typed_value.h"

#include "host/evaluation/evaluation.h"
#include "host/gui/attribute_manager.h"
#include "host/gui/console.h"
#include "host/plugins/object_menu.h"
#include "host/plugins/plugins.h"
#include "host/scene/undo.h"
#include "host/splines/spline.h"
#include "host/viewport/draw_pass.h"
#include "host/viewport/tool_events.h"

#include <algorithm>
#include <memory>

namespace
{

std::string Quoted(const BaseObject& op)
{
    // Parentheses select the count-and-character constructor; with braces the 1 would become a
    // character of the string.
    std::string quoted(1, '"');
    quoted.append(op.GetName().ToUtf8()).push_back('"');
    return quoted;
}

// Tool and Dialog ask this before they turn to the host, so an id that is unknown or belongs to
// another kind of plug-in ends as bad input and not as a host failure.
Bool IsRegisteredTool(Int32 id)
{
    const PluginEntry* entry = FindPlugin(id);
    return entry && entry->kind == PLUGINTYPE_TOOL;
}

// The panel's value gadgets as {"ID": value, ...} in layout order.
Json PanelJson(const GeDialog& panel)
{
    // Starts as an object so that a panel without value gadgets gives {} and not null. Gadgets of
    // types other than the three below are left out, and of two gadgets with the same id the later
    // one's value stays.
    Json shown = Json::object();
    for (const GadgetRecord& gadget : panel.GetGadgets())
    {
        const std::string key = std::to_string(gadget.id);
        if (gadget.type == DTYPE_LONG)
            shown[key] = gadget.value.GetInt32();
        else if (gadget.type == DTYPE_BOOL)
            shown[key] = gadget.value.GetBool();
        else if (gadget.type == DTYPE_STRING)
            shown[key] = gadget.value.GetString().ToUtf8();
    }
    return shown;
}

// The value typed as a gadget of that type takes it.
bool ReadGadgetValue(Int32 type, const Json& value, const JsonPath& at, GeData& out,
                     SceneError& error)
{
    // The gadget's type picks the reader, not the look of the JSON value, so a value of the wrong
    // kind is an error at its own place. The three types are those PanelJson can show again.
    switch (type)
    {
    case DTYPE_LONG:
        return ReadAsData<Int32>(ReadInt32, value, at, out, error);
    case DTYPE_BOOL:
        return ReadAsData<bool>(ReadBool, value, at, out, error);
    case DTYPE_STRING:
        return ReadAsData<String>(ReadHostString, value, at, out, error);
    default:
        return error.Fail(at, "the gadget takes no value");
    }
}

// Deleter for the panel Dialog holds, so that each way out of Dialog hands the panel back to the
// host. A unique_ptr does not call it for null, so a panel that did not open needs no extra care.
struct PanelCloser
{
    void operator()(SubDialog* panel) const { HostFreeToolPanel(panel); }
};

} // namespace

// The error string is written only when an action stops the run; after a full run it keeps what
// the caller had in it. Actions done before the stop stay in effect.
ActionOutcome ActionPlayer::Play(const std::vector<SceneAction>& actions, std::string& error)
{
    for (const SceneAction& action : actions)
    {
        const ActionOutcome outcome = Carry(action);
        if (outcome != ActionOutcome::Done)
        {
            error = error_;
            return outcome;
        }
        // Evaluating between actions lets the next one work on an up-to-date scene. The pointer is
        // taken from doc_ on each pass because a Reload may just have swapped the document.
        HostEvaluateDocument(doc_.get());
        if (view_.IsAimed())
            HostDrawDocument(doc_.get(), &view_.View());
    }
    return ActionOutcome::Done;
}

// The switch has no default, so a verb without a case falls through to the failure at the end.
// Undo with Redo and Mouse with Click share a handler, which looks at the verb again to tell them
// apart.
ActionOutcome ActionPlayer::Carry(const SceneAction& action)
{
    switch (action.verb)
    {
    case ActionVerb::Press:
        return Press(action);
    case ActionVerb::Set:
        return Set(action);
    case ActionVerb::Drop:
        return Drop(action);
    case ActionVerb::Create:
        return Create(action);
    case ActionVerb::Select:
        return Select(action);
    case ActionVerb::Command:
        return Command(action);
    case ActionVerb::Drag:
        return Drag(action);
    case ActionVerb::Move:
        return Move(action);
    case ActionVerb::Delete:
        return Delete(action);
    case ActionVerb::Enable:
        return Enable(action);
    case ActionVerb::Copy:
        return Copy(action);
    case ActionVerb::Message:
        return Message(action);
    case ActionVerb::Undo:
    case ActionVerb::Redo:
        return UndoOrRedo(action);
    case ActionVerb::Save:
        return Save(action);
    case ActionVerb::Reload:
        return Reload(action);
    case ActionVerb::Tool:
        return Tool(action);
    case ActionVerb::Mouse:
    case ActionVerb::Click:
        return MouseOrClick(action);
    case ActionVerb::Dialog:
        return Dialog(action);
    }
    return Fail(action.at, "unknown action");
}

ActionOutcome ActionPlayer::Press(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("press"));
    if (!op)
        return ActionOutcome::BadInput;
    // Must live as long as element is used, since Element returns a pointer into this description.
    Description description;
    ActionOutcome outcome = ActionOutcome::Done;
    const Description::Element* element =
        Element(*op, action.id, action.at.Key("id"), description, outcome);
    if (!element)
        return outcome;
    if (description.GetDataType(action.id) != DTYPE_BUTTON)
        return Bad(action.at.Key("id"), "parameter " + std::to_string(action.id) + " of " +
                                            Quoted(*op) + " is no button");
    // Hands on the element's full id, of which Element compared only the first level with the
    // action's number.
    HostPressButton(op, element->id);
    return ActionOutcome::Done;
}

// Works in a fixed order: describe the parameter, read the value, resolve links to objects, limit
// the result, store it. Nothing is stored on the object until the last step, so an error before it
// leaves the parameter as it was.
ActionOutcome ActionPlayer::Set(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("set"));
    if (!op)
        return ActionOutcome::BadInput;
    // Typed values and links are stored as given; other values as the object's attribute
    // manager describes the parameter, within its limits.
    const Json& value = action.value;
    const bool asGiven = IsTypedValue(value) || IsLinkValue(value);
    Description description;
    const Description::Element* element = nullptr;
    // The element stays null for values stored as given and for objects without node data. Such an
    // object is not refused here, as Press and Drop refuse it through Element; its value is just
    // read without a description and stored without limits.
    if (op->GetNodeData() && !asGiven)
    {
        ActionOutcome outcome = ActionOutcome::Done;
        element = Element(*op, action.id, action.at.Key("id"), description, outcome);
        if (!element)
            return outcome;
    }
    GeData data;
    std::vector<PendingLink> links;
    SceneError error;
    const PluginEntry* plugin = FindPlugin(op->GetType());
    // Stays empty when no plug-in is registered for the object's type.
    const std::string owner = plugin ? plugin->descriptionName.ToUtf8() : std::string();
    // The reader was given the place itself, so its text is passed on with an empty path, which
    // makes Bad add no prefix.
    if (!ReadParameterValue(*op, element ? &description : nullptr, owner, action.id, value,
                            action.at.Key("value"), links, data, error))
        return Bad(JsonPath(), error.Describe());
    // Reading a link yields only what it names. The object is looked up here, and the finished
    // link then replaces data as a whole, so this has to come before the value is limited and
    // stored.
    for (const PendingLink& link : links)
    {
        if (link.target.ref != 0)
            return Bad(link.at, "refs name objects only inside the file's objects; name it");
        BaseObject* target = Find(link.target.name, link.at);
        if (!target)
            return ActionOutcome::BadInput;
        BaseLink to;
        to.SetLink(target);
        data = GeData(to);
    }
    // Limits come from the settings of the described element, so they apply only where the lookup
    // above was made.
    if (element)
        data = HostLimitValue(element->settings, data);
    if (!HostSetParameterByUser(op, action.id, data))
        return Fail(action.at, Quoted(*op) + " refused the value");
    return ActionOutcome::Done;
}

// The parameter is checked before the dragged object is looked up, so when both are wrong the
// parameter is the one reported.
ActionOutcome ActionPlayer::Drop(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("drop"));
    if (!op)
        return ActionOutcome::BadInput;
    Description description;
    ActionOutcome outcome = ActionOutcome::Done;
    // Only the success of the lookup matters here; the type test below reads the description it
    // filled.
    if (!Element(*op, action.id, action.at.Key("id"), description, outcome))
        return outcome;
    if (description.GetDataType(action.id) != DTYPE_BASELISTLINK)
        return Bad(action.at.Key("id"),
                   "parameter " + std::to_string(action.id) + " of " + Quoted(*op) + " is no link");
    BaseObject* dragged = Find(action.dropped, action.at.Key("object"));
    if (!dragged)
        return ActionOutcome::BadInput;
    // A refused drop is a possible answer of the object and no error of the script: it leaves a
    // note and the action still counts as Done.
    if (!HostDropOnLink(op, action.id, dragged))
        notes_.push_back(action.at.Text() + ": " + Quoted(*op) + " refused " + Quoted(*dragged) +
                         " on parameter " + std::to_string(action.id));
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::Create(const SceneAction& action)
{
    // The empty default only makes the String constructible. Whether a name was given is told by
    // the pointer below: null without one, non-null even for a name given as empty.
    const String name(action.name.value_or(std::string()));
    BaseObject* op = HostCreateFromMenu(doc_.get(), action.type, action.name ? &name : nullptr);
    return op ? ActionOutcome::Done : Fail(action.at, "the object could not be created");
}

ActionOutcome ActionPlayer::Select(const SceneAction& action)
{
    // All names are resolved before the selection is touched. For the names A and B with B
    // missing, Find fails at index 1 and the old selection stays, without A being added.
    std::vector<BaseObject*> objects;
    for (std::size_t i = 0; i < action.names.size(); ++i)
    {
        BaseObject* op = Find(action.names[i], action.at.Key("select").Index(i));
        if (!op)
            return ActionOutcome::BadInput;
        objects.push_back(op);
    }
    // Clears the selection first, so the objects added below are the whole of it. An empty list of
    // names therefore deselects everything.
    doc_->SetActiveObject(nullptr, SELECTION_NEW);
    for (BaseObject* op : objects)
        doc_->SetActiveObject(op, SELECTION_ADD);
    return ActionOutcome::Done;
}

// An id that is no registered command is bad input; a registered command that reports failure is
// Failed.
ActionOutcome ActionPlayer::Command(const SceneAction& action)
{
    const PluginEntry* entry = FindPlugin(action.id);
    if (!entry || entry->kind != PLUGINTYPE_COMMAND)
        return Bad(action.at.Key("command"),
                   "no command " + std::to_string(action.id) + " is registered");
    if (!RunCommand(action.id, doc_.get()))
        return Fail(action.at, "command " + std::to_string(action.id) + " failed");
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::Drag(const SceneAction& action)
{
    SceneError error;
    // Has to succeed before the drag, which works through this view. Play draws after each action
    // once the view is aimed, so an aimed view also affects the actions that follow.
    if (!view_.Aim(*doc_, error))
        return Bad(JsonPath(), error.Describe());
    std::string problem;
    // The routine takes a list of drags; it gets a list of one, and may add to the same notes as
    // the other actions.
    if (!CarryOutDrags(*doc_, view_.View(), {action.drag}, notes_, problem))
        return Bad(JsonPath(), problem);
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::Message(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("message"));
    if (!op)
        return ActionOutcome::BadInput;
    // Sent without data, and the object's reply is not looked at: the action is Done whatever the
    // message returns.
    op->Message(action.id, nullptr);
    return ActionOutcome::Done;
}

// As the move tool in point mode: the spline alone is active, one undo step records its
// points alone, the point moves and the spline gets the update message.
ActionOutcome ActionPlayer::Move(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("move"));
    if (!op)
        return ActionOutcome::BadInput;
    // Checks type and point index before the selection or the undo list changes.
    SplineObject* spline = SplineWithPoint(*op, action, "move");
    if (!spline)
        return ActionOutcome::BadInput;
    doc_->SetActiveObject(op, SELECTION_NEW);
    // Recorded before the point is written, because the undo step has to hold the old position. If
    // recording fails, the point is not moved.
    const Bool recorded = doc_->AddUndo(UNDOTYPE_HOST_POINTS, op);
    if (!recorded)
        return Fail(action.at, "the undo step for " + Quoted(*op) + " could not be recorded");
    spline->GetPointW()[action.point] = action.to;
    // Writing into the point array does not tell the spline anything; this message makes it
    // refresh what it derives from its points.
    op->Message(MSG_UPDATE);
    return ActionOutcome::Done;
}

// As the user deletes the object in the object manager: one undo step keeps it with its
// children, and it goes.
ActionOutcome ActionPlayer::Delete(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("delete"));
    if (!op)
        return ActionOutcome::BadInput;
    // The same verb removes either a point or the whole object; withPoint decides, and the object
    // itself stays in the first case.
    if (action.withPoint)
        return DeletePoint(action, *op);
    // Has to happen while the object is still in the tree, so that the step can note where it
    // belongs.
    if (!doc_->AddUndo(UNDOTYPE_DELETEOBJ, op))
        return Fail(action.at, "the undo step for " + Quoted(*op) + " could not be recorded");
    // From here on op must not be used; a later action that gives its name goes through Find
    // again.
    BaseObject::Free(op);
    return ActionOutcome::Done;
}

// As the user deletes a selected point in point mode: one undo step records the spline with
// its points, the point goes and the spline gets the update message.
ActionOutcome ActionPlayer::DeletePoint(const SceneAction& action, BaseObject& op)
{
    SplineObject* spline = SplineWithPoint(op, action, "delete");
    if (!spline)
        return ActionOutcome::BadInput;
    // Recorded before the removal so that the step holds the spline with the point still in it.
    if (!doc_->AddUndo(UNDOTYPE_CHANGE, spline))
        return Fail(action.at, "the undo step for " + Quoted(op) + " could not be recorded");
    if (!RemoveSplinePoint(*spline, action.point))
        return Fail(action.at, "point " + std::to_string(action.point) + " of " + Quoted(op) +
                                   " could not be removed");
    // Sent after the removal, so the spline refreshes itself with the reduced point count.
    spline->Message(MSG_UPDATE);
    return ActionOutcome::Done;
}

// As the user flips the object's enabled switch: one undo step records the object, then the
// switch is set.
ActionOutcome ActionPlayer::Enable(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("enable"));
    if (!op)
        return ActionOutcome::BadInput;
    // Recorded first so that undo brings back the former state. The switch is set to the given
    // value and not toggled, so enabling an enabled object still adds an undo step.
    if (!doc_->AddUndo(UNDOTYPE_CHANGE, op))
        return Fail(action.at, "the undo step for " + Quoted(*op) + " could not be recorded");
    op->SetDeformMode(action.on);
    return ActionOutcome::Done;
}

// As the user duplicates the object: the host's copy of it with its children (which the
// object's own copy may add undo records to) goes in after it, all in one undo step.
ActionOutcome ActionPlayer::Copy(const SceneAction& action)
{
    BaseObject* op = Find(action.object, action.at.Key("copy"));
    if (!op)
        return ActionOutcome::BadInput;
    // Opened before the clone is made, because cloning may already add undo records that belong to
    // the same step.
    doc_->StartUndo();
    auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS_NONE));
    if (copy)
    {
        // Without a name in the action the copy keeps the one it got from cloning.
        if (action.name)
            copy->SetName(String(*action.name));
        // Same parent as the original and directly after it; the parent is null for an object at
        // the top level. The document owns the copy from here on.
        doc_->InsertObject(copy, op->GetUp(), op);
        // A new object is recorded after its insertion, unlike changes and deletions, which are
        // recorded beforehand.
        doc_->AddUndo(UNDOTYPE_NEWOBJ, copy);
    }
    // Reached with and without a copy, so the step opened above is closed even when cloning
    // failed.
    doc_->EndUndo();
    return copy ? ActionOutcome::Done : Fail(action.at, Quoted(*op) + " could not be copied");
}

// Shared by Move and DeletePoint. Bad is called here only to store the reason; the caller turns
// the null into BadInput. The verb is the key under which the action names its object, so the
// error points there.
SplineObject* ActionPlayer::SplineWithPoint(BaseObject& op, const SceneAction& action,
                                            const char* verb)
{
    if (op.GetType() != Ospline)
    {
        Bad(action.at.Key(verb), Quoted(op) + " is no spline");
        return nullptr;
    }
    auto* spline = static_cast<SplineObject*>(&op);
    // Indices count from 0: with 4 points, 3 passes and 4 is refused with "has no point 4 (it has
    // 4)".
    if (action.point >= spline->GetPointCount())
    {
        Bad(action.at.Key("point"), Quoted(op) + " has no point " + std::to_string(action.point) +
                                        " (it has " + std::to_string(spline->GetPointCount()) +
                                        ")");
        return nullptr;
    }
    return spline;
}

ActionOutcome ActionPlayer::UndoOrRedo(const SceneAction& action)
{
    const bool undo = action.verb == ActionVerb::Undo;
    // For these verbs action.id is the number of steps. If 3 are asked and one is available, the
    // second call fails with done at 1, the note says "only 1 of 3 steps", and the action is still
    // Done. A count of 0 does nothing.
    for (Int32 done = 0; done < action.id; ++done)
        if (!(undo ? doc_->DoUndo() : doc_->DoRedo()))
        {
            notes_.push_back(action.at.Text() + ": only " + std::to_string(done) + " of " +
                             std::to_string(action.id) + " steps to " + (undo ? "undo" : "redo"));
            break;
        }
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::Save(const SceneAction& action)
{
    std::string problem;
    // For this verb action.object holds the file path and not an object's name.
    if (!SaveDocument(*doc_, action.object, problem))
        return Fail(action.at, problem);
    return ActionOutcome::Done;
}

// Sends the document through the same text that Save writes and reads it back as a new one. Until
// the new document is complete doc_ is untouched, so a failure on the way leaves the old one in
// place.
ActionOutcome ActionPlayer::Reload(const SceneAction& action)
{
    std::string text;
    std::string problem;
    if (!StoreDocument(*doc_, text, problem))
        return Fail(action.at, "cannot store the document: " + problem);
    // Required by the reader; what it puts there is not used for a reload.
    SceneRun run;
    SceneError error;
    DocumentPtr loaded = ReadSceneText(text, run, error);
    if (!loaded)
        return Fail(action.at, "the stored document does not read back: " + error.Describe());
    // Made active before the old document is released, so that the active document is not one that
    // has been freed.
    SetActiveDocument(loaded.get());
    // doc_ refers to the caller's pointer, so the caller sees the new document too. The swap
    // leaves the old one in loaded, and the reset frees it before the message goes out to the new
    // objects.
    doc_.swap(loaded);
    loaded.reset();
    HostSendToEveryObject(doc_.get(), MSG_DOCUMENTINFO, nullptr);
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::Tool(const SceneAction& action)
{
    if (!IsRegisteredTool(action.id))
        return Bad(action.at.Key("tool"),
                   "no tool " + std::to_string(action.id) + " is registered");
    // The id is known to be a tool by now, so a refusal here is the host's or the plug-in's and
    // gives Failed.
    if (!HostActivateTool(doc_.get(), action.id))
        return Fail(action.at, "tool " + std::to_string(action.id) + " did not become active");
    return ActionOutcome::Done;
}

ActionOutcome ActionPlayer::MouseOrClick(const SceneAction& action)
{
    SceneError error;
    if (!view_.Aim(*doc_, error))
        return Bad(JsonPath(), error.Describe());
    // Only receives the tool's data, which is not needed; the call is made to learn whether a tool
    // is active. Without one a note is left and the event is sent all the same.
    BaseContainer* data = nullptr;
    if (!HostGetActiveTool(doc_.get(), &data))
        notes_.push_back(action.at.Text() + ": no tool is active");
    if (action.verb == ActionVerb::Mouse)
        HostMouseMove(doc_.get(), &view_.View(), action.x, action.y, action.qualifier);
    else
        HostMouseClick(doc_.get(), &view_.View(), action.x, action.y, action.qualifier);
    return ActionOutcome::Done;
}

// The user opens the tool's settings panel, changes the gadgets in order and reads what the
// panel shows; the panel closes again.
ActionOutcome ActionPlayer::Dialog(const SceneAction& action)
{
    if (!IsRegisteredTool(action.id))
        return Bad(action.at.Key("dialog"),
                   "no tool " + std::to_string(action.id) + " is registered");
    // The panel stays open until the function returns, so it can still be read after the changes,
    // and it closes on errors as well.
    const std::unique_ptr<SubDialog, PanelCloser> panel(HostOpenToolPanel(doc_.get(), action.id));
    if (!panel)
        return Fail(action.at, "tool " + std::to_string(action.id) + " has no settings panel");
    const ActionOutcome outcome = ChangeGadgets(action, *panel);
    // The panel is read only after all changes went through, so values the tool adjusted in
    // response are what gets reported. For tool 5 with a checked bool gadget 10 the text is 5
    // {"10":true}. The replace handler swaps invalid UTF-8 for a substitute character where dump
    // would otherwise throw.
    if (outcome == ActionOutcome::Done)
        HostReportEvent("panel", String(std::to_string(action.id) + " " +
                                        PanelJson(*panel).dump(-1, ' ', false,
                                                               Json::error_handler_t::replace)));
    return outcome;
}

// Applies the changes in the order given and stops at the first that fails; gadgets changed before
// it keep their new values.
ActionOutcome ActionPlayer::ChangeGadgets(const SceneAction& action, GeDialog& panel)
{
    for (const auto& [id, value] : action.gadgets)
    {
        const JsonPath at = action.at.Key("set").Key(std::to_string(id));
        // Fetched anew for each value, since a change may make the tool alter its gadgets. Neither
        // this list nor the iterator is used after the change below.
        const std::vector<GadgetRecord>& gadgets = panel.GetGadgets();
        // The init-capture is there because C++17 lambdas cannot capture a structured binding
        // directly.
        const auto gadget = std::find_if(gadgets.begin(), gadgets.end(),
                                         [id = id](const GadgetRecord& g) { return g.id == id; });
        if (gadget == gadgets.end())
            return Bad(at, "the panel of tool " + std::to_string(action.id) + " has no gadget " +
                               std::to_string(id));
        GeData data;
        SceneError error;
        if (!ReadGadgetValue(gadget->type, value, at, data, error))
            return Bad(JsonPath(), error.Describe());
        if (!panel.HostChangeGadget(id, data))
            return Fail(at, "the gadget refused the value");
    }
    return ActionOutcome::Done;
}

// Builds a fresh index of the document for each lookup, so objects created, copied, renamed or
// deleted by earlier actions are taken into account. The result belongs to the document and is
// meant for the current action only.
BaseObject* ActionPlayer::Find(const std::string& name, const JsonPath& at)
{
    std::string problem;
    BaseObject* op = NameIndex(*doc_).FindUnique(name, problem);
    if (!op)
        Bad(at, problem);
    return op;
}

// Sets outcome only when it returns null, so callers return it just in that case. The pointer
// leads into the caller's description and becomes invalid with it.
const Description::Element* ActionPlayer::Element(BaseObject& op, Int32 id, const JsonPath& at,
                                                  Description& description, ActionOutcome& outcome)
{
    if (!op.GetNodeData())
    {
        outcome = Bad(at, Quoted(op) + " has no parameter description");
        return nullptr;
    }
    if (!HostDescribeObject(&op, description))
    {
        outcome = Fail(at, "the description of " + Quoted(op) + " could not be made");
        return nullptr;
    }
    // Compares the first level of the id only and takes the first match.
    for (const Description::Element& element : description.GetElements())
        if (element.id[0].id == id)
            return &element;
    outcome = Bad(at, Quoted(op) + " shows no parameter " + std::to_string(id));
    return nullptr;
}

// Stores the reason and returns the outcome, so a handler can report and leave in one statement. A
// later call overwrites the text. With an empty path the text stands alone, for messages that came
// with their own place.
ActionOutcome ActionPlayer::Bad(const JsonPath& at, const std::string& what)
{
    error_ = at.Text().empty() ? what : at.Text() + ": " + what;
    return ActionOutcome::BadInput;
}

// Formats the text as Bad does; only the outcome differs, which tells the caller that the input
// was acceptable but could not be carried out.
ActionOutcome ActionPlayer::Fail(const JsonPath& at, const std::string& what)
{
    error_ = at.Text().empty() ? what : at.Text() + ": " + what;
    return ActionOutcome::Failed;
}
