// An object's parameter container as JSON, for --params.
#pragma once

#include "json_values.h"

#include "host/scene/document.h"

// The container of op as one JSON object, id -> value in storage order: integers and floats
// as numbers (full precision), Int64 values typed as {"int64": N} (a number alone would read
// back as an Int32), integers the description declares Bool as true/false,
// vectors as [x, y, z], matrices as {"off", "v1", "v2", "v3"}, strings, links as
// {"link": target name or null} (resolved in doc), curves as {"knots": [[x, y], ...]},
// nested containers as objects and anything else as null.
Json ContainerToJson(const BaseObject& op, const BaseDocument& doc);
