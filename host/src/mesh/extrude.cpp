/*
 * Extrudes the selected polygons as one connected region. A read-only pass finds the region's
 * boundary sides, sums the normals at its points and counts the points and walls to add; the mesh
 * is then grown by those counts and rebuilt in place. The selected polygons keep their point
 * indices and move, while their unselected neighbours switch to copies left at the old positions.
 * Walls join the two along the boundary, and no polygon closes the region underneath.
 */
#include "host/mesh/extrude.h"

#include "host/mesh/face_normal.h"
#include "host/mesh/neighbor.h"

#include "mesh_blocks.h"
#include "mesh_growth.h"
#include "polygon_corners.h"
#include "selection_walk.h"

#include <cmath>

namespace
{

// Whether side k of polygon joins two different points (a triangle's side 2 does not).
Bool IsSide(const CPolygon& polygon, Int32 k)
{
    return Corner(polygon, k) != Corner(polygon, (k + 1) % 4);
}

// The corners of polygon, each point once.
template <typename Visit> void ForEachPoint(const CPolygon& polygon, Visit&& visit)
{
    // A triangle repeats its third corner as its fourth; without the check its normal would count
    // twice at that point.
    for (Int32 k = 0; k < 4; ++k)
    {
        Bool seen = false;
        for (Int32 j = 0; j < k; ++j)
            seen = seen || Corner(polygon, j) == Corner(polygon, k);
        if (!seen)
            visit(Corner(polygon, k));
    }
}

// What the region is: its polygons, the points on its boundary and the sum of the normals at
// each of its points.
struct Region
{
    Region(Int32 pointCount, Int32 polygonCount)
        : selected(polygonCount), boundarySide(4 * static_cast<Int64>(polygonCount)),
          base(pointCount), normalSum(pointCount), used(pointCount)
    {
    }
    Bool Ready() const
    {
        return selected.ok && boundarySide.ok && base.ok && normalSum.ok && used.ok;
    }

    Block<UChar> selected;     // per polygon
    Block<UChar> boundarySide; // per side 4p + k of a selected polygon
    Block<Int32> base;         // per point: its base point, or -1 (after Find)
    Block<Vector> normalSum;   // per point
    Block<UChar> used;         // per point: used by a selected polygon
    // Both totals are counted in Find and set how far the mesh grows, so Build must write exactly
    // this many points and walls.
    Int64 basePoints = 0;
    Int64 walls = 0;
};

// Finds the region's boundary sides, its points' normal sums and numbers the base points.
Bool Find(const PolygonObject& mesh, Region& region)
{
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();
    Neighbor neighbor;
    if (!neighbor.Init(pointCount, polygons, polygonCount))
        return false;
    Block<UChar> onBoundary(pointCount);
    if (!onBoundary.ok)
        return false;
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        if (!region.selected.data[p])
            continue;
        const CPolygon& polygon = polygons[p];
        const Vector normal = CalcFaceNormal(mesh.GetPointR(), polygon);
        ForEachPoint(polygon,
                     [&](Int32 i)
                     {
                         region.normalSum.data[i] += normal;
                         region.used.data[i] = 1;
                     });
        const PolyInfo* info = neighbor.GetPolyInfo(p);
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 across = info->face[k];
            // A side gets a wall when no polygon lies across it or an unselected one does. Sides
            // between two selected polygons stay joined, and a triangle's empty side would give a
            // wall without width.
            if (!IsSide(polygon, k) || (across >= 0 && region.selected.data[across]))
                continue;
            region.boundarySide.data[4 * static_cast<Int64>(p) + k] = 1;
            onBoundary.data[Corner(polygon, k)] = 1;
            onBoundary.data[Corner(polygon, (k + 1) % 4)] = 1;
            ++region.walls;
        }
    }
    // Base points are numbered after the existing ones: with 8 points and 4 to 7 on the boundary,
    // they become 8 to 11.
    for (Int32 i = 0; i < pointCount; ++i)
        region.base.data[i] =
            onBoundary.data[i] ? static_cast<Int32>(pointCount + region.basePoints++) : -1;
    return true;
}

// Moves the region, puts the base points under it and appends the walls.
void Build(PolygonObject& mesh, const Region& region, Int32 pointCount, Int32 polygonCount,
           Float offset)
{
    Vector* points = mesh.GetPointW();
    CPolygon* polygons = mesh.GetPolygonW();
    for (Int32 i = 0; i < pointCount; ++i)
    {
        // The copy must come before the move below, or the base point would take the moved
        // position.
        if (region.base.data[i] >= 0)
            points[region.base.data[i]] = points[i];
        // The sum is normalized, so the number of polygons at a point doesn't change its distance:
        // normals (1,0,0) and (0,1,0) with offset 10 move it by about (7.07, 7.07, 0).
        if (region.used.data[i])
            points[i] += region.normalSum.data[i].GetNormalized() * offset;
    }
    // Unselected polygons let go of the moving boundary points here. Selected ones keep theirs,
    // which the wall loop relies on to look up base points.
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        if (region.selected.data[p])
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            Int32& corner = Corner(polygons[p], k);
            if (region.base.data[corner] >= 0)
                corner = region.base.data[corner];
        }
    }
    Int32 wall = polygonCount;
    for (Int32 p = 0; p < polygonCount; ++p)
        for (Int32 k = 0; k < 4; ++k)
        {
            if (!region.boundarySide.data[4 * static_cast<Int64>(p) + k])
                continue;
            const Int32 a = Corner(polygons[p], k), b = Corner(polygons[p], (k + 1) % 4);
            // The wall runs from b to a, against the polygon's own a to b, so both face the same
            // way. For a lone quad on points 0 to 3, side 0 gives (5, 1, 0, 4).
            polygons[wall++] = CPolygon(region.base.data[b], b, a, region.base.data[a]);
        }
}

} // namespace

Bool RunExtrudeCommand(ModelingCommandData& data)
{
    if (data.mode != MODELINGCOMMANDMODE::POLYGONSELECTION || data.op->GetType() != Opolygon)
        return false;
    const Float offset = data.bc ? data.bc->GetFloat(MDATA_EXTRUDE_OFFSET) : 0.0;
    // A NaN or infinite offset would spoil every moved point. A zero offset passes and still adds
    // the walls, with no height.
    if (!std::isfinite(offset))
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();

    Region region(pointCount, polygonCount);
    if (!region.Ready())
        return false;
    Bool any = false;
    ForEachSelected(*mesh.GetPolygonS(), polygonCount,
                    [&](Int32 p)
                    {
                        region.selected.data[p] = 1;
                        any = true;
                    });
    if (!any)
        return true;
    if (!Find(mesh, region))
        return false;
    if (!GrowMesh(mesh, pointCount + region.basePoints, polygonCount + region.walls))
        return false;
    // The counts from before the growth are passed on, because the region's tables cover only the
    // old points and polygons.
    Build(mesh, region, pointCount, polygonCount, offset);
    return true;
}
