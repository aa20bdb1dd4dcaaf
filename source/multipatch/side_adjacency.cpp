#include "multipatch/side_adjacency.h"

#include "corvella/host_blocks.h"

#include <limits>

namespace
{

constexpr Int64 kMost = std::numeric_limits<Int32>::max();

// An edge, kept with its lower point: its higher point (0 for none: a higher point is never
// 0) and its first side as 4 x polygon + side, or -1 once that side is paired.
struct Edge
{
    Int32 higher;
    Int32 first;
};

// A higher point no edge has: the mark of a point whose second slot heads a chain.
constexpr Int32 kChained = -1;

// The edges of a point: the first two in place, so that on a quad mesh every side finds its
// edge with one read of 16 bytes. A point with more has its second edge moved to a chain in an
// array of its own (slot 0 unused, next 0 for none) and its second slot holding kChained and
// the chain's first entry.
struct PointEdges
{
    Edge edges[2];
};

struct FurtherEdge
{
    Edge edge;
    Int32 next;
};

// The highest corner of p, compared unsigned so that a negative corner is higher than any
// point.
UInt32 HighestCorner(const CPolygon& p)
{
    const auto higher = [](Int32 x, Int32 y)
    { return static_cast<UInt32>(x) > static_cast<UInt32>(y) ? x : y; };
    return static_cast<UInt32>(higher(higher(p.a, p.b), higher(p.c, p.d)));
}

// Calls visit(point) for each different point of p from listedFrom on, in corner order.
template <typename Visit>
void ForEachListedPoint(const CPolygon& p, Int32 listedFrom, Visit&& visit)
{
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

// Pairs the sides of the polygons in rising order; each side finds the edge of its two points
// or becomes that edge's first side.
class SidePairing
{
  public:
    SidePairing(PointEdges* points, FurtherEdge* further, Int32* across)
        : points_(points), further_(further), furtherEnd_(further), across_(across)
    {
    }

    // Side k of polygon i, from start to end; own is the polygon's entries in across. Inlined
    // in the loop over the four sides, so that each side's branches are told apart.
    [[gnu::always_inline]] void Pair(Int32 i, Int32 k, Int32 start, Int32 end, Int32* own)
    {
        if (start == end)
            return;
        const Int32 lower = start < end ? start : end, higher = start < end ? end : start;
        Edge* const edge = Find(points_[lower], higher, 4 * i + k);
        if (!edge)
            return;
        // A first side already paired (-1), or one of this polygon's own (from 4 x i on),
        // leaves this side open: one unsigned comparison tells both.
        const Int32 first = edge->first;
        if (static_cast<UInt32>(first) >= static_cast<UInt32>(4 * i))
            return;
        across_[first] = i;
        own[k] = first >> 2;
        edge->first = -1;
    }

  private:
    // The edge of point to higher, or null after making side the first side of a new one.
    [[gnu::always_inline]] Edge* Find(PointEdges& point, Int32 higher, Int32 side)
    {
        Edge* const edges = point.edges;
        if (edges[0].higher == higher)
            return &edges[0];
        if (edges[0].higher == 0)
        {
            edges[0] = Edge{higher, side};
            return nullptr;
        }
        if (edges[1].higher == higher)
            return &edges[1];
        if (edges[1].higher == 0)
        {
            edges[1] = Edge{higher, side};
            return nullptr;
        }
        return FindFurther(edges[1], higher, side);
    }

    // Find past the two slots: second is the point's second slot.
    [[gnu::noinline]] Edge* FindFurther(Edge& second, Int32 higher, Int32 side)
    {
        if (second.higher != kChained)
        {
            *++furtherEnd_ = FurtherEdge{second, 0};
            second = Edge{kChained, static_cast<Int32>(furtherEnd_ - further_)};
        }
        for (Int32 n = second.first; n != 0; n = further_[n].next)
            if (further_[n].edge.higher == higher)
                return &further_[n].edge;
        *++furtherEnd_ = FurtherEdge{{higher, side}, second.first};
        second.first = static_cast<Int32>(furtherEnd_ - further_);
        return nullptr;
    }

    PointEdges* points_;
    FurtherEdge* further_;
    FurtherEdge* furtherEnd_; // the last one in use; a pointer, which Int32 writes cannot alias
    Int32* across_;
};

// Step 1, in rising polygon order: checks the corners, pairs the sides and notes the polygons
// with a point from listedFrom on in touching (*touched of them), as the polygons are read
// only once. False when a corner names no point.
Bool PairSides(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, Int32 listedFrom,
               SidePairing& pairing, Int32* across, Int32* touching, Int32* touched)
{
    Int32 noted = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon p = polygons[i];
        const UInt32 highest = HighestCorner(p);
        if (highest >= static_cast<UInt32>(pointCount))
            return false;
        if (static_cast<Int32>(highest) >= listedFrom)
            touching[noted++] = i;
        // Written entry by entry and never read back while the polygon is worked on.
        Int32* own = across + 4 * i;
        own[0] = own[1] = own[2] = own[3] = -1;
        pairing.Pair(i, 0, p.a, p.b, own);
        pairing.Pair(i, 1, p.b, p.c, own);
        pairing.Pair(i, 2, p.c, p.d, own);
        pairing.Pair(i, 3, p.d, p.a, own);
    }
    *touched = noted;
    return true;
}

// Step 2: counts the polygons per listed point.
void CountListed(const CPolygon* polygons, const Int32* touching, Int32 touchingCount,
                 Int32 listedFrom, Int32* listCount)
{
    for (Int32 t = 0; t < touchingCount; ++t)
        ForEachListedPoint(polygons[touching[t]], listedFrom,
                           [&](Int32 point) { ++listCount[point - listedFrom]; });
}

// Step 3: turns the counts into offsets; answers the total, which does not pass Int32: a
// polygon has at most four points.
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

// Step 4: lists the noted polygons with their listed points (listStart[n] serves as the fill
// position and ends at the next point's offset).
void ListPolygons(const CPolygon* polygons, const Int32* touching, Int32 touchingCount,
                  Int32 listedFrom, Int32* listStart, Int32* pointPolys)
{
    for (Int32 t = 0; t < touchingCount; ++t)
    {
        const Int32 i = touching[t];
        ForEachListedPoint(polygons[i], listedFrom,
                           [&](Int32 point) { pointPolys[listStart[point - listedFrom]++] = i; });
    }
}

// Step 5: moves the offsets that step 4 left one point up back to their points.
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
    // Every side may start an edge of its own.
    const HostBlock<PointEdges> points = AllocHostBlock<PointEdges>(pointCount);
    const HostBlock<FurtherEdge> further(NewMem<FurtherEdge>(4 * Int64{polygonCount} + 1));
    HostBlock<Int32> across(NewMem<Int32>(4 * Int64{polygonCount}));
    HostBlock<Int32> listStart = AllocHostBlock<Int32>(Int64{listedCount} + 1);
    const HostBlock<Int32> touching(NewMem<Int32>(listedCount > 0 ? polygonCount : 0));
    if (!points || !further || !across || !listStart || !touching)
        return false;
    SidePairing pairing(points.get(), further.get(), across.get());
    Int32 touchingCount = 0;
    if (!PairSides(pointCount, polygons, polygonCount, listedFrom, pairing, across.get(),
                   touching.get(), &touchingCount))
        return false;
    CountListed(polygons, touching.get(), touchingCount, listedFrom, listStart.get());
    const Int32 listed = OffsetsFromCounts(listedCount, listStart.get());
    HostBlock<Int32> pointPolys(NewMem<Int32>(listed));
    if (!pointPolys)
        return false;
    ListPolygons(polygons, touching.get(), touchingCount, listedFrom, listStart.get(),
                 pointPolys.get());
    RestoreListStart(listedCount, listStart.get());

    across_ = across.release();
    listStart_ = listStart.release();
    pointPolys_ = pointPolys.release();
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
