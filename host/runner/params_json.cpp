/*
 * Turns an object's parameters into JSON by the type each value is stored with. ContainerToJson
 * looks up the description registered for the object's type, ContainerJson walks the entries by
 * index, and ValueJson converts each one, calling ContainerJson again for a nested container. The
 * description serves only to tell Bools from integers.
 */
#include "params_json.h"

#include "host/data/splinedata.h"
#include "host/plugins/plugins.h"

namespace
{

// A missing link and a link whose target is not found in doc both give {"link": null}.
Json LinkJson(const BaseLink* link, const BaseDocument& doc)
{
    const BaseList2D* target = link ? link->GetLink(&doc) : nullptr;
    return Json{{"link", target ? Json(target->GetName().ToUtf8()) : Json(nullptr)}};
}

Json CurveJson(const SplineData& curve)
{
    Json knots = Json::array();
    for (Int32 i = 0; i < curve.GetKnotCount(); ++i)
        knots.push_back(Json::array({curve.GetKnot(i)->vPos.x, curve.GetKnot(i)->vPos.y}));
    return Json{{"knots", std::move(knots)}};
}

Json ContainerJson(const BaseContainer& bc, const Description* description,
                   const BaseDocument& doc);

Json ValueJson(const GeData& value, bool declaredBool, const BaseDocument& doc)
{
    switch (value.GetType())
    {
    case DA_LONG:
        return declaredBool ? Json(value.GetBool()) : Json(value.GetInt32());
    case DA_LLONG:
        return Json{{"int64", value.GetInt64()}};
    case DA_REAL:
        return Json(value.GetFloat());
    case DA_VECTOR:
        return VectorJson(value.GetVector());
    case DA_MATRIX:
        return MatrixJson(value.GetMatrix());
    case DA_STRING:
        return Json(value.GetString().ToUtf8());
    case DA_ALIASLINK:
        return LinkJson(value.GetBaseLink(), doc);
    case DA_CONTAINER:
        return ContainerJson(*value.GetContainer(), nullptr, doc);
    case CUSTOMDATATYPE_SPLINE:
        return CurveJson(*value.GetCustomDataType<SplineData>());
    default:
        return Json(nullptr);
    }
}

Json ContainerJson(const BaseContainer& bc, const Description* description, const BaseDocument& doc)
{
    Json out = Json::object();
    for (Int32 i = 0; i < bc.GetCount(); ++i)
    {
        const Int32 id = bc.GetIndexId(i);
        // A Bool is stored as DA_LONG like any integer, so only the description can tell them
        // apart. Nested containers are passed no description, and their Bools come out as numbers.
        const bool declaredBool = description && description->GetDataType(id) == DTYPE_BOOL;
        out[std::to_string(id)] = ValueJson(bc.GetIndexData(i), declaredBool, doc);
    }
    return out;
}

} // namespace

Json ContainerToJson(const BaseObject& op, const BaseDocument& doc)
{
    const PluginEntry* plugin = FindPlugin(op.GetType());
    // A type with no registered plug-in has no description, so its Bools print as numbers too.
    return ContainerJson(*op.GetDataInstance(), plugin ? plugin->description : nullptr, doc);
}
