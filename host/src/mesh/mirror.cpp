/*
 * Doubles a polygon object by reflecting it in the plane through the origin with the given normal.
 * Old points and polygons keep their indices and the images follow behind them, while a point
 * welded to the plane is its own image. RunMirrorCommand numbers the images first, which gives the
 * counts to reserve, then fills a MeshRebuild and commits it last, as it reads the old arrays
 * until then.
 */
#include "host/mesh/mirror.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "polygon_corners.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace
{

struct Settings
{
    Vector normal; // unit, or zero
    Bool weld = false;
    Float tolerance = 0.0;
};

Settings ReadSettings(const BaseContainer* bc)
{
    Settings s;
    if (!bc)
        return s;
    const Vector n = bc->GetVector(MDATA_MIRROR_NORMAL);
    const Float length = n.GetLength();
    // A zero, infinite or NaN length gives the zero normal, which RunMirrorCommand takes as
    // nothing to do.
    s.normal = length > 0.0 && std::isfinite(length) ? n * (1.0 / length) : Vector();
    s.weld = bc->GetBool(MDATA_MIRROR_WELD);
    const Float tolerance = bc->GetFloat(MDATA_MIRROR_TOLERANCE);
    s.tolerance = tolerance > 0.0 ? tolerance : 0.0;
    return s;
}

// The corner slot of the original that each corner of the image takes.
constexpr Int32 kQuadImage[4] = {0, 3, 2, 1};
// A triangle stores its third corner twice, so its image a, c, b, b keeps the last two slots
// equal.
constexpr Int32 kTriangleImage[4] = {0, 2, 1, 1};
// The side of the image that each side of the original becomes.
constexpr Int32 kQuadSide[4] = {3, 2, 1, 0};
// Side 0 (a to b) becomes side 3 of a, c, b, b, which runs from b back to a; side 1 joins b and c
// in both.
constexpr Int32 kTriangleSide[4] = {3, 1, 2, 0};

template <typename Record> Record Image(Record from, Bool triangle)
{
    const Int32* slots = triangle ? kTriangleImage : kQuadImage;
    Record to = from;
    for (Int32 k = 0; k < 4; ++k)
        Corner(to, k) = Corner(from, slots[k]);
    return to;
}

// The selections of the old points and polygons, kept, and copied onto their images; image[i]
// is the image of point i.
void CarrySelections(const PolygonObject& mesh, const Int32* image, MeshRebuild& rebuild)
{
    for (const Int32 i : mesh.GetPointS()->Elements())
    {
        rebuild.PointSelection()->Select(i);
        if (i >= 0 && i < mesh.GetPointCount())
            rebuild.PointSelection()->Select(image[i]);
    }
    const Int32 count = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();
    for (const Int32 p : mesh.GetPolygonS()->Elements())
    {
        rebuild.PolygonSelection()->Select(p);
        if (p >= 0 && p < count)
            rebuild.PolygonSelection()->Select(count + p);
    }
    for (const Int32 edge : mesh.GetEdgeS()->Elements())
    {
        rebuild.EdgeSelection()->Select(edge);
        const Int32 p = edge / 4, k = edge % 4;
        // Division rounds toward zero, so edge -1 would pass as polygon 0 with k = -1; the sign
        // needs its own test.
        if (edge < 0 || p >= count)
            continue;
        const Int32 side = polygons[p].IsTriangle() ? kTriangleSide[k] : kQuadSide[k];
        rebuild.EdgeSelection()->Select(4 * (count + p) + side);
    }
}

} // namespace

Bool RunMirrorCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Settings settings = ReadSettings(data.bc);
    if (settings.normal == Vector())
        return true;
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const Vector* points = mesh.GetPointR();
    const CPolygon* polygons = mesh.GetPolygonR();

    // Step 1: the index of each point's image.
    Block<Int32> image(pointCount);
    if (!image.ok)
        return false;
    Int64 imageCount = 0;
    for (Int32 i = 0; i < pointCount; ++i)
    {
        const Bool onPlane =
            settings.weld && std::fabs(Dot(points[i], settings.normal)) <= settings.tolerance;
        // With 4 points and only point 1 on the plane, the images are 4, 1, 5, 6. A cast that
        // wraps is never used, as the count test below returns first.
        image.data[i] = onPlane ? i : static_cast<Int32>(pointCount + imageCount++);
    }
    const Int64 newPointCount = pointCount + imageCount;
    const Int64 newPolygonCount = 2 * static_cast<Int64>(polygonCount);
    constexpr Int64 kMaxCount = std::numeric_limits<Int32>::max();
    if (newPointCount > kMaxCount || newPolygonCount > kMaxCount)
        return false;

    // Step 2: the old geometry and its image.
    MeshRebuild rebuild(mesh);
    if (!rebuild.Reserve(static_cast<Int32>(newPointCount), static_cast<Int32>(newPolygonCount)))
        return false;
    for (Int32 i = 0; i < pointCount; ++i)
    {
        const Vector& p = points[i];
        rebuild.Points()[i] = p;
        // With normal (1, 0, 0), point (3, 1, 0) goes to (-3, 1, 0). A welded point stays where it
        // is, even when it lies a little off the plane.
        if (image.data[i] != i)
            rebuild.Points()[image.data[i]] = p - settings.normal * (2.0 * Dot(p, settings.normal));
    }
    const UVWStruct* oldUvws = rebuild.OldUvws();
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        assert(CornersWithin(p, pointCount));
        rebuild.Polygons()[i] = p;
        // Reflection turns a polygon's winding round, so Image reverses the corner order to keep
        // the facing consistent.
        rebuild.Polygons()[polygonCount + i] =
            Image(CPolygon(image.data[p.a], image.data[p.b], image.data[p.c], image.data[p.d]),
                  p.IsTriangle());
        if (rebuild.Uvws() && i < oldUvwCount)
        {
            rebuild.Uvws()[i] = oldUvws[i];
            rebuild.Uvws()[polygonCount + i] = Image(oldUvws[i], p.IsTriangle());
        }
    }
    CarrySelections(mesh, image.data, rebuild);
    rebuild.Commit();
    return true;
}
