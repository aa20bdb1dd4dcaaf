// An object's attribute manager view as JSON, for --describe.
#pragma once

#include "json_values.h"

#include "host/scene/object.h"

// The elements the attribute manager shows for op (HostDescribeObject, in HostAttributeOrder),
// each {"id", "type" (int32, float, bool, vector, string, link, spline, button, group,
// separator, or the data type id), "name", "group" (the id of its group, 0 at the top level),
// "hidden", "enabled" (HostIsEnabled)} and, where its settings hold them, "min", "max",
// "step" and "unit" (an Int32). An empty array for an object without a description; false
// when the object's description cannot be made.
bool DescribeToJson(BaseObject& op, Json& out);
