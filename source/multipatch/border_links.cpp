#include "border_links.h"

#include "corvella/host_blocks.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr Float kFullTurn = 6.28318530717958647692;

Bool PointsInRange(const BorderEdge* records, Int32 n, Int32 pointCount)
{
    for (Int32 r = 0; r < n; ++r)
    {
        const BorderEdge& record = records[r];
        if (record.start < 0 || record.start >= pointCount || record.end < 0 ||
            record.end >= pointCount)
            return false;
    }
    return true;
}

// A counting sort by point: first[] gets the list starts, list[] the records in record order.
void FillLists(const BorderEdge* records, Int32 n, Int32 pointCount, Int32 BorderEdge::*point,
               Int32* first, Int32* list)
{
    for (Int32 p = 0; p <= pointCount; ++p)
        first[p] = 0;
    for (Int32 r = 0; r < n; ++r)
        ++first[records[r].*point + 1];
    for (Int32 p = 0; p < pointCount; ++p)
        first[p + 1] += first[p];
    // first[p] serves as the fill cursor of point p, then is shifted back to its start.
    for (Int32 r = 0; r < n; ++r)
        list[first[records[r].*point]++] = r;
    for (Int32 p = pointCount; p > 0; --p)
        first[p] = first[p - 1];
    first[0] = 0;
}

Int32 ListSize(const Int32* first, Int32 point)
{
    return first[point + 1] - first[point];
}

// A point where openings touch: two or more records start or end there.
Bool IsTouchingPoint(const BorderLinks& links, Int32 point)
{
    return ListSize(links.startFirst, point) >= 2 || ListSize(links.endFirst, point) >= 2;
}

// The corners before and after point v in polygon q; false unless v is exactly one corner of
// it.
Bool CornersAround(const CPolygon& q, Int32 v, Int32& before, Int32& after)
{
    const Int32 corners[4] = {q.a, q.b, q.c, q.d};
    const Int32 k = q.c == q.d ? 3 : 4;
    if (std::count(corners, corners + k, v) != 1)
        return false;
    const Int32 i = static_cast<Int32>(std::find(corners, corners + k, v) - corners);
    before = corners[(i + k - 1) % k];
    after = corners[(i + 1) % k];
    return true;
}

// The polygons round each touching point (first[p] to first[p + 1] - 1 in polygons), each
// listed once, and for each the record arriving at the point whose fan holds it.
struct TouchingFans
{
    HostBlock<Int32> first;
    HostBlock<Int32> polygons;
    HostBlock<Int32> arriving;
};

template <typename Visit>
void ForEachTouchingCorner(const BorderLinks& links, const CPolygon* polygons, Int32 polygonCount,
                           Visit&& visit)
{
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Int32 corners[4] = {polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 p = corners[k];
            if (p >= 0 && p < links.pointCount &&
                std::find(corners, corners + k, p) == corners + k && IsTouchingPoint(links, p))
                visit(p, i);
        }
    }
}

Bool BuildTouchingFans(TouchingFans& fans, const BorderLinks& links, const CPolygon* polygons,
                       Int32 polygonCount)
{
    fans.first = AllocHostBlock<Int32>(static_cast<Int64>(links.pointCount) + 1);
    if (!fans.first)
        return false;
    Int32* first = fans.first.get();
    ForEachTouchingCorner(links, polygons, polygonCount, [&](Int32 p, Int32) { ++first[p + 1]; });
    for (Int32 p = 0; p < links.pointCount; ++p)
        first[p + 1] += first[p];
    fans.polygons = AllocHostBlock<Int32>(first[links.pointCount]);
    if (!fans.polygons)
        return false;
    fans.arriving = AllocHostBlock<Int32>(first[links.pointCount]);
    if (!fans.arriving)
        return false;
    std::fill(fans.arriving.get(), fans.arriving.get() + first[links.pointCount], -1);
    Int32* list = fans.polygons.get();
    ForEachTouchingCorner(links, polygons, polygonCount,
                          [&](Int32 p, Int32 i) { list[first[p]++] = i; });
    for (Int32 p = links.pointCount; p > 0; --p)
        first[p] = first[p - 1];
    first[0] = 0;
    return true;
}

// Follows the fan of record r's polygon round r's end (forward) or r's start across the
// polygons' sides there, each side crossed to the one other polygon with that edge running the
// other way, until a polygon's side at the point is open: answers that side's record, -1 when
// the fan cannot be followed. Calls visit with the place in the point's fan list of each
// polygon it passes, r's own first.
template <typename Visit>
Int32 FollowFan(const BorderLinks& links, const BorderEdge* records, const TouchingFans& fans,
                const CPolygon* polygons, Int32 polygonCount, Int32 r, Bool forward, Visit&& visit)
{
    const Int32 v = forward ? records[r].end : records[r].start;
    const Int32* first = forward ? links.startFirst : links.endFirst;
    const Int32* list = forward ? links.startRecords : links.endRecords;
    const Int32* fan = fans.polygons.get() + fans.first[v];
    const Int32 fanSize = ListSize(fans.first.get(), v);
    Int32 polygon = records[r].polygon;
    Int32 at = static_cast<Int32>(std::find(fan, fan + fanSize, polygon) - fan);
    for (Int32 step = 0; step <= fanSize; ++step)
    {
        Int32 before, after;
        if (at == fanSize || polygon < 0 || polygon >= polygonCount ||
            !CornersAround(polygons[polygon], v, before, after))
            return -1;
        visit(fans.first[v] + at);
        const Int32 far = forward ? after : before;
        for (Int32 i = first[v]; i < first[v + 1]; ++i)
        {
            const BorderEdge& e = records[list[i]];
            if (e.polygon == polygon && (forward ? e.end : e.start) == far)
                return list[i];
        }
        Int32 across = -1;
        for (Int32 i = 0; i < fanSize; ++i)
        {
            Int32 qBefore, qAfter;
            if (fan[i] == polygon)
                continue;
            if (!CornersAround(polygons[fan[i]], v, qBefore, qAfter))
                return -1;
            if (qBefore != far && qAfter != far)
                continue;
            if (across >= 0 || (forward ? qBefore : qAfter) != far)
                return -1;
            across = fan[i];
            at = i;
        }
        if (across < 0)
            return -1;
        polygon = across;
    }
    return -1;
}

// The sum of the normals of the polygons round touching point v, each taken at its corner v.
Vector FanNormal(const TouchingFans& fans, const CPolygon* polygons, const Vector* points, Int32 v)
{
    Vector sum;
    for (Int32 i = fans.first[v]; i < fans.first[v + 1]; ++i)
    {
        Int32 before, after;
        if (CornersAround(polygons[fans.polygons[i]], v, before, after))
            sum += Cross(points[after] - points[v], points[before] - points[v]);
    }
    return sum;
}

// turnStart[r] and turnEnd for record r arriving where three or more records start: the record
// leaving the point at the smallest turn from r's direction back along itself, round normal.
void FillTurn(BorderLinks& links, const BorderEdge* records, const Vector* points,
              const Vector& normal, Int32 r)
{
    const Int32 v = records[r].end;
    const Vector back = points[records[r].start] - points[v];
    Float best = 0.0;
    for (Int32 i = links.startFirst[v]; i < links.startFirst[v + 1]; ++i)
    {
        const Int32 s = links.startRecords[i];
        const Vector out = points[records[s].end] - points[v];
        Float turn = std::atan2(Dot(Cross(back, out), normal), Dot(back, out));
        if (turn <= 0.0)
            turn += kFullTurn;
        if (std::isfinite(turn) && (links.turnStart[r] < 0 || turn < best))
        {
            links.turnStart[r] = s;
            best = turn;
        }
    }
    if (links.turnStart[r] >= 0)
        links.turnEnd[links.turnStart[r]] = r;
}

// ownFanStart and ownFanEnd at the touching points, with points the turns; true without a
// change when there are none.
Bool FillOwnFans(BorderLinks& links, const BorderEdge* records, Int32 n, const CPolygon* polygons,
                 Int32 polygonCount, const Vector* points)
{
    Bool touching = false;
    for (Int32 p = 0; p < links.pointCount && !touching; ++p)
        touching = IsTouchingPoint(links, p);
    if (!touching)
        return true;
    TouchingFans fans;
    if (!BuildTouchingFans(fans, links, polygons, polygonCount))
        return false;
    Int32* arriving = fans.arriving.get();
    for (Int32 r = 0; r < n; ++r)
    {
        if (ListSize(links.startFirst, records[r].end) >= 2)
            links.ownFanStart[r] = FollowFan(links, records, fans, polygons, polygonCount, r, true,
                                             [&](Int32 i) { arriving[i] = r; });
        if (ListSize(links.endFirst, records[r].start) >= 2)
            links.ownFanEnd[r] =
                FollowFan(links, records, fans, polygons, polygonCount, r, false, [](Int32) {});
    }
    for (Int32 r = 0; r < n && points; ++r)
        if (ListSize(links.startFirst, records[r].end) >= 3)
            FillTurn(links, records, points, FanNormal(fans, polygons, points, records[r].end), r);
    links.fanFirst = fans.first.release();
    links.fanPolygons = fans.polygons.release();
    links.fanArriving = fans.arriving.release();
    return true;
}

// The first valid record of point's list other than skip.
Int32 FirstValid(const BorderEdge* records, const Int32* first, const Int32* list, Int32 point,
                 Int32 skip)
{
    for (Int32 i = first[point]; i < first[point + 1]; ++i)
        if (list[i] != skip && records[list[i]].valid)
            return list[i];
    return -1;
}

} // namespace

Bool InitBorderLinks(BorderLinks& links, const BorderEdge* records, Int32 n, Int32 pointCount,
                     const CPolygon* polygons, Int32 polygonCount, const Vector* points)
{
    links = BorderLinks();
    if (n < 0 || pointCount < 0 || (n > 0 && !records) || !PointsInRange(records, n, pointCount))
        return false;
    const Int64 listSize = static_cast<Int64>(pointCount) + 1;
    Int32* block = NewMem<Int32>(2 * listSize + 6 * static_cast<Int64>(n));
    if (!block)
        return false;
    links.pointCount = pointCount;
    links.startFirst = block;
    links.startRecords = links.startFirst + listSize;
    links.endFirst = links.startRecords + n;
    links.endRecords = links.endFirst + listSize;
    links.ownFanStart = links.endRecords + n;
    links.ownFanEnd = links.ownFanStart + n;
    links.turnStart = links.ownFanEnd + n;
    links.turnEnd = links.turnStart + n;
    FillLists(records, n, pointCount, &BorderEdge::start, links.startFirst, links.startRecords);
    FillLists(records, n, pointCount, &BorderEdge::end, links.endFirst, links.endRecords);
    std::fill(links.ownFanStart, links.ownFanStart + 4 * static_cast<Int64>(n), -1);
    if (polygons && !FillOwnFans(links, records, n, polygons, polygonCount, points))
    {
        FreeBorderLinks(links);
        return false;
    }
    return true;
}

void FreeBorderLinks(BorderLinks& links)
{
    DeleteMem(links.startFirst);
    DeleteMem(links.fanFirst);
    DeleteMem(links.fanPolygons);
    DeleteMem(links.fanArriving);
    links = BorderLinks();
}

Int32 FindSuccessor(const BorderLinks& links, const BorderEdge* records, Int32 r)
{
    assert(links.startFirst && records[r].end >= 0 && records[r].end < links.pointCount);
    const Int32 turn = links.turnStart[r];
    if (turn >= 0)
        return records[turn].valid ? turn : -1;
    return FirstValid(records, links.startFirst, links.startRecords, records[r].end,
                      links.ownFanStart[r]);
}

Int32 FindPredecessor(const BorderLinks& links, const BorderEdge* records, Int32 r)
{
    assert(links.endFirst && records[r].start >= 0 && records[r].start < links.pointCount);
    const Int32 turn = links.turnEnd[r];
    if (turn >= 0)
        return records[turn].valid ? turn : -1;
    return FirstValid(records, links.endFirst, links.endRecords, records[r].start,
                      links.ownFanEnd[r]);
}
