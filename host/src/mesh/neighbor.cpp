#include "host/mesh/neighbor.h"

#include "mesh_blocks.h"
#include "polygon_corners.h"

#include <utility>

namespace
{

Bool Counts(const BaseSelect* selection, Int32 polygon)
{
    return !selection || selection->IsSelected(polygon);
}

// Calls visit(point) for each different point of p, in corner order.
template <typename Visit> void ForEachPoint(const CPolygon& p, Visit&& visit)
{
    visit(p.a);
    if (p.b != p.a)
        visit(p.b);
    if (p.c != p.a && p.c != p.b)
        visit(p.c);
    if (p.d != p.a && p.d != p.b && p.d != p.c)
        visit(p.d);
}

// The polygons around each point, each once, in rising order: the ones of point q are
// polys[start[q]] up to polys[start[q + 1]]. Only the polygons that count are listed.
struct PointPolys
{
    explicit PointPolys(Int32 pointCount)
        : start(static_cast<Int64>(pointCount) + 1), polys(0, BlockFill::none)
    {
    }
    Block<Int32> start;
    Block<Int32> polys;
};

Bool ListPointPolys(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount,
                    const BaseSelect* selection, PointPolys& lists)
{
    Int32* start = lists.start.data;
    for (Int32 i = 0; i < polygonCount; ++i)
        if (Counts(selection, i))
            ForEachPoint(polygons[i], [&](Int32 point) { ++start[point + 1]; });
    for (Int32 point = 0; point < pointCount; ++point)
        start[point + 1] += start[point];
    Block<Int32> polys(start[pointCount], BlockFill::none);
    if (!polys.ok)
        return false;
    // start[q] serves as the fill position of point q, which leaves it at start[q + 1]; the
    // offsets move back up afterwards.
    for (Int32 i = 0; i < polygonCount; ++i)
        if (Counts(selection, i))
            ForEachPoint(polygons[i], [&](Int32 point) { polys.data[start[point]++] = i; });
    for (Int32 point = pointCount; point > 0; --point)
        start[point] = start[point - 1];
    start[0] = 0;
    std::swap(lists.polys.data, polys.data);
    return true;
}

// Of the edges from one lower point, the one to point q: its first side, and whether that
// side is linked to a polygon across.
struct EdgeFrom
{
    Int32 lower; // the lower point the record is about, -1 for none yet
    Int32 polygon;
    Int32 side;
    Bool linked;
};

// Each edge's sides, lowest (4 x polygon + k) first, are the sides between its lower point
// and its higher one among the polygons around the lower point, which lists them in rising
// order. The first side counts the edge; the first later side on another polygon links to
// it. Answers the edge count.
Int32 LinkSides(Int32 pointCount, const CPolygon* polygons, const PointPolys& lists, PolyInfo* info,
                EdgeFrom* edges)
{
    Int32 edgeCount = 0;
    for (Int32 point = 0; point < pointCount; ++point)
        edges[point].lower = -1;
    for (Int32 lower = 0; lower < pointCount; ++lower)
        for (Int32 n = lists.start.data[lower]; n < lists.start.data[lower + 1]; ++n)
        {
            const Int32 i = lists.polys.data[n];
            const CPolygon& p = polygons[i];
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 start = Corner(p, k), end = Corner(p, (k + 1) % 4);
                if (start == end || (start < end ? start : end) != lower)
                    continue;
                EdgeFrom& edge = edges[start < end ? end : start];
                if (edge.lower != lower)
                {
                    edge = EdgeFrom{lower, i, k, false};
                    info[i].mark[k] = false;
                    ++edgeCount;
                    continue;
                }
                if (!edge.linked && edge.polygon != i)
                {
                    info[edge.polygon].face[edge.side] = i;
                    info[i].face[k] = edge.polygon;
                    edge.linked = true;
                }
            }
        }
    return edgeCount;
}

} // namespace

Neighbor::~Neighbor()
{
    Clear();
}

void Neighbor::Clear()
{
    DeleteMem(info_);
    DeleteMem(pointStart_);
    DeleteMem(pointPolys_);
    polygonCount_ = pointCount_ = edgeCount_ = 0;
}

Bool Neighbor::Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount,
                    const BaseSelect* selection)
{
    Clear();
    if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons))
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
        if (Counts(selection, i) && !CornersWithin(polygons[i], pointCount))
            return false;

    // Step 1: the polygons around each point.
    PointPolys lists(pointCount);
    if (!lists.start.ok || !ListPointPolys(pointCount, polygons, polygonCount, selection, lists))
        return false;

    // Step 2: the sides and the polygons across them; sides of polygons that do not count
    // stay marked, with no polygon across.
    Block<PolyInfo> info(polygonCount, BlockFill::none);
    Block<EdgeFrom> edges(pointCount, BlockFill::none);
    if (!info.ok || !edges.ok)
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
        info.data[i] = PolyInfo{{-1, -1, -1, -1}, {true, true, true, true}};
    const Int32 edgeCount = LinkSides(pointCount, polygons, lists, info.data, edges.data);

    std::swap(info_, info.data);
    std::swap(pointStart_, lists.start.data);
    std::swap(pointPolys_, lists.polys.data);
    polygonCount_ = polygonCount;
    pointCount_ = pointCount;
    edgeCount_ = edgeCount;
    return true;
}

PolyInfo* Neighbor::GetPolyInfo(Int32 polygon)
{
    return polygon >= 0 && polygon < polygonCount_ ? &info_[polygon] : nullptr;
}

void Neighbor::GetPointPolys(Int32 point, Int32** list, Int32* count)
{
    if (point < 0 || point >= pointCount_)
    {
        *list = nullptr;
        *count = 0;
        return;
    }
    *list = pointPolys_ + pointStart_[point];
    *count = pointStart_[point + 1] - pointStart_[point];
}
