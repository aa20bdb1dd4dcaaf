/*
 * Holds the type names and ids in one constant table that both lookups scan from the start, so the
 * pointers they return stay valid for the whole run, and null means no entry.
 */
#include "object_types.h"

#include "host/scene/object.h"

namespace
{

constexpr ObjectType kObjectTypes[] = {
    {"null", Onull, true},          {"spline", Ospline, true},    {"polygon", Opolygon, true},
    {"instance", Oinstance, true},  {"corvella", 1018032, false}, {"multipatch", 1018303, false},
    {"splinecage", 1029904, false},
};

} // namespace

const ObjectType* FindObjectType(std::string_view name)
{
    for (const ObjectType& type : kObjectTypes)
        if (type.name == name)
            return &type;
    return nullptr;
}

const ObjectType* FindObjectType(Int32 id)
{
    for (const ObjectType& type : kObjectTypes)
        if (type.id == id)
            return &type;
    return nullptr;
}
