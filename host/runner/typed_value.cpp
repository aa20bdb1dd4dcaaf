/*
 * Reads JSON values into GeData in two ways: by a named type, as in {"int": 5}, or by the JSON
 * shape alone. Typed containers nest, so ReadTyped, ReadContainer and ReadMember call each other,
 * with depth counting the containers around a value. Failures return false with the place and
 * reason in error, and out should then not be used.
 */
#include "typed_value.h"

#include "int_text.h"

#include "host/data/container.h"
#include "host/data/splinedata.h"

#include <cassert>
#include <limits>
#include <string_view>

namespace
{

// Must match the branches of ReadTyped: a name added only here would be read as a container.
constexpr std::string_view kTypeNames[] = {"int",    "int64",  "float",     "bool", "vector",
                                           "matrix", "string", "container", "curve"};

// Declared ahead because a container's members lead back to it through ReadMember.
bool ReadTyped(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error);

// A container member: typed, or by its JSON shape.
bool ReadMember(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error)
{
    if (IsTypedValue(value))
        return ReadTyped(value, at, depth, out, error);
    // ReadShapedValue would refuse these too, but its message does not mention typed values, which
    // are allowed here.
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
    // The outermost container has depth 0, so exactly kMaxContainerNesting levels pass. The limit
    // bounds the recursion.
    if (depth >= kMaxContainerNesting)
        return error.Fail(at, "containers nest deeper than " +
                                  std::to_string(kMaxContainerNesting) + " levels");
    BaseContainer bc;
    for (const auto& [key, member] : members.items())
    {
        const JsonPath place = at.Key(key);
        Int32 id = 0;
        GeData data;
        // Keys are strings in JSON: "1000" becomes id 1000, while a key such as "name" ends the
        // reading.
        if (!ParseInt32(key, id))
            return error.Fail(place, "\"" + key + "\" is not a parameter id");
        // Each level of container adds one to the depth; plain values ignore it.
        if (!ReadMember(member, place, depth + 1, data, error))
            return false;
        bc.SetData(id, std::move(data));
    }
    out = GeData(bc);
    return true;
}

// [xmin, xmax, xsteps, ymin, ymax, ysteps] of a curve.
bool ReadCurveRange(const Json& value, const JsonPath& at, SplineData& curve, SceneError& error)
{
    if (!value.is_array() || value.size() != 6)
        return error.Fail(at, "expected [xmin, xmax, xsteps, ymin, ymax, ysteps]");
    // All six numbers are read before SetRange is called, so a bad one leaves the curve's range as
    // it was.
    Float r[6] = {};
    for (std::size_t i = 0; i < 6; ++i)
        if (!ReadFloat(value[i], at.Index(i), r[i], error))
            return false;
    curve.SetRange(r[0], r[1], r[2], r[3], r[4], r[5]);
    return true;
}

// {"pos": [x, y, z], "flags": F, "interpolation": I}, appended as the curve's last knot.
bool ReadCurveKnot(const Json& value, const JsonPath& at, SplineData& curve, SceneError& error)
{
    // Filled in full before the curve is touched. Flags or interpolation left out of the file keep
    // the defaults of CustomSplineKnot.
    CustomSplineKnot knot;
    const Json* pos = nullptr;
    if (!ExpectObject(value, at, error) ||
        !CheckKeys(value, at, {"pos", "flags", "interpolation"}, error) ||
        !RequireMember(value, at, "pos", pos, error) ||
        !ReadVector(*pos, at.Key("pos"), knot.vPos, error))
        return false;
    if (const Json* flags = FindMember(value, "flags"))
        if (!ReadInt32(*flags, at.Key("flags"), knot.lFlagsSettings, error))
            return false;
    if (const Json* interpolation = FindMember(value, "interpolation"))
        if (!ReadInt32(*interpolation, at.Key("interpolation"), knot.interpol, error))
            return false;
    // Inserted behind the others (no x lies beyond infinity), then given its values: the
    // knots keep the file's order, as the curve held them.
    const Int32 count = curve.GetKnotCount();
    // Inserting by the real x could reorder the knots. This way a file with x = 0.8 followed by
    // 0.2 keeps that order, because x is overwritten only after the place is settled.
    curve.InsertKnot(std::numeric_limits<Float>::infinity(), 0.0);
    // The old count is the index of the new last knot: with two knots present, the third is at
    // index 2.
    CustomSplineKnot* added = curve.GetKnot(count);
    if (curve.GetKnotCount() != count + 1 || !added)
        return error.Fail(at, "out of memory");
    *added = knot;
    return true;
}

// {"range": [...], "knots": [KNOT, ...]}: a curve of the custom data type, exactly as given.
bool ReadTypedCurve(const Json& value, const JsonPath& at, GeData& out, SceneError& error)
{
    if (!ExpectObject(value, at, error) || !CheckKeys(value, at, {"range", "knots"}, error))
        return false;
    out = SplineData::MakeData();
    // Points into the data held by out, so out must not be assigned again while the curve is being
    // filled.
    SplineData* curve = out.GetCustomDataType<SplineData>();
    if (!curve)
        return error.Fail(at, "out of memory");
    // Without "range" the curve keeps the one MakeData gave it.
    if (const Json* range = FindMember(value, "range"))
        if (!ReadCurveRange(*range, at.Key("range"), *curve, error))
            return false;
    const Json* knots = FindMember(value, "knots");
    Int32 count = 0;
    if (knots && !ReadArrayLength(*knots, at.Key("knots"), count, error))
        return false;
    for (std::size_t i = 0; knots && i < knots->size(); ++i)
        if (!ReadCurveKnot((*knots)[i], at.Key("knots").Index(i), *curve, error))
            return false;
    return true;
}

bool ReadTyped(const Json& value, const JsonPath& at, int depth, GeData& out, SceneError& error)
{
    // IsTypedValue accepts an object that has a type name among other members, so {"int": 1, "x":
    // 2} gets this far and is refused here.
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
    if (type == "curve")
        return ReadTypedCurve(member, place, out, error);
    // The one member left of kTypeNames.
    return ReadContainer(member, place, depth, out, error);
}

} // namespace

// One known name is enough. An object without any, such as {"link": ...}, is not typed and is left
// to the caller.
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
    // Callers have to test this first: without the check, an object with one unknown member would
    // be taken for a container.
    assert(IsTypedValue(value));
    return ReadTyped(value, at, 0, out, error);
}

bool ReadShapedValue(const Json& value, const JsonPath& at, GeData& out, SceneError& error)
{
    if (value.is_boolean())
        return ReadAsData(ReadBool, value, at, out, error);
    // Has to come before is_number, which is true for integers as well: 1 becomes an Int32, 1.0 a
    // Float. Other types, such as a 64-bit integer, need the typed form.
    if (value.is_number_integer())
        return ReadAsData(ReadInt32, value, at, out, error);
    if (value.is_number())
        return ReadAsData(ReadFloat, value, at, out, error);
    if (value.is_string())
        return ReadAsData(ReadHostString, value, at, out, error);
    // An array can only mean a vector here; matrices and curves have to be typed.
    if (value.is_array())
        return ReadAsData(ReadVector, value, at, out, error);
    return error.Fail(at, "expected a number, true or false, [x, y, z] or a string");
}
