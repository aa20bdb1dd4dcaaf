// The object types scene files name: the host's own and the plug-in's.
#pragma once

#include "host/core/types.h"

#include <string_view>

struct ObjectType
{
    std::string_view name;
    Int32 id;
    bool builtIn; // false: a plug-in object, usable once the plug-in registered it
};

// The type of that name in scene files, or null.
const ObjectType* FindObjectType(std::string_view name);
// The type of that id, or null.
const ObjectType* FindObjectType(Int32 id);
