#include "multipatch/side_adjacency.h"

#include "corvella/grid.h"
#include "multipatch/polygon_corner.h"

#include <limits>
#include <utility>

namespace
{

constexpr Int64 kMost = std::numeric_limits<Int32>::max();

// An edge, kept with its lower point: its higher point and its first side as 4 x polygon +
// side, or -1 once that side is paired. Eight bytes, so that the edges of a big mesh stay in
// the cache.
struct Edge
{
    Int32 higher;
    Int32 first;
};

// Per point the range edges[begin] up to edges[end] of the edges with it as lower point; end
// first counts the sides with it as lower point, which bounds them.
struct PointRange
{
    Int32 begin;
    Int32 end;
};

// The work arrays of a build, freed on every way out.
template <typename T> struct Work
{
    explicit Work(Int64 count, Bool clear)
        : data(count > 0 ? (clear ? NewMemClear<T>(count) : NewMem<T>(count)) : nullptr),
          ok(count <= 0 || data)
    {
    }
    ~Work() { DeleteMem(data); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    T* data;
    Bool ok;
};

Int32 Highest(const CPolygon& p)
{
    const Int32 ab = p.a > p.b ? p.a : p.b;
    const Int32 cd = p.c > p.d ? p.c : p.d;
    return ab > cd ? ab : cd;
}

// Calls visit(point) for each different point of p from listedFrom on, in corner order.
template <typename Visit>
void ForEachListedPoint(const CPolygon& p, Int32 listedFrom, Visit&& visit)
{
    if (Highest(p) < listedFrom)
        return;
    const auto listed = [&](Int32 point)
    {
        if (point >= listedFrom)
            visit(point);
    };
    listed(p.a);
    if (p.b != p.a)
        listed(p.b);
    if (p.c != p.a && p.c != p.b)
        listed(p.c);
    if (p.d != p.a && p.d != p.b && p.d != p.c)
        listed(p.d);
}

// Calls visit(k, lower, higher) for each side k of p that joins two different points.
template <typename Visit> void ForEachSide(const CPolygon& p, Visit&& visit)
{
    for (Int32 k = 0; k < 4; ++k)
    {
        const Int32 start = PolygonCorner(p, k), end = PolygonCorner(p, k + 1);
        if (start != end)
            visit(k, start < end ? start : end, start < end ? end : start);
    }
}

// Step 1: checks the corners and counts the sides per lower point and the polygons per listed
// point. False when a corner names no point.
Bool Count(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, Int32 listedFrom,
           PointRange* ranges, Int32* listCount)
{
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon p = polygons[i];
        if (!PolygonCornersWithin(p, pointCount))
            return false;
        ForEachSide(p, [&](Int32, Int32 lower, Int32) { ++ranges[lower].end; });
        ForEachListedPoint(p, listedFrom, [&](Int32 point) { ++listCount[point - listedFrom]; });
    }
    return true;
}

// Step 2: turns the counts into empty ranges and offsets; each answers its total. Neither
// passes Int32: a polygon has at most four sides and four points.
Int32 RangesFromCounts(Int32 pointCount, PointRange* ranges)
{
    Int32 total = 0;
    for (Int32 point = 0; point < pointCount; ++point)
    {
        const Int32 begin = total;
        total += ranges[point].end;
        ranges[point] = PointRange{begin, begin};
    }
    return total;
}

Int32 OffsetsFromCounts(Int32 count, Int32* offsets)
{
    Int32 total = 0;
    for (Int32 n = 0; n < count; ++n)
    {
        const Int32 here = offsets[n];
        offsets[n] = total;
        total += here;
    }
    offsets[count] = total;
    return total;
}

// Step 3, in rising polygon order: pairs each side with the first side of its edge, or makes
// it that first side, and lists the polygon with its listed points (listStart[n] serves as
// the fill position and ends at the next point's offset).
void PairSides(const CPolygon* polygons, Int32 polygonCount, Int32 listedFrom, PointRange* ranges,
               Edge* edges, Int32* listStart, Int32* pointPolys, Int32* across)
{
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        // Written entry by entry and never read back while the polygon is worked on.
        Int32* own = across + 4 * i;
        own[0] = own[1] = own[2] = own[3] = -1;
        const CPolygon p = polygons[i];
        ForEachSide(p,
                    [&](Int32 k, Int32 lower, Int32 higher)
                    {
                        // The side goes in as a new edge behind the point's edges, which stops
                        // the search; it stays there when no edge of the point matched. The
                        // counts leave room for it.
                        PointRange& range = ranges[lower];
                        Edge* const end = edges + range.end;
                        *end = Edge{higher, 4 * i + k};
                        Edge* edge = edges + range.begin;
                        while (edge->higher != higher)
                            ++edge;
                        if (edge == end)
                        {
                            ++range.end;
                            return;
                        }
                        const Int32 first = edge->first;
                        if (first < 0 || first / 4 == i)
                            return;
                        across[first] = i;
                        own[k] = first / 4;
                        edge->first = -1;
                    });
        ForEachListedPoint(p, listedFrom,
                           [&](Int32 point) { pointPolys[listStart[point - listedFrom]++] = i; });
    }
}

// Step 4: moves the offsets that step 3 left one point up back to their points.
void RestoreListStart(Int32 count, Int32* listStart)
{
    for (Int32 n = count; n > 0; --n)
        listStart[n] = listStart[n - 1];
    listStart[0] = 0;
}

} // namespace

SideAdjacency::~SideAdjacency()
{
    Clear();
}

void SideAdjacency::Clear()
{
    DeleteMem(across_);
    DeleteMem(listStart_);
    DeleteMem(pointPolys_);
    polygonCount_ = listedFrom_ = listedCount_ = 0;
}

Bool SideAdjacency::Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount,
                         Int32 listedFrom)
{
    Clear();
    // Sides are numbered 4 x polygon + side in Int32, which also bounds every count.
    if (pointCount < 0 || polygonCount < 0 || 4 * Int64{polygonCount} > kMost ||
        (polygonCount > 0 && !polygons))
        return false;
    assert(listedFrom >= 0 && listedFrom <= pointCount);
    const Int32 listedCount = pointCount - listedFrom;
    Work<PointRange> ranges(pointCount, true);
    Work<Int32> listStart(Int64{listedCount} + 1, true);
    if (!ranges.ok || !listStart.ok ||
        !Count(pointCount, polygons, polygonCount, listedFrom, ranges.data, listStart.data))
        return false;
    const Int32 sides = RangesFromCounts(pointCount, ranges.data);
    const Int32 listed = OffsetsFromCounts(listedCount, listStart.data);
    Work<Edge> edges(sides, false);
    Work<Int32> pointPolys(listed, false);
    Work<Int32> across(4 * Int64{polygonCount}, false);
    if (!edges.ok || !pointPolys.ok || !across.ok)
        return false;
    PairSides(polygons, polygonCount, listedFrom, ranges.data, edges.data, listStart.data,
              pointPolys.data, across.data);
    RestoreListStart(listedCount, listStart.data);

    std::swap(across_, across.data);
    std::swap(listStart_, listStart.data);
    std::swap(pointPolys_, pointPolys.data);
    polygonCount_ = polygonCount;
    listedFrom_ = listedFrom;
    listedCount_ = listedCount;
    return true;
}

void SideAdjacency::GetPointPolys(Int32 point, const Int32** list, Int32* count) const
{
    if (point < listedFrom_ || point - listedFrom_ >= listedCount_)
    {
        *list = nullptr;
        *count = 0;
        return;
    }
    const Int32 n = point - listedFrom_;
    *list = pointPolys_ + listStart_[n];
    *count = listStart_[n + 1] - listStart_[n];
}
