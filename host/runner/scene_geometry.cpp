/*
 * Fills spline and polygon objects from the geometry members of a scene entry. Both entry points
 * first learn the array lengths, then resize the object, then write straight into its arrays, so
 * the helpers rely on the room made before they are called. The first problem ends the reading
 * with its place in the file. By then the object may already be resized and partly filled, so a
 * caller should not use it after a false.
 */
#include "scene_geometry.h"

#include "polygon_selections.h"

#include <string_view>

namespace
{

// Stands in for a missing "segments" member, so that absence and an empty list take the same path.
// It is static because callers hold a reference to it.
const Json& EmptyArray()
{
    static const Json empty = Json::array();
    return empty;
}

// The caller must have made room for points.size() vectors at out. An empty array leaves out
// unread, so it may then be null.
bool ReadPoints(const Json& points, const JsonPath& at, Vector* out, SceneError& error)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!ReadVector(points[i], at.Index(i), out[i], error))
            return false;
    return true;
}

bool ReadTangents(const Json& tangents, const JsonPath& at, Int32 pointCount, Tangent* out,
                  SceneError& error)
{
    Int32 count = 0;
    if (!ReadArrayLength(tangents, at, count, error))
        return false;
    // Checked before the first write, as out has room for just pointCount tangents.
    if (count != pointCount)
        return error.Fail(at, std::to_string(count) + " tangents for " +
                                  std::to_string(pointCount) + " points");
    for (std::size_t i = 0; i < tangents.size(); ++i)
    {
        const Json& pair = tangents[i];
        const JsonPath place = at.Index(i);
        if (!pair.is_array() || pair.size() != 2)
            return error.Fail(place, "expected [[vlx, vly, vlz], [vrx, vry, vrz]]");
        if (!ReadVector(pair[0], place.Index(0), out[i].vl, error) ||
            !ReadVector(pair[1], place.Index(1), out[i].vr, error))
            return false;
    }
    return true;
}

// The segment counts; they must cover the points exactly.
bool ReadSegmentCounts(const Json& segments, const JsonPath& at, Int32 pointCount,
                       std::vector<Int32>& counts, SceneError& error)
{
    Int32 segmentCount = 0;
    if (!ReadArrayLength(segments, at, segmentCount, error))
        return false;
    counts.resize(static_cast<std::size_t>(segmentCount));
    // Summed in 64 bits, since counts that each fit an Int32 can add up to more than one holds.
    Int64 total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
    {
        if (!ReadInt32(segments[i], at.Index(i), counts[i], error))
            return false;
        if (counts[i] < 1)
            return error.Fail(at.Index(i), "a segment needs at least one point");
        total += counts[i];
    }
    // No segments at all is accepted for any number of points. Otherwise seven points take [3, 4]
    // but not [3, 3], which holds 6; a spline without points takes no segments, as each needs at
    // least one.
    if (segmentCount > 0 && total != pointCount)
        return error.Fail(at, "the segments hold " + std::to_string(total) +
                                  " points, the spline " + std::to_string(pointCount));
    return true;
}

bool ReadInterpolation(const Json& value, const JsonPath& at, SPLINETYPE& out, SceneError& error)
{
    static constexpr std::pair<std::string_view, SPLINETYPE> kTypes[] = {
        {"linear", SPLINETYPE::LINEAR}, {"cubic", SPLINETYPE::CUBIC},
        {"akima", SPLINETYPE::AKIMA},   {"bspline", SPLINETYPE::BSPLINE},
        {"bezier", SPLINETYPE::BEZIER},
    };
    std::string name;
    if (!ReadString(value, at, name, error))
        return false;
    for (const auto& [typeName, type] : kTypes)
        if (name == typeName)
        {
            out = type;
            return true;
        }
    return error.Fail(at, "unknown interpolation \"" + name +
                              "\" (linear, cubic, akima, bspline or bezier)");
}

bool ReadPolygon(const Json& value, const JsonPath& at, Int32 pointCount, CPolygon& out,
                 SceneError& error)
{
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        return error.Fail(at, "expected [a, b, c, d] or [a, b, c]");
    Int32 corners[4] = {};
    for (std::size_t k = 0; k < value.size(); ++k)
    {
        if (!ReadInt32(value[k], at.Index(k), corners[k], error))
            return false;
        // Keeps every stored index usable on the point array: with 4 points, 0 to 3 pass. An
        // object without points can therefore have no polygons.
        if (corners[k] < 0 || corners[k] >= pointCount)
            return error.Fail(at.Index(k), "point index " + std::to_string(corners[k]) +
                                               " is out of range (" + std::to_string(pointCount) +
                                               " points)");
    }
    // A triangle must not go through the four-corner form: corners[3] is still 0 then, which would
    // tie it to the first point.
    out = value.size() == 3 ? CPolygon(corners[0], corners[1], corners[2])
                            : CPolygon(corners[0], corners[1], corners[2], corners[3]);
    return true;
}

} // namespace

bool ReadSplineGeometry(const Json& entry, const JsonPath& at, SplineObject& spline,
                        SceneError& error)
{
    const Json* points = nullptr;
    Int32 pointCount = 0;
    if (!RequireMember(entry, at, "points", points, error) ||
        !ReadArrayLength(*points, at.Key("points"), pointCount, error))
        return false;
    const Json* segments = FindMember(entry, "segments");
    std::vector<Int32> counts;
    // The counts are read and checked before the resize, which needs their number and would
    // otherwise be done for a spline that is then refused.
    if (!ReadSegmentCounts(segments ? *segments : EmptyArray(), at.Key("segments"), pointCount,
                           counts, error))
        return false;
    if (!spline.ResizeObject(pointCount, static_cast<Int32>(counts.size())))
        return error.Fail(at.Key("points"), "out of memory");

    // The write pointers are fetched after the resize, because it may move the arrays.
    if (!ReadPoints(*points, at.Key("points"), spline.GetPointW(), error))
        return false;
    if (const Json* tangents = FindMember(entry, "tangents"))
        if (!ReadTangents(*tangents, at.Key("tangents"), pointCount, spline.GetTangentW(), error))
            return false;
    // Without segments this loop does not run and the segment array is not touched.
    for (std::size_t i = 0; i < counts.size(); ++i)
        spline.GetSegmentW()[i].cnt = counts[i];

    // Interpolation and closing are set even when the entry leaves them out, so the result is
    // linear and open whatever the object held before.
    SPLINETYPE type = SPLINETYPE::LINEAR;
    if (const Json* interpolation = FindMember(entry, "interpolation"))
        if (!ReadInterpolation(*interpolation, at.Key("interpolation"), type, error))
            return false;
    spline.SetInterpolationType(type);
    bool closed = false;
    if (const Json* value = FindMember(entry, "closed"))
        if (!ReadBool(*value, at.Key("closed"), closed, error))
            return false;
    spline.SetClosed(closed);
    return true;
}

bool ReadPolygonGeometry(const Json& entry, const JsonPath& at, PolygonObject& poly,
                         SceneError& error)
{
    const Json* points = nullptr;
    const Json* polygons = nullptr;
    Int32 pointCount = 0;
    Int32 polygonCount = 0;
    if (!RequireMember(entry, at, "points", points, error) ||
        !RequireMember(entry, at, "polygons", polygons, error) ||
        !ReadArrayLength(*points, at.Key("points"), pointCount, error) ||
        !ReadArrayLength(*polygons, at.Key("polygons"), polygonCount, error))
        return false;
    // The point count passed here is also the limit ReadPolygon checks each index against.
    if (!poly.ResizeObject(pointCount, polygonCount))
        return error.Fail(at.Key("points"), "out of memory");
    if (!ReadPoints(*points, at.Key("points"), poly.GetPointW(), error))
        return false;
    CPolygon* out = poly.GetPolygonW();
    for (std::size_t i = 0; i < polygons->size(); ++i)
        if (!ReadPolygon((*polygons)[i], at.Key("polygons").Index(i), pointCount, out[i], error))
            return false;
    // Selections come last, once the object has its final polygon count and the polygons are
    // written.
    return ReadPolygonSelections(entry, at, poly, error);
}
