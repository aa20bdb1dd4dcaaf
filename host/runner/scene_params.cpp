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

// {"link": NAME} is queued in links; {"link": null} sets an empty link at once.
bool ReadLink(BaseObject& op, Int32 id, const Json& value, const JsonPath& at,
              std::vector<PendingLink>& links, SceneError& error)
{
    const Json* target = value.is_object() ? FindMember(value, "link") : nullptr;
    if (!target || value.size() != 1)
        return error.Fail(at, "expected {\"link\": NAME} or {\"link\": null}");
    if (target->is_null())
        return op.SetParameter(DescID(id), GeData(BaseLink())) ||
               error.Fail(at, "the object refused the value");
    PendingLink link{&op, id, {}, at.Key("link")};
    if (!ReadString(*target, link.at, link.target, error))
        return false;
    links.push_back(std::move(link));
    return true;
}

// {"knots": [[x, y], ...]} replaces the knots of the object's curve, keeping its range.
bool ReadCurve(const BaseObject& op, Int32 id, const Json& value, const JsonPath& at, GeData& out,
               SceneError& error)
{
    const Json* knots = value.is_object() ? FindMember(value, "knots") : nullptr;
    Int32 knotCount = 0;
    if (!knots || value.size() != 1)
        return error.Fail(at, "expected {\"knots\": [[x, y], ...]}");
    if (!ReadArrayLength(*knots, at.Key("knots"), knotCount, error))
        return false;

    GeData current;
    op.GetParameter(DescID(id), current);
    const SplineData* existing = current.GetCustomDataType<SplineData>();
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
        const Int32 knotsBefore = curve->GetKnotCount();
        curve->InsertKnot(x, y);
        if (curve->GetKnotCount() != knotsBefore + 1)
            return error.Fail(place, "out of memory");
    }
    curve->SortKnots();
    return true;
}

// A value read as the description declares it. A link is queued and leaves out nil.
bool ReadDescribedValue(BaseObject& op, const PluginEntry& plugin, Int32 id, const Json& value,
                        const JsonPath& at, std::vector<PendingLink>& links, GeData& out,
                        SceneError& error)
{
    const std::string owner = plugin.descriptionName.ToUtf8();
    switch (const Int32 dtype = plugin.description->GetDataType(id))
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
        return ReadLink(op, id, value, at, links, error);
    case CUSTOMDATATYPE_SPLINE:
        return ReadCurve(op, id, value, at, out, error);
    case DTYPE_NONE:
        return error.Fail(at, owner + " declares no parameter " + std::to_string(id));
    default:
        return error.Fail(at, "parameter " + std::to_string(id) + " of " + owner +
                                  " holds no value (data type " + std::to_string(dtype) + ")");
    }
}

// A value of an object without a description, read by its JSON shape; an object is a link.
bool ReadUndescribedValue(BaseObject& op, Int32 id, const Json& value, const JsonPath& at,
                          std::vector<PendingLink>& links, GeData& out, SceneError& error)
{
    if (value.is_object())
        return ReadLink(op, id, value, at, links, error);
    if (value.is_null())
        return error.Fail(at, "expected a number, true or false, [x, y, z], a string or "
                              "{\"link\": NAME}");
    return ReadShapedValue(value, at, out, error);
}

} // namespace

bool ApplyParams(BaseObject& op, const Json& params, const JsonPath& at,
                 std::vector<PendingLink>& links, SceneError& error)
{
    if (!ExpectObject(params, at, error))
        return false;
    const PluginEntry* plugin = FindPlugin(op.GetType());
    const bool described = plugin && plugin->description;
    for (const auto& [key, value] : params.items())
    {
        const JsonPath place = at.Key(key);
        Int32 id = 0;
        GeData data;
        if (!ReadParameterId(key, place, id, error))
            return false;
        const bool read =
            IsTypedValue(value)
                ? ReadTypedValue(value, place, data, error)
                : (described ? ReadDescribedValue(op, *plugin, id, value, place, links, data, error)
                             : ReadUndescribedValue(op, id, value, place, links, data, error));
        if (!read)
            return false;
        if (!data.IsNil() && !op.SetParameter(DescID(id), data))
            return error.Fail(place, "the object refused the value");
    }
    return true;
}
