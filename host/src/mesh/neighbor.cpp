#include "host/mesh/neighbor.h"

#include "mesh_blocks.h"
#include "polygon_corners.h"

#include <limits>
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

// Calls visit(k, lower, higher) for each side k of p that joins two different points.
template <typename Visit> void ForEachSide(const CPolygon& p, Visit&& visit)
{
    const auto side = [&](Int32 k, Int32 start, Int32 end)
    {
        if (start != end)
            visit(k, start < end ? start : end, start < end ? end : start);
    };
    side(0, p.a, p.b);
    side(1, p.b, p.c);
    side(2, p.c, p.d);
    side(3, p.d, p.a);
}

// An edge, kept with its lower point: its higher point, the polygon of its first side
// (~polygon once that side is linked to a polygon across) and that side's slot there, so that
// linking needs no look at the first polygon's corners.
struct Edge
{
    Int32 higher;
    Int32 polygon;
    Int32 k;
};

// Per point, first its counts: the polygons around it (begin) and the points it has at two
// corners that are not next to each other (end). Then the range edges[begin] up to
// edges[end] of the edges with it as lower point.
struct PointRecord
{
    Int32 begin;
    Int32 end;
};

// Step 1: checks the corners of the polygons that count and counts per point. False when a
// corner names no point.
Bool CountPerPoint(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount,
                   const BaseSelect* selection, PointRecord* records)
{
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        if (!Counts(selection, i))
            continue;
        const CPolygon p = polygons[i];
        if (!CornersWithin(p, pointCount))
            return false;
        ForEachPoint(p, [&](Int32 point) { ++records[point].begin; });
        if (p.a == p.c)
            ++records[p.a].end;
        if (p.b == p.d)
            ++records[p.b].end;
    }
    return true;
}

// Step 2: turns the counts into the offsets pointStart (pointCount + 1 of them) and the edge
// ranges, empty at their start. A polygon has two sides at a point it uses once (or at
// adjacent corners), four at one it has at opposite corners: the room for a point's edges.
// Answers the number of polygons around points and the room for edges; -1 for both when
// either passes the Int32 range.
std::pair<Int64, Int64> CountsToOffsets(Int32 pointCount, PointRecord* records, Int32* pointStart)
{
    constexpr Int64 kMost = std::numeric_limits<Int32>::max();
    Int64 polys = 0, room = 0;
    pointStart[0] = 0;
    for (Int32 point = 0; point < pointCount; ++point)
    {
        const Int32 begin = static_cast<Int32>(room);
        polys += records[point].begin;
        room += 2 * (Int64{records[point].begin} + records[point].end);
        if (polys > kMost || room > kMost)
            return {-1, -1};
        pointStart[point + 1] = static_cast<Int32>(polys);
        records[point] = PointRecord{begin, begin};
    }
    return {polys, room};
}

// Step 3, in rising polygon order: lists each counting polygon with its points (pointStart[q]
// serves as the fill position of point q and ends at the next point's offset), and finds each
// side's edge among those of its lower point. An edge's sides come in rising order (4 x
// polygon + k): the first one counts the edge, the first later one on another polygon links
// to it. Sides of polygons that do not count stay marked, with no polygon across. Answers the
// edge count.
Int32 LinkSides(const CPolygon* polygons, Int32 polygonCount, const BaseSelect* selection,
                Int32* pointStart, Int32* pointPolys, PointRecord* records, Edge* edges,
                PolyInfo* info)
{
    Int32 edgeCount = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        // The polygon and its record are worked on as copies: written through pointers, the
        // point lists and edges could otherwise alias them, and each read would go to memory.
        PolyInfo own{{-1, -1, -1, -1}, {true, true, true, true}};
        if (!Counts(selection, i))
        {
            info[i] = own;
            continue;
        }
        const CPolygon p = polygons[i];
        ForEachPoint(p, [&](Int32 point) { pointPolys[pointStart[point]++] = i; });
        ForEachSide(p,
                    [&](Int32 k, Int32 lower, Int32 higher)
                    {
                        // The side goes in as a new edge behind the point's edges, which stops
                        // the search; it stays there when no edge of the point matched.
                        PointRecord& range = records[lower];
                        Edge* const end = edges + range.end;
                        *end = Edge{higher, i, k};
                        Edge* edge = edges + range.begin;
                        while (edge->higher != higher)
                            ++edge;
                        if (edge == end)
                        {
                            ++range.end;
                            own.mark[k] = false;
                            ++edgeCount;
                            return;
                        }
                        const Int32 first = edge->polygon;
                        if (first < 0 || first == i)
                            return;
                        info[first].face[edge->k] = i;
                        own.face[k] = first;
                        edge->polygon = ~first;
                    });
        info[i] = own;
    }
    return edgeCount;
}

// Step 4: moves the offsets that step 3 left one point up back to their points.
void RestorePointStart(Int32 pointCount, Int32* pointStart)
{
    for (Int32 point = pointCount; point > 0; --point)
        pointStart[point] = pointStart[point - 1];
    pointStart[0] = 0;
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

    Block<PointRecord> records(pointCount);
    if (!records.ok || !CountPerPoint(pointCount, polygons, polygonCount, selection, records.data))
        return false;
    Block<Int32> pointStart(static_cast<Int64>(pointCount) + 1, BlockFill::none);
    if (!pointStart.ok)
        return false;
    const auto [polyCount, edgeRoom] = CountsToOffsets(pointCount, records.data, pointStart.data);
    if (polyCount < 0)
        return false;

    Block<Int32> pointPolys(polyCount, BlockFill::none);
    Block<Edge> edges(edgeRoom, BlockFill::none);
    Block<PolyInfo> info(polygonCount, BlockFill::none);
    if (!pointPolys.ok || !edges.ok || !info.ok)
        return false;
    const Int32 edgeCount = LinkSides(polygons, polygonCount, selection, pointStart.data,
                                      pointPolys.data, records.data, edges.data, info.data);
    RestorePointStart(pointCount, pointStart.data);

    std::swap(info_, info.data);
    std::swap(pointStart_, pointStart.data);
    std::swap(pointPolys_, pointPolys.data);
    polygonCount_ = polygonCount;
    pointCount_ = pointCount;
    edgeCount_ = edgeCount;
    return true;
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
