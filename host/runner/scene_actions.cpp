/*
 * Reads a scene file's list of actions into SceneAction records, which it checks but does not run.
 * For each entry ReadAction finds the verb in the VerbForms table, refuses members that the verb's
 * row does not allow, and lets ReadMembers fill the fields the verb uses. A new verb thus needs
 * both a row in the table and a case in the switch. The first error ends the reading, with its
 * place in the JSON. Created types are looked up in the plug-in registry during the read, so the
 * plug-in has to be registered before.
 */
#include "scene_actions.h"

#include "int_text.h"
#include "object_types.h"

#include "host/plugins/plugins.h"

#include <string_view>

namespace
{

// Ties a verb's key in the file to its ActionVerb and to the members that may stand beside it. A
// listed member is merely allowed; ReadMembers decides whether it is required.
struct VerbForm
{
    std::string_view key;
    ActionVerb verb;
    std::vector<std::string_view> members; // besides the verb
};

const std::vector<VerbForm>& VerbForms()
{
    // Built once, on the first call. FindVerb hands out pointers into this vector, so it must not
    // change afterwards.
    static const std::vector<VerbForm> forms = {
        {"press", ActionVerb::Press, {"id"}},
        {"set", ActionVerb::Set, {"id", "value"}},
        {"drop", ActionVerb::Drop, {"id", "object"}},
        {"create", ActionVerb::Create, {"name"}},
        {"select", ActionVerb::Select, {}},
        {"command", ActionVerb::Command, {}},
        {"drag", ActionVerb::Drag, {}},
        {"move", ActionVerb::Move, {"point", "to"}},
        {"delete", ActionVerb::Delete, {"point"}},
        {"enable", ActionVerb::Enable, {"on"}},
        {"copy", ActionVerb::Copy, {"name"}},
        {"message", ActionVerb::Message, {"id"}},
        {"undo", ActionVerb::Undo, {}},
        {"redo", ActionVerb::Redo, {}},
        {"save", ActionVerb::Save, {}},
        {"reload", ActionVerb::Reload, {}},
        {"tool", ActionVerb::Tool, {}},
        {"mouse", ActionVerb::Mouse, {"qualifier"}},
        {"click", ActionVerb::Click, {"qualifier"}},
        {"dialog", ActionVerb::Dialog, {"set"}},
    };
    return forms;
}

// The form of the first member of entry that is a verb, or null.
const VerbForm* FindVerb(const Json& entry)
{
    // The order of the entry's members decides, not that of the table. This matters for "set",
    // which is a verb and also a member of "dialog": the dialog key has to be met first for the
    // entry to be read as a dialog.
    for (const auto& [key, value] : entry.items())
        for (const VerbForm& form : VerbForms())
            if (form.key == key)
                return &form;
    return nullptr;
}

bool ReadRequiredInt32(const Json& entry, const JsonPath& at, const char* key, Int32& out,
                       SceneError& error)
{
    const Json* member = nullptr;
    // RequireMember has to run first, as it sets the pointer that the read then follows; when the
    // member is missing, && stops before that.
    return RequireMember(entry, at, key, member, error) &&
           ReadInt32(*member, at.Key(key), out, error);
}

bool ReadRequiredString(const Json& entry, const JsonPath& at, const char* key, std::string& out,
                        SceneError& error)
{
    const Json* member = nullptr;
    return RequireMember(entry, at, key, member, error) &&
           ReadString(*member, at.Key(key), out, error);
}

// A plug-in object type by its scene name, registered by the plug-in.
bool ReadCreatedType(const Json& value, const JsonPath& at, Int32& type, SceneError& error)
{
    std::string name;
    if (!ReadString(value, at, name, error))
        return false;
    const ObjectType* known = FindObjectType(name);
    // An unknown name and one of the host's own types get the same answer, since neither can be
    // created by this action.
    if (!known || known->builtIn)
        return error.Fail(
            at, "\"" + name + "\" is no plug-in object type (corvella, multipatch, splinecage)");
    const PluginEntry* plugin = FindPlugin(known->id);
    // Knowing the name is not enough: the plug-in must have registered the id, and as an object
    // rather than another kind of plug-in.
    if (!plugin || plugin->kind != PLUGINTYPE_OBJECT)
        return error.Fail(at, "object type \"" + name + "\" (" + std::to_string(known->id) +
                                  ") is not registered by the plug-in");
    type = known->id;
    return true;
}

bool ReadNames(const Json& value, const JsonPath& at, std::vector<std::string>& names,
               SceneError& error)
{
    Int32 count = 0;
    if (!ReadArrayLength(value, at, count, error))
        return false;
    // Sized first so that each name is read straight into its place. An empty array is accepted
    // and gives no names.
    names.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        if (!ReadString(value[i], at.Index(i), names[i], error))
            return false;
    return true;
}

// The count of undo or redo steps: 1 or more.
bool ReadStepCount(const Json& value, const JsonPath& at, Int32& count, SceneError& error)
{
    if (!ReadInt32(value, at, count, error))
        return false;
    // Fail runs only when the test before it does not hold, and its false becomes the result. A
    // count of 0 or -1 is refused, although it has already been written to count.
    return count >= 1 || error.Fail(at, "expected a count of 1 or more, found " + value.dump());
}

constexpr Int32 kMaxQualifier = 3; // Shift and Ctrl together

// [x, y] in view pixels, and the qualifier (0 without one).
bool ReadMouse(const Json& entry, const Json& value, const JsonPath& at, const JsonPath& place,
               SceneAction& action, SceneError& error)
{
    // Two paths are needed: place is the verb's own value, where the position stands, while at is
    // the whole entry, which holds the qualifier beside it.
    if (!value.is_array() || value.size() != 2)
        return error.Fail(place, "expected a view position [x, y]");
    if (!ReadFloat(value[0], place.Index(0), action.x, error) ||
        !ReadFloat(value[1], place.Index(1), action.y, error))
        return false;
    // Without the member, action.qualifier keeps the value it had.
    const Json* qualifier = FindMember(entry, "qualifier");
    if (!qualifier)
        return true;
    if (!ReadInt32(*qualifier, at.Key("qualifier"), action.qualifier, error))
        return false;
    return (action.qualifier >= 0 && action.qualifier <= kMaxQualifier) ||
           error.Fail(at.Key("qualifier"), "expected 0 to 3, found " + qualifier->dump());
}

// {GADGET_ID: VALUE, ...}, kept in file order; the values are typed by their gadgets when
// the panel is open.
bool ReadGadgetValues(const Json& entry, const JsonPath& at, SceneAction& action, SceneError& error)
{
    // The member is optional, and a dialog action without it has no gadget values.
    const Json* set = FindMember(entry, "set");
    if (!set)
        return true;
    if (!ExpectObject(*set, at.Key("set"), error))
        return false;
    for (const auto& [key, value] : set->items())
    {
        Int32 id = 0;
        // JSON member names are strings, so the id arrives as text: "12" becomes 12, and a name
        // that is not an integer is refused at its own place.
        if (!ParseInt32(key, id))
            return error.Fail(at.Key("set").Key(key), "expected a gadget id");
        action.gadgets.emplace_back(id, value);
    }
    return true;
}

// A point index: 0 or more.
bool ReadPointIndex(const Json& entry, const JsonPath& at, Int32& point, SceneError& error)
{
    if (!ReadRequiredInt32(entry, at, "point", point, error))
        return false;
    // Only the lower limit can be checked here, because the object is still just a name and its
    // number of points is not known.
    return point >= 0 || error.Fail(at.Key("point"), "expected a point index of 0 or more, found " +
                                                         std::to_string(point));
}

// An optional "name" member into name.
bool ReadOptionalName(const Json& entry, const JsonPath& at, std::optional<std::string>& name,
                      SceneError& error)
{
    const Json* member = FindMember(entry, "name");
    if (!member)
        return true;
    // The optional has to hold a string before ReadString can fill it. Afterwards an engaged
    // optional means that a name was given, even an empty one.
    name.emplace();
    return ReadString(*member, at.Key("name"), *name, error);
}

// The members of an action of the form's verb, the verb's own value included.
bool ReadMembers(const Json& entry, const JsonPath& at, const VerbForm& form, SceneAction& action,
                 SceneError& error)
{
    // Relies on FindVerb having found this key in the entry, because a lookup in a const Json
    // cannot add a missing one.
    const Json& value = entry[std::string(form.key)];
    const JsonPath place = at.Key(std::string(form.key));
    // What the verb's own value means depends on the verb. It is a name kept in object for press,
    // set or move, a file name in that same field for save, a number kept in id for command, tool
    // and dialog, and the count of steps, also in id, for undo and redo.
    switch (form.verb)
    {
    case ActionVerb::Press:
    case ActionVerb::Message:
        return ReadString(value, place, action.object, error) &&
               ReadRequiredInt32(entry, at, "id", action.id, error);
    case ActionVerb::Set:
    {
        const Json* member = nullptr;
        if (!ReadString(value, place, action.object, error) ||
            !ReadRequiredInt32(entry, at, "id", action.id, error) ||
            !RequireMember(entry, at, "value", member, error))
            return false;
        // Taken as it stands: any JSON value passes here, whatever the parameter's type.
        action.value = *member;
        return true;
    }
    case ActionVerb::Drop:
        return ReadString(value, place, action.object, error) &&
               ReadRequiredInt32(entry, at, "id", action.id, error) &&
               ReadRequiredString(entry, at, "object", action.dropped, error);
    case ActionVerb::Create:
        return ReadCreatedType(value, place, action.type, error) &&
               ReadOptionalName(entry, at, action.name, error);
    case ActionVerb::Select:
        return ReadNames(value, place, action.names, error);
    case ActionVerb::Command:
        return ReadInt32(value, place, action.id, error);
    case ActionVerb::Drag:
        return ReadHandleDrag(value, place, action.drag, error);
    case ActionVerb::Move:
    {
        const Json* to = nullptr;
        return ReadString(value, place, action.object, error) &&
               ReadPointIndex(entry, at, action.point, error) &&
               RequireMember(entry, at, "to", to, error) &&
               ReadVector(*to, at.Key("to"), action.to, error);
    }
    case ActionVerb::Delete:
        // Tells a missing point from point 0. It also keeps ReadPointIndex, which insists on the
        // member, from being called without one.
        action.withPoint = FindMember(entry, "point") != nullptr;
        return ReadString(value, place, action.object, error) &&
               (!action.withPoint || ReadPointIndex(entry, at, action.point, error));
    case ActionVerb::Enable:
    {
        const Json* on = nullptr;
        return ReadString(value, place, action.object, error) &&
               RequireMember(entry, at, "on", on, error) &&
               ReadBool(*on, at.Key("on"), action.on, error);
    }
    case ActionVerb::Copy:
        return ReadString(value, place, action.object, error) &&
               ReadOptionalName(entry, at, action.name, error);
    case ActionVerb::Undo:
    case ActionVerb::Redo:
        return ReadStepCount(value, place, action.id, error);
    case ActionVerb::Save:
        return ReadString(value, place, action.object, error) &&
               (!action.object.empty() || error.Fail(place, "expected a file name"));
    case ActionVerb::Reload:
        // The type test must come first, as get<bool> throws on a value that is no boolean. Both
        // false and 1 are refused.
        return (value.is_boolean() && value.get<bool>()) || error.Fail(place, "expected true");
    case ActionVerb::Tool:
        return ReadInt32(value, place, action.id, error);
    case ActionVerb::Mouse:
    case ActionVerb::Click:
        return ReadMouse(entry, value, at, place, action, error);
    case ActionVerb::Dialog:
        return ReadInt32(value, place, action.id, error) &&
               ReadGadgetValues(entry, at, action, error);
    }
    // Reached only by a verb that has no case above, which then fails without a reason in error.
    return false;
}

bool ReadAction(const Json& entry, const JsonPath& at, SceneAction& action, SceneError& error)
{
    // Stored before the first check, so that an action that fails to read has its place as well.
    action.at = at;
    if (!ExpectObject(entry, at, error))
        return false;
    const VerbForm* form = FindVerb(entry);
    if (!form)
        return error.Fail(at, "unknown action: expected one member press, set, drop, create, "
                              "select, command, drag, move, delete, enable, copy, message, undo, "
                              "redo, save, reload, tool, mouse, click or dialog");
    action.verb = form->verb;
    // A copy, because the row is shared by all entries with this verb and must not grow. For press
    // the list becomes "id" and "press", so an "on" beside them is refused.
    std::vector<std::string_view> allowed = form->members;
    allowed.push_back(form->key);
    // The keys are checked before the values, so a stray or misspelt member is reported ahead of a
    // missing one.
    return CheckKeys(entry, at, allowed, error) && ReadMembers(entry, at, *form, action, error);
}

} // namespace

bool ReadSceneActions(const Json& value, const JsonPath& at, std::vector<SceneAction>& actions,
                      SceneError& error)
{
    Int32 count = 0;
    if (!ReadArrayLength(value, at, count, error))
        return false;
    // The caller passes an empty list: resize keeps elements that are already there, and gadget
    // values would be added to theirs. After a failure the list has its full length, but the
    // actions behind the bad one are unread.
    actions.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
        if (!ReadAction(value[i], at.Index(i), actions[i], error))
            return false;
    return true;
}
