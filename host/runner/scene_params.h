// The "params" member of a scene entry: parameter values by id.
#pragma once

#include "json_values.h"

#include "host/scene/object.h"

#include <string>
#include <vector>

// A link to an object by name, set once the whole tree exists and names can be resolved.
struct PendingLink
{
    BaseObject* owner = nullptr;
    Int32 id = 0;
    std::string target;
    JsonPath at;
};

// Sets each member of params ("id": value) on op with SetParameter. A typed value
// (IsTypedValue) is stored with its type under any id, never checked against a description.
// Otherwise a plug-in object's description decides how a value is read (Int32, Float, Bool,
// vector, string, link, curve) and rejects ids it does not declare; a built-in object takes
// each value by its JSON shape. Links by name are appended to links for the caller to resolve.
bool ApplyParams(BaseObject& op, const Json& params, const JsonPath& at,
                 std::vector<PendingLink>& links, SceneError& error);
