#include "multipatch/mesh_cleanup.h"

#include "main/geometry_helpers.h"
#include "multipatch/polygon_corner.h"

#include <cassert>

namespace
{

// The polygon whose UVWs polygon i takes, and the side of i it lies across; -1 for none.
Int32 ChooseSource(const PolyInfo& info, Int32 i, Int32 firstNew, Bool preferOld, Int32& side)
{
    if (!preferOld)
    {
        side = 0;
        return info.face[0];
    }
    for (Int32 k = 0; k < 4; ++k)
        if (info.face[k] >= 0 && info.face[k] < firstNew)
        {
            side = k;
            return info.face[k];
        }
    Int32 source = -1;
    for (Int32 k = 0; k < 4; ++k)
        if (info.face[k] >= 0 && info.face[k] < i && (source < 0 || info.face[k] < source))
        {
            source = info.face[k];
            side = k;
        }
    return source;
}

// Polygon i's UVWs from the source's across side k: the source's UVW at corner k of i
// (first) and at the corner before it in the source's order, which on a shared side is
// corner k + 1 of i (second).
UVWStruct UvwsAcross(const CPolygon& polygon, Int32 k, const CPolygon& source, const UVWStruct& uv)
{
    const Int32 p = PolygonCorner(polygon, k);
    Vector first = uv.d;
    Vector second = uv.c;
    if (p == source.a)
    {
        first = uv.a;
        second = uv.d;
    }
    else if (p == source.b)
    {
        first = uv.b;
        second = uv.a;
    }
    else if (p == source.c)
    {
        first = uv.c;
        second = uv.b;
    }
    switch (k)
    {
    case 0:
        return {first, second, second, first};
    case 1:
        return {first, first, second, second};
    case 2:
        return {second, first, first, second};
    default:
        return {second, second, first, first};
    }
}

} // namespace

Bool OptimizeMesh(BaseDocument* doc, PolygonObject* op, Float tolerance, Bool points, Bool polygons)
{
    BaseContainer settings;
    settings.SetBool(MDATA_OPTIMIZE_POINTS, points);
    settings.SetBool(MDATA_OPTIMIZE_UNUSEDPOINTS, true);
    settings.SetBool(MDATA_OPTIMIZE_POLYGONS, polygons);
    settings.SetFloat(MDATA_OPTIMIZE_TOLERANCE, tolerance);
    return RunModelingCommand(MCOMMAND_OPTIMIZE, doc, op, &settings);
}

Bool CopyUVWsToNewPolygons(PolygonObject* op, Int32 firstNew, Bool preferOld)
{
    assert(op && firstNew >= 0);
    auto* tag = static_cast<VariableTag*>(op->GetTag(Tuvw));
    if (!tag)
        return false;
    const Int32 count = op->GetPolygonCount();
    assert(tag->GetDataCount() >= count);
    const CPolygon* polygons = op->GetPolygonR();
    Neighbor neighbours;
    if (!neighbours.Init(op->GetPointCount(), polygons, count, nullptr))
        return false;
    UVWHandle uvws = tag->GetDataAddressW();
    for (Int32 i = firstNew; i < count; ++i)
    {
        Int32 side = 0;
        const Int32 source = ChooseSource(*neighbours.GetPolyInfo(i), i, firstNew, preferOld, side);
        if (source < 0)
            continue;
        UVWStruct uv;
        UVWTag::Get(uvws, source, uv);
        UVWTag::Set(uvws, i, UvwsAcross(polygons[i], side, polygons[source], uv));
    }
    return true;
}
