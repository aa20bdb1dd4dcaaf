/*
 * Detaches the selected polygons by giving them their own copies of the points they share with
 * unselected ones. Use flags per point decide what is copied, a table maps old indices to new
 * ones, and the mesh is changed only once both are complete.
 */
#include "host/mesh/disconnect.h"

#include "mesh_blocks.h"
#include "mesh_growth.h"
#include "polygon_corners.h"
#include "selection_walk.h"

namespace
{

enum : UChar
{
    kUsedBySelected = 1,
    kUsedByOther = 2,
};

} // namespace

Bool RunDisconnectCommand(ModelingCommandData& data)
{
    if (data.mode != MODELINGCOMMANDMODE::POLYGONSELECTION || data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();

    // Step 1: which polygons are selected and which points each kind uses.
    Block<UChar> selected(polygonCount);
    Block<UChar> use(pointCount);
    if (!selected.ok || !use.ok)
        return false;
    ForEachSelected(*mesh.GetPolygonS(), polygonCount, [&](Int32 p) { selected.data[p] = 1; });
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const CPolygon& polygon = mesh.GetPolygonR()[p];
        // The corners index the use table next, so one out of range ends the command while the
        // mesh is still untouched.
        if (!CornersWithin(polygon, pointCount))
            return false;
        for (Int32 k = 0; k < 4; ++k)
            use.data[Corner(polygon, k)] |= selected.data[p] ? kUsedBySelected : kUsedByOther;
    }

    // Step 2: a copy of every shared point, in point order.
    Block<Int32> copy(pointCount);
    if (!copy.ok)
        return false;
    Int64 next = pointCount;
    // With 5 points of which 1 and 3 are shared, the table becomes 0, 5, 2, 6, 4 and next ends at
    // 7.
    for (Int32 i = 0; i < pointCount; ++i)
        copy.data[i] =
            use.data[i] == (kUsedBySelected | kUsedByOther) ? static_cast<Int32>(next++) : i;
    if (next == pointCount)
        return true;
    if (!GrowMesh(mesh, next, polygonCount))
        return false;

    // Step 3: the copies in place, taken by the selected polygons.
    Vector* points = mesh.GetPointW();
    // An unshared point maps to itself and is rewritten in place; a shared one lands past the old
    // count.
    for (Int32 i = 0; i < pointCount; ++i)
        points[copy.data[i]] = points[i];
    CPolygon* polygons = mesh.GetPolygonW();
    for (Int32 p = 0; p < polygonCount; ++p)
        if (selected.data[p])
            for (Int32 k = 0; k < 4; ++k)
                Corner(polygons[p], k) = copy.data[Corner(polygons[p], k)];
    return true;
}
