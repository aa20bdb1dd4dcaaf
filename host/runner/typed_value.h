// Parameter values as a scene gives them without a description: written with their type
// ({"int": N}, {"int64": N}, {"float": X}, {"bool": B}, {"vector": [X, Y, Z]},
// {"matrix": {...}}, {"string": S}, {"container": {ID: VALUE, ...}}, {"curve": {...}}), or
// taken by their JSON shape.
#pragma once

#include "json_values.h"

#include "host/data/gedata.h"

// Typed containers nest at most this deep.
inline constexpr int kMaxContainerNesting = 100;

// Whether value is written in a typed form: an object with a member named after a type.
bool IsTypedValue(const Json& value);

// Reads a typed value (IsTypedValue) into out: "int" an Int32, "int64" an Int64 (integers
// without a fraction, in their range), "float" a Float (any number), "bool" a Bool (an Int32
// 0 or 1, as the host stores bools), "vector" a Vector, "matrix" a Matrix (as ReadMatrix),
// "string" a String, "container" a BaseContainer of its members by Int32 id in file order,
// each a typed value or a value by its shape, "curve" a curve (SplineData) of
// {"range": [xmin, xmax, xsteps, ymin, ymax, ysteps], "knots": [{"pos": [x, y, z],
// "flags": F, "interpolation": I}, ...]} with its knots in the given order (range default
// 0 to 1 without steps, flags 0, interpolation 0). False with the place and the reason in
// error for any other member, a second member or a container nested too deep.
bool ReadTypedValue(const Json& value, const JsonPath& at, GeData& out, SceneError& error);

// Reads a value by its JSON shape into out: an integer as Int32, any other number as Float,
// true or false as Bool, [x, y, z] as Vector, a string as String. False with the place and
// the reason in error for any other shape.
bool ReadShapedValue(const Json& value, const JsonPath& at, GeData& out, SceneError& error);

// Reads a T with read and stores it in out.
template <typename T>
bool ReadAsData(bool (*read)(const Json&, const JsonPath&, T&, SceneError&), const Json& value,
                const JsonPath& at, GeData& out, SceneError& error)
{
    T v{};
    if (!read(value, at, v, error))
        return false;
    out = GeData(v);
    return true;
}
