/*
 * Turns the host's description of an object into a JSON array. DescribeToJson has the host fill a
 * description, walks it in display order and lets ElementJson build one entry per element, with
 * TypeJson supplying the type.
 */
#include "describe_json.h"

#include "host/data/splinedata.h"
#include "host/gui/attribute_manager.h"

namespace
{

Json TypeJson(Int32 dtype)
{
    switch (dtype)
    {
    case DTYPE_GROUP:
        return "group";
    case DTYPE_SEPARATOR:
        return "separator";
    case DTYPE_BUTTON:
        return "button";
    case DTYPE_LONG:
        return "int32";
    case DTYPE_REAL:
        return "float";
    case DTYPE_BOOL:
        return "bool";
    case DTYPE_VECTOR:
        return "vector";
    case DTYPE_STRING:
        return "string";
    case DTYPE_BASELISTLINK:
        return "link";
    case CUSTOMDATATYPE_SPLINE:
        return "spline";
    default:
        // A type without a name here goes out as its number, so readers must accept both a string
        // and an integer.
        return dtype;
    }
}

Json ElementJson(BaseObject& op, const Description& description,
                 const Description::Element& element)
{
    const BaseContainer& settings = element.settings;
    const Int32 id = element.id[0].id;
    Json out = Json::object();
    out["id"] = id;
    out["type"] = TypeJson(description.GetDataType(id));
    out["name"] = settings.GetString(DESC_NAME).ToUtf8();
    // The depth test guards the access to the first level, which a top-level element lacks.
    out["group"] = element.group.GetDepth() > 0 ? element.group[0].id : 0;
    out["hidden"] = settings.GetBool(DESC_HIDE);
    out["enabled"] = HostIsEnabled(&op, element);
    // Looking for the entry itself tells a missing limit from one of 0: a minimum of 0 is written,
    // an absent one is left out.
    for (const auto& [key, name] :
         {std::pair{DESC_MIN, "min"}, std::pair{DESC_MAX, "max"}, std::pair{DESC_STEP, "step"}})
        if (const GeData* value = settings.GetDataPointer(key))
            out[name] = value->GetFloat();
    if (const GeData* unit = settings.GetDataPointer(DESC_UNIT))
        out["unit"] = unit->GetInt32();
    return out;
}

} // namespace

bool DescribeToJson(BaseObject& op, Json& out)
{
    // Reset first, so the caller gets an empty array even on failure.
    out = Json::array();
    if (!op.GetNodeData())
        return true;
    Description description;
    if (!HostDescribeObject(&op, description))
        return false;
    for (const Description::Element* element : HostAttributeOrder(description))
        out.push_back(ElementJson(op, description, *element));
    return true;
}
