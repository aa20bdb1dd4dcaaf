// Modelling commands: operations the host runs on an object in place (optimize, bevel, ...),
// each found by its command id in a table of handlers, and the log of every request.
#pragma once

#include "host/scene/document.h"

#include <vector>

enum class MODELINGCOMMANDMODE : Int32
{
    ALL = 0,
    POLYGONSELECTION = 2,
    EDGESELECTION = 3,
};

enum : Int32
{
    MODELINGCOMMANDFLAGS_NONE = 0,
};

// The record of one command run: what to work on and how. Objects a command makes are
// appended to result (allocated by the command when it has any); the record frees the array,
// not the objects in it.
struct ModelingCommandData
{
    ModelingCommandData() = default;
    ~ModelingCommandData() { AtomArray::Free(result); }
    ModelingCommandData(const ModelingCommandData&) = delete;
    ModelingCommandData& operator=(const ModelingCommandData&) = delete;

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    BaseContainer* bc = nullptr; // the command's settings, or none
    MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
    Int32 flags = MODELINGCOMMANDFLAGS_NONE;
    AtomArray* result = nullptr;
};

// A command: changes data.op as data asks and answers whether it succeeded.
using ModelingCommandHandler = Bool (*)(ModelingCommandData& data);

// Runs command on data; false for an unregistered command, a record without object, or the
// command's own failure. Every request is logged first.
Bool SendModelingCommand(Int32 command, ModelingCommandData& data);

// Host: sets the handler of command id in place of any earlier one (a command of the host's
// own included); null removes it, and the host's own command, if any, answers again.
void HostRegisterModelingCommand(Int32 id, ModelingCommandHandler handler);

// One request as SendModelingCommand received it.
struct ModelingCommandRecord
{
    Int32 command = 0;
    MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
    Bool hasSettings = false; // whether a container came with it
    BaseContainer settings;   // a copy of that container
};

// Host (tests): the requests since the last clear, in order.
std::vector<ModelingCommandRecord> HostModelingCommandLog();
void HostClearModelingCommandLog();
