// The "actions" member of a scene file: what a user does in the host, in order, once the
// document has been read and evaluated (docs/scene-format.md, "Actions").
#pragma once

#include "handle_drags.h"
#include "json_values.h"

#include <optional>
#include <string>
#include <vector>

enum class ActionVerb
{
    Press,   // a button in the attribute manager
    Set,     // a parameter in the attribute manager
    Drop,    // an object dragged onto a link parameter
    Create,  // a plug-in object from the menu
    Select,  // the active objects
    Command, // a command plug-in
    Drag,    // a handle in the viewport
    Move,    // a spline point moved with the move tool
    Delete,  // an object deleted, or a spline point
    Enable,  // an object's enabled switch
    Copy,    // an object duplicated
    Message, // a message without data
    Undo,
    Redo,
    Save,   // the document stored into a file
    Reload, // the document stored and read back
    Tool,   // a tool made the active tool
    Mouse,  // the mouse moved in the view with the active tool
    Click,  // a left click in the view with the active tool
    Dialog, // gadgets of a tool's settings panel changed
};

// One action as the file gives it. Objects are named as the file names them (NAME#N
// included) and looked up when the action runs, since earlier actions change the document.
struct SceneAction
{
    ActionVerb verb = ActionVerb::Press;
    JsonPath at;                     // where the file gives the action
    std::string object;              // press, set, drop, message, move, delete, enable, copy:
                                     // the object; save: the file
    Int32 id = 0;                    // press, set, drop, message: the parameter or message;
                                     // command, tool, dialog: the plug-in's id; undo, redo: the
                                     // count of steps
    Json value;                      // set: the value as written
    std::string dropped;             // drop: the object dragged
    Int32 type = 0;                  // create: the plug-in object's id
    std::optional<std::string> name; // create, copy: the new object's name
    std::vector<std::string> names;  // select: the objects in order
    Int32 point = 0;                 // move, delete: the point's index
    bool withPoint = false;          // delete: a point, not the object
    bool on = false;                 // enable: the switch's new state
    Vector to;                       // move: where the point goes, in the spline's space
    HandleDrag drag;                 // drag
    Float x = 0.0, y = 0.0;          // mouse, click: the view position
    Int32 qualifier = 0;             // mouse, click: QUALIFIER_SHIFT 1, QUALIFIER_CTRL 2
    std::vector<std::pair<Int32, Json>> gadgets; // dialog: the values by gadget, in file order
};

// Reads [ACTION, ...] into actions, in order. Each action is an object with one verb member
// and the members that verb takes; plug-in object types to create must be registered. False
// with the place and the reason for an unknown verb, an unknown member, a missing or
// malformed member.
bool ReadSceneActions(const Json& value, const JsonPath& at, std::vector<SceneAction>& actions,
                      SceneError& error);
