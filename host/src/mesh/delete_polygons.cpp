/*
 * Deletes the selected polygons by filling new arrays rather than closing gaps in place. One pass
 * gives each polygon its new index or -1, and that table then steers the copying of polygons, UVWs
 * and the edge selection. All points are kept, even those no polygon uses afterwards, so corner
 * indices stay valid unchanged.
 */
#include "host/mesh/delete_polygons.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "selection_walk.h"

#include <algorithm>

Bool RunDeleteCommand(ModelingCommandData& data)
{
    if (data.mode != MODELINGCOMMANDMODE::POLYGONSELECTION || data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();

    // Step 1: the new index of each polygon that stays, -1 for a selected one.
    Block<Int32> index(polygonCount);
    if (!index.ok)
        return false;
    ForEachSelected(*mesh.GetPolygonS(), polygonCount, [&](Int32 p) { index.data[p] = -1; });
    Int32 kept = 0;
    // Survivors are numbered in order: with polygon 1 of 4 selected, the table becomes 0, -1, 1,
    // 2.
    for (Int32 p = 0; p < polygonCount; ++p)
        index.data[p] = index.data[p] < 0 ? -1 : kept++;

    // Step 2: the polygons that stay, with their records and selected sides.
    MeshRebuild rebuild(mesh);
    if (!rebuild.Reserve(pointCount, kept))
        return false;
    std::copy_n(mesh.GetPointR(), pointCount, rebuild.Points());
    const UVWStruct* oldUvws = rebuild.OldUvws();
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const Int32 to = index.data[p];
        if (to < 0)
            continue;
        rebuild.Polygons()[to] = mesh.GetPolygonR()[p];
        if (rebuild.Uvws() && p < oldUvwCount)
            rebuild.Uvws()[to] = oldUvws[p];
    }
    ForEachSelected(*mesh.GetPointS(), pointCount,
                    [&](Int32 i) { rebuild.PointSelection()->Select(i); });
    // Edge 4p + k is side k of polygon p and moves with it: in that example edge 9 (polygon 2,
    // side 1) becomes edge 5.
    ForEachSelected(*mesh.GetEdgeS(), 4 * static_cast<Int64>(polygonCount),
                    [&](Int32 edge)
                    {
                        if (index.data[edge / 4] >= 0)
                            rebuild.EdgeSelection()->Select(4 * index.data[edge / 4] + edge % 4);
                    });
    rebuild.Commit();
    return true;
}
