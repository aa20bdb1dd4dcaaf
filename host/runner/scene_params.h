// The "params" member of a scene entry: parameter values by id.
#pragma once

#include "json_values.h"
#include "link_target.h"

#include "host/resources/resource.h"
#include "host/scene/object.h"

#include <string>
#include <vector>

// A link to an object by name or ref, set once the whole tree exists and the target can be
// found.
struct PendingLink
{
    BaseList2D* owner = nullptr;
    Int32 id = 0;
    LinkTarget target;
    JsonPath at;
};

// Whether value is written as a link: {"link": ...}.
bool IsLinkValue(const Json& value);

// Reads value for parameter id of node into out. A typed value (IsTypedValue) is read with
// its type, and {"link": TARGET} ({"link": null}: an empty link) is a link, both under any
// id and never checked against a description. Otherwise description, when given, decides how
// the value is read (Int32, Float, Bool, vector, string, link, curve: {"knots": [[x, y], ...]}
// replacing the knots of node's curve, keeping its range) and rejects ids it does not declare
// (owner names it in the message); without one the value is taken by its JSON shape. A link
// to a target reads as an empty link, with the target appended to links for the caller to
// set. False with the place and the reason in error.
bool ReadParameterValue(BaseList2D& node, const Description* description, const std::string& owner,
                        Int32 id, const Json& value, const JsonPath& at,
                        std::vector<PendingLink>& links, GeData& out, SceneError& error);

// Sets each member of params ("id": value) on node with SetParameter, in file order, each
// read by ReadParameterValue with the description node's plug-in registered (none for the
// host's own nodes).
bool ApplyParams(BaseList2D& node, const Json& params, const JsonPath& at,
                 std::vector<PendingLink>& links, SceneError& error);
