#include "multipatch/open_sides.h"

#include "multipatch/polygon_corner.h"

#include <limits>
#include <utility>

namespace
{

Bool CornersWithin(const CPolygon& p, Int32 pointCount)
{
    for (Int32 k = 0; k < 4; ++k)
    {
        const Int32 corner = PolygonCorner(p, k);
        if (corner < 0 || corner >= pointCount)
            return false;
    }
    return true;
}

// A side listed at its lower point: its other point and 4 x polygon + k.
struct Side
{
    Int32 upper;
    Int32 side;
};

// The two points of side k of p, lower first.
std::pair<Int32, Int32> SidePoints(const CPolygon& p, Int32 k)
{
    const Int32 from = PolygonCorner(p, k), to = PolygonCorner(p, k + 1);
    return from < to ? std::pair{from, to} : std::pair{to, from};
}

} // namespace

Bool OpenSides::Find(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount)
{
    open_.reset();
    count_ = 0;
    if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons))
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
        if (!CornersWithin(polygons[i], pointCount))
            return false;
    if (4 * static_cast<Int64>(polygonCount) > std::numeric_limits<Int32>::max())
        return false;

    // The sides at each lower point, in rising order: sides[first[q]] to sides[first[q + 1]].
    HostBlock<Int32> first = AllocHostBlock<Int32>(static_cast<Int64>(pointCount) + 1);
    HostBlock<UChar> open = AllocHostBlock<UChar>(polygonCount > 0 ? polygonCount : 1);
    if (!first || !open)
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
        for (Int32 k = 0; k < 4; ++k)
        {
            const auto [low, high] = SidePoints(polygons[i], k);
            if (low != high)
                ++first[low + 1];
        }
    for (Int32 q = 0; q < pointCount; ++q)
        first[q + 1] += first[q];
    // Written whole before it is read.
    HostBlock<Side> sides(NewMem<Side>(first[pointCount] > 0 ? first[pointCount] : 1));
    if (!sides)
        return false;
    // first[q] serves as the fill position of point q, which leaves it at the next point's
    // start; the starts move back up afterwards.
    for (Int32 i = 0; i < polygonCount; ++i)
        for (Int32 k = 0; k < 4; ++k)
        {
            const auto [low, high] = SidePoints(polygons[i], k);
            if (low != high)
                sides[first[low]++] = Side{high, 4 * i + k};
        }
    for (Int32 q = pointCount; q > 0; --q)
        first[q] = first[q - 1];
    first[0] = 0;

    // Each edge's sides lie among those of its lower point, lowest first.
    for (Int32 q = 0; q < pointCount; ++q)
        for (Int32 a = first[q]; a < first[q + 1]; ++a)
        {
            const Side& side = sides[a];
            Bool alone = true;
            for (Int32 b = first[q]; alone && b < a; ++b)
                alone = sides[b].upper != side.upper;
            for (Int32 b = a + 1; alone && b < first[q + 1]; ++b)
                alone = sides[b].upper != side.upper || sides[b].side / 4 == side.side / 4;
            if (alone)
            {
                open[side.side / 4] |= static_cast<UChar>(1 << side.side % 4);
                ++count_;
            }
        }
    open_ = std::move(open);
    return true;
}
