/*
 * Reads the params member of a scene entry and stores each value in a node. ApplyParams walks the
 * members, turns each key into an id and has ReadParameterValue choose a reader: by the value's
 * own form, by the plug-in's description, or by JSON shape. Links can name objects that are looked
 * up later, so they are stored empty and queued in a list for the caller to resolve.
 */
#include "scene_params.h"

#include "int_text.h"
#include "typed_value.h"

#include "host/data/splinedata.h"
#include "host/plugins/plugins.h"

namespace
{

bool ReadParameterId(const std::string& key, const JsonPath& at, Int32& id, SceneError& error)
{
    return ParseInt32(key, id) || error.Fail(at, "\"" + key + "\" is not a parameter id");
}

// An empty link; {"link": TARGET} queues the target in links.
bool ReadLink(BaseList2D& node, Int32 id, const Json& value, const JsonPath& at,
              std::vector<PendingLink>& links, GeData& out, SceneError& error)
{
    const Json* target = value.is_object() ? FindMember(value, "link") : nullptr;
    // A second member beside "link" is refused rather than ignored. The size is only reached when
    // value is an object.
    if (!target || value.size() != 1)
        return error.Fail(at, "expected {\"link\": NAME}, {\"link\": {\"ref\": N}} or "
                              "{\"link\": null}");
    // Set before the null check, so {"link": null} clears the parameter and queues nothing.
    out = GeData(BaseLink());
    if (target->is_null())
        return true;
    PendingLink link;
    // The queue keeps the node's address, so the node has to stay alive and in place until the
    // links are resolved. The path goes along so that a target that cannot be found can be
    // reported where it was written.
    link.owner = &node;
    link.id = id;
    link.at = at.Key("link");
    if (!ReadLinkTarget(*target, link.at, link.target, error))
        return false;
    links.push_back(std::move(link));
    return true;
}

// {"knots": [[x, y], ...]} replaces the knots of the object's curve, keeping its range.
bool ReadCurve(const BaseList2D& node, Int32 id, const Json& value, const JsonPath& at, GeData& out,
               SceneError& error)
{
    const Json* knots = value.is_object() ? FindMember(value, "knots") : nullptr;
    Int32 knotCount = 0;
    if (!knots || value.size() != 1)
        return error.Fail(at, "expected {\"knots\": [[x, y], ...]}");
    if (!ReadArrayLength(*knots, at.Key("knots"), knotCount, error))
        return false;

    GeData current;
    node.GetParameter(DescID(id), current);
    const SplineData* existing = current.GetCustomDataType<SplineData>();
    // The knots go into a clone, so a malformed knot leaves the node's own curve as it was. A
    // parameter that holds no curve yet starts from fresh spline data.
    out = existing ? GeData(existing->Clone()) : SplineData::MakeData();
    SplineData* curve = out.GetCustomDataType<SplineData>();
    if (!curve)
        return error.Fail(at, "out of memory");
    curve->Reset();
    for (std::size_t i = 0; i < knots->size(); ++i)
    {
        const Json& knot = (*knots)[i];
        const JsonPath place = at.Key("knots").Index(i);
        Float x = 0.0;
        Float y = 0.0;
        if (!knot.is_array() || knot.size() != 2)
            return error.Fail(place, "expected [x, y]");
        if (!ReadFloat(knot[0], place.Index(0), x, error) ||
            !ReadFloat(knot[1], place.Index(1), y, error))
            return false;
        // Success is judged by the count: after three knots the next must make it four, and
        // anything else is reported as a failed allocation.
        const Int32 knotsBefore = curve->GetKnotCount();
        curve->InsertKnot(x, y);
        if (curve->GetKnotCount() != knotsBefore + 1)
            return error.Fail(place, "out of memory");
    }
    // Sorted once at the end, so the file may list its knots in any order.
    curve->SortKnots();
    return true;
}

// A value read as the description declares it.
bool ReadDescribedValue(BaseList2D& node, const Description& description, const std::string& owner,
                        Int32 id, const Json& value, const JsonPath& at,
                        std::vector<PendingLink>& links, GeData& out, SceneError& error)
{
    // The declared type decides, not the look of the JSON, so a value of the wrong kind is an
    // error here instead of being stored as another type.
    switch (const Int32 dtype = description.GetDataType(id))
    {
    case DTYPE_LONG:
        return ReadAsData(ReadInt32, value, at, out, error);
    case DTYPE_REAL:
        return ReadAsData(ReadFloat, value, at, out, error);
    case DTYPE_BOOL:
        return ReadAsData(ReadBool, value, at, out, error);
    case DTYPE_VECTOR:
        return ReadAsData(ReadVector, value, at, out, error);
    case DTYPE_STRING:
        return ReadAsData(ReadHostString, value, at, out, error);
    case DTYPE_BASELISTLINK:
        return ReadLink(node, id, value, at, links, out, error);
    case CUSTOMDATATYPE_SPLINE:
        return ReadCurve(node, id, value, at, out, error);
    case DTYPE_NONE:
        return error.Fail(at, owner + " declares no parameter " + std::to_string(id));
    default:
        return error.Fail(at, "parameter " + std::to_string(id) + " of " + owner +
                                  " holds no value (data type " + std::to_string(dtype) + ")");
    }
}

// A value of a node without a description, read by its JSON shape; an object is a link.
bool ReadUndescribedValue(BaseList2D& node, Int32 id, const Json& value, const JsonPath& at,
                          std::vector<PendingLink>& links, GeData& out, SceneError& error)
{
    // Any object counts as a link here, so one without "link" gets ReadLink's message about the
    // expected forms.
    if (value.is_object())
        return ReadLink(node, id, value, at, links, out, error);
    if (value.is_null())
        return error.Fail(at, "expected a number, true or false, [x, y, z], a string or "
                              "{\"link\": NAME}");
    return ReadShapedValue(value, at, out, error);
}

} // namespace

// Tests only that the member is there; ReadLink judges its target and any extra members.
bool IsLinkValue(const Json& value)
{
    return value.is_object() && value.contains("link");
}

bool ReadParameterValue(BaseList2D& node, const Description* description, const std::string& owner,
                        Int32 id, const Json& value, const JsonPath& at,
                        std::vector<PendingLink>& links, GeData& out, SceneError& error)
{
    // The order matters. Typed values and links say themselves what they are, so they are taken
    // before the description is asked and also work for an id it does not declare. Only the
    // remaining values depend on whether there is a description.
    if (IsTypedValue(value))
        return ReadTypedValue(value, at, out, error);
    if (IsLinkValue(value))
        return ReadLink(node, id, value, at, links, out, error);
    if (description)
        return ReadDescribedValue(node, *description, owner, id, value, at, links, out, error);
    return ReadUndescribedValue(node, id, value, at, links, out, error);
}

// Values are stored one at a time, so after a false the members before the bad one are already
// set, and their links remain queued.
bool ApplyParams(BaseList2D& node, const Json& params, const JsonPath& at,
                 std::vector<PendingLink>& links, SceneError& error)
{
    if (!ExpectObject(params, at, error))
        return false;
    // A type without a registered plug-in has no description, and its values are read by shape.
    // The owner name is then empty, which does no harm as only the described path prints it.
    const PluginEntry* plugin = FindPlugin(node.GetType());
    const Description* description = plugin ? plugin->description : nullptr;
    const std::string owner = plugin ? plugin->descriptionName.ToUtf8() : std::string();
    for (const auto& [key, value] : params.items())
    {
        const JsonPath place = at.Key(key);
        Int32 id = 0;
        GeData data;
        if (!ReadParameterId(key, place, id, error) ||
            !ReadParameterValue(node, description, owner, id, value, place, links, data, error))
            return false;
        // A link is stored empty at once, so that the container keeps the file's order.
        if (!node.SetParameter(DescID(id), data))
            return error.Fail(place, "the object refused the value");
    }
    return true;
}
