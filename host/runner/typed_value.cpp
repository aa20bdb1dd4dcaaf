#include "typed_value.h"

#include "int_text.h"

#include "host/data/container.h"

#include <cassert>
#include <string_view>

namespace
{

constexpr std::string_view kTypeNames[] = {"int",    "int64",  "float",  "bool",
                                           "vector", "matrix", "string", "container"};

bool ReadTyped(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error);

// A container member: typed, or by its JSON shape.
bool ReadMember(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error)
{
    if (IsTypedValue(value))
        return ReadTyped(value, at, depth, out, error);
    if (value.is_object() || value.is_null())
        return error.Fail(at, "expected a typed value such as {\"int\": N}, a number, true or "
                              "false, [x, y, z] or a string");
    return ReadShapedValue(value, at, out, error);
}

// {ID: VALUE, ...} into a container, in file order.
bool ReadContainer(const Json& members, const JsonPath& at, int depth, GeData& out,
                   SceneError& error)
{
    if (!ExpectObject(members, at, error))
        return false;
    if (depth >= kMaxContainerNesting)
        return error.Fail(at, "containers nest deeper than " +
                                  std::to_string(kMaxContainerNesting) + " levels");
    BaseContainer bc;
    for (const auto& [key, member] : members.items())
    {
        const JsonPath place = at.Key(key);
        Int32 id = 0;
        GeData data;
        if (!ParseInt32(key, id))
            return error.Fail(place, "\"" + key + "\" is not a parameter id");
        if (!ReadMember(member, place, depth + 1, data, error))
            return false;
        bc.SetData(id, std::move(data));
    }
    out = GeData(bc);
    return true;
}

bool ReadTyped(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error)
{
    if (value.size() != 1)
        return error.Fail(at, "a typed value has one member, its type, such as {\"int\": N}");
    const auto only = value.begin();
    const std::string& type = only.key();
    const Json& member = only.value();
    const JsonPath place = at.Key(type);
    if (type == "int")
        return ReadAsData(ReadInt32, member, place, out, error);
    if (type == "int64")
        return ReadAsData(ReadInt64, member, place, out, error);
    if (type == "float")
        return ReadAsData(ReadFloat, member, place, out, error);
    if (type == "bool")
        return ReadAsData(ReadBool, member, place, out, error);
    if (type == "vector")
        return ReadAsData(ReadVector, member, place, out, error);
    if (type == "matrix")
        return ReadAsData(ReadMatrix, member, place, out, error);
    if (type == "string")
        return ReadAsData(ReadHostString, member, place, out, error);
    // The one member left of kTypeNames.
    return ReadContainer(member, place, depth, out, error);
}

} // namespace

bool IsTypedValue(const Json& value)
{
    if (!value.is_object())
        return false;
    for (const std::string_view name : kTypeNames)
        if (value.contains(name))
            return true;
    return false;
}

bool ReadTypedValue(const Json& value, const JsonPath& at, GeData& out, SceneError& error)
{
    assert(IsTypedValue(value));
    return ReadTyped(value, at, 0, out, error);
}

bool ReadShapedValue(const Json& value, const JsonPath& at, GeData& out, SceneError& error)
{
    if (value.is_boolean())
        return ReadAsData(ReadBool, value, at, out, error);
    if (value.is_number_integer())
        return ReadAsData(ReadInt32, value, at, out, error);
    if (value.is_number())
        return ReadAsData(ReadFloat, value, at, out, error);
    if (value.is_string())
        return ReadAsData(ReadHostString, value, at, out, error);
    if (value.is_array())
        return ReadAsData(ReadVector, value, at, out, error);
    return error.Fail(at, "expected a number, true or false, [x, y, z] or a string");
}
