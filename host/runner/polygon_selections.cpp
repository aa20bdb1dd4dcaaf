/*
 * Moves a polygon object's three selections between JSON arrays of indices and its BaseSelect
 * objects. Reading builds a table with one row per selection, holding the key, the target and the
 * limit, and runs the same check over each row. Writing goes through the selections in the order
 * of kPolygonSelectionKeys.
 */
#include "polygon_selections.h"

#include <iterator>
#include <string>

namespace
{

// One member: its selection, how many elements there are to select and how an error counts
// them.
struct SelectionMember
{
    const char* key;
    BaseSelect* selection;
    const char* element;
    Int64 count;
    std::string range;
};

bool ReadSelection(const Json& value, const JsonPath& at, const SelectionMember& member,
                   SceneError& error)
{
    Int32 length = 0;
    if (!ReadArrayLength(value, at, length, error))
        return false;
    // Elements are selected as they are read, on top of what is already selected. A bad index
    // therefore leaves the ones before it selected.
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        Int32 element = 0;
        if (!ReadInt32(value[i], at.Index(i), element, error))
            return false;
        // With 6 polygons there are 24 edges: index 23 is side 3 of polygon 5, and 24 is refused.
        // With a count of 0 no index passes.
        if (element < 0 || element >= member.count)
            return error.Fail(at.Index(i), std::string(member.element) + " index " +
                                               std::to_string(element) + " is out of range (" +
                                               member.range + ")");
        member.selection->Select(element);
    }
    return true;
}

} // namespace

bool ReadPolygonSelections(const Json& entry, const JsonPath& at, PolygonObject& poly,
                           SceneError& error)
{
    const Int64 points = poly.GetPointCount();
    // Held as Int64 so that 4 * polygons cannot overflow: 600000000 polygons make 2400000000
    // edges, more than an Int32 holds.
    const Int64 polygons = poly.GetPolygonCount();
    const std::string ofPolygons = std::to_string(polygons) + " polygons";
    const SelectionMember members[] = {
        {kPolygonSelectionKeys[0], poly.GetPointS(), "point", points,
         std::to_string(points) + " points"},
        {kPolygonSelectionKeys[1], poly.GetEdgeS(), "edge", 4 * polygons,
         std::to_string(4 * polygons) + " edges of " + ofPolygons},
        {kPolygonSelectionKeys[2], poly.GetPolygonS(), "polygon", polygons, ofPolygons},
    };
    // A member that entry lacks is skipped and leaves its selection as it was.
    for (const SelectionMember& member : members)
        if (const Json* value = FindMember(entry, member.key))
            if (!ReadSelection(*value, at.Key(member.key), member, error))
                return false;
    return true;
}

void WritePolygonSelections(const PolygonObject& poly, bool nonEmptyOnly, Json& out)
{
    const BaseSelect* selections[] = {poly.GetPointS(), poly.GetEdgeS(), poly.GetPolygonS()};
    // This compares only the lengths. The order of selections must match the keys as well, since k
    // indexes both.
    static_assert(std::size(selections) == std::size(kPolygonSelectionKeys));
    for (std::size_t k = 0; k < std::size(selections); ++k)
    {
        if (nonEmptyOnly && selections[k]->GetCount() == 0)
            continue;
        Json elements = Json::array();
        for (const Int32 element : selections[k]->Elements())
            elements.push_back(element);
        out[kPolygonSelectionKeys[k]] = std::move(elements);
    }
}
