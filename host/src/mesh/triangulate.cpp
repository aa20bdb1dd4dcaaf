/*
 * Splits each quad of a polygon object along its a-c diagonal and keeps its triangles. A first
 * pass records where each old polygon starts among the new ones; the second writes polygons and
 * UVWs at those places, and the selections follow the same table. Points keep their indices. The
 * work gathers in a MeshRebuild, and each failure returns before Commit.
 */
#include "host/mesh/triangulate.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"

#include <limits>

namespace
{

// Where side k of a quad goes: to which of its two triangles (0 first) and which side of it.
constexpr Int32 kQuadSideTriangle[4] = {0, 0, 1, 1};
// Side 2 of a quad (c to d) is side 1 of its second triangle (a, c, d). Side 3 (d to a) stays 3
// there, because a triangle's side 2 joins c to itself.
constexpr Int32 kQuadSideSide[4] = {0, 1, 1, 3};

// The point selection as it was (the points stay), and the polygon and edge selections on the
// new polygons; first[p] is the first polygon that p became.
void CarrySelections(const PolygonObject& mesh, const Int32* first, MeshRebuild& rebuild)
{
    *rebuild.PointSelection() = *mesh.GetPointS();
    const Int32 count = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();
    for (const Int32 p : mesh.GetPolygonS()->Elements())
    {
        if (p < 0 || p >= count)
            continue;
        rebuild.PolygonSelection()->Select(first[p]);
        if (!polygons[p].IsTriangle())
            rebuild.PolygonSelection()->Select(first[p] + 1);
    }
    for (const Int32 edge : mesh.GetEdgeS()->Elements())
    {
        // Edges count four to a polygon. With first[1] = 2, edge 7 is side 3 of quad 1 and becomes
        // 4 * (2 + 1) + 3 = 15.
        const Int32 p = edge / 4, k = edge % 4;
        // The sign is tested on edge itself, since -1 / 4 rounds to 0 and would pass for polygon
        // 0.
        if (edge < 0 || p >= count)
            continue;
        if (polygons[p].IsTriangle())
            rebuild.EdgeSelection()->Select(4 * first[p] + k);
        else
            rebuild.EdgeSelection()->Select(4 * (first[p] + kQuadSideTriangle[k]) +
                                            kQuadSideSide[k]);
    }
}

} // namespace

Bool RunTriangulateCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();

    // Step 1: where each polygon goes.
    Block<Int32> first(polygonCount);
    if (!first.ok)
        return false;
    Int64 newCount = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        // A triangle, a quad and a triangle start at 0, 1 and 3, and newCount ends at 4.
        first.data[i] = static_cast<Int32>(newCount);
        newCount += polygons[i].IsTriangle() ? 1 : 2;
        if (newCount > std::numeric_limits<Int32>::max())
            return false;
    }

    // Step 2: the triangles.
    MeshRebuild rebuild(mesh);
    if (!rebuild.Reserve(pointCount, static_cast<Int32>(newCount)))
        return false;
    for (Int32 i = 0; i < pointCount; ++i)
        rebuild.Points()[i] = mesh.GetPointR()[i];
    const UVWStruct* oldUvws = rebuild.OldUvws();
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        const Int32 at = first.data[i];
        const Bool hasUvw = rebuild.Uvws() && i < oldUvwCount;
        if (p.IsTriangle())
        {
            rebuild.Polygons()[at] = p;
            if (hasUvw)
                rebuild.Uvws()[at] = oldUvws[i];
            continue;
        }
        rebuild.Polygons()[at] = CPolygon(p.a, p.b, p.c);
        rebuild.Polygons()[at + 1] = CPolygon(p.a, p.c, p.d);
        if (hasUvw)
        {
            const UVWStruct& u = oldUvws[i];
            // The fourth corner repeats the third, as in a triangle's own corners.
            rebuild.Uvws()[at] = UVWStruct(u.a, u.b, u.c, u.c);
            rebuild.Uvws()[at + 1] = UVWStruct(u.a, u.c, u.d, u.d);
        }
    }
    CarrySelections(mesh, first.data, rebuild);
    rebuild.Commit();
    return true;
}
