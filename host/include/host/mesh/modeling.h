// Modelling commands: operations the host runs on an object in place (optimize, bevel, ...),
// each found by its command id in a table of handlers.
#pragma once

#include "host/scene/document.h"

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
// command's own failure.
Bool SendModelingCommand(Int32 command, ModelingCommandData& data);

// Host: sets the handler of command id, replacing any earlier one; null removes it.
void HostRegisterModelingCommand(Int32 id, ModelingCommandHandler handler);
