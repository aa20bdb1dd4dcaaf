#include "multipatch/seam_edges.h"

#include "corvella/host_blocks.h"
#include "main/geometry_helpers.h"
#include "multipatch/mesh_adjacency.h"
#include "multipatch/polygon_corner.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace
{

constexpr Float kMinimumMatchDistance = 0.01;
constexpr Float kSeamEndReach = 1.2; // times the bevel offset
constexpr Int32 kMaxElement = 2147483647;

// One seam of the point list: its c points from entries[first] on, and its enabled range st to
// en - 1, both clamped to [0, c].
struct SeamGroup
{
    Int32 first = 0;
    Int32 count = 0;
    Int32 start = 0;
    Int32 end = 0;
    Bool enabled = false;
};

// A header value truncated toward zero and kept within [low, high] (NaN: low).
Int32 HeaderIndex(Float value, Int32 low, Int32 high)
{
    if (!(value >= low))
        return low;
    return value >= high ? high : static_cast<Int32>(value);
}

// Calls visit(group) for each seam of the first used entries, in order; a header whose count
// runs past the used entries ends the list there.
template <typename Visit>
void EachSeamGroup(const Vector* seamPoints, Int32 usedLength, Visit&& visit)
{
    for (Int32 at = 0; at < usedLength;)
    {
        const Vector& header = seamPoints[at];
        SeamGroup group;
        group.first = at + 1;
        group.count = HeaderIndex(header.x, 0, usedLength - group.first);
        group.start = HeaderIndex(header.y, 0, group.count);
        group.end = HeaderIndex(header.z, 0, group.count);
        group.enabled = header.z >= 1.0;
        visit(group);
        at = group.first + group.count;
    }
}

// Whether one of the polygon's four edges is selected; side 2 is passed over when
// skipSideTwo.
Bool HasSelectedSide(const BaseSelect& edges, Int32 polygon, Bool skipSideTwo)
{
    for (Int32 k = 0; k < 4; ++k)
        if (!(k == 2 && skipSideTwo) && edges.IsSelected(4 * polygon + k))
            return true;
    return false;
}

// How many selected edges start at each point (the edges' polygons below polygonCount), in
// host memory; null when memory is short.
Int32* CountStartCorners(const BaseSelect& edges, const CPolygon* polygons, Int32 pointCount,
                         Int32 polygonCount)
{
    Int32* starts = NewMemClear<Int32>(pointCount > 0 ? pointCount : 1);
    if (!starts)
        return nullptr;
    Int32 a = 0, b = 0;
    for (Int32 range = 0; edges.GetRange(range, kMaxElement, &a, &b); ++range)
        for (Int64 e = a < 0 ? 0 : a; e <= b; ++e)
        {
            if (e / 4 >= polygonCount)
                break;
            const Int32 corner = PolygonCorner(polygons[e / 4], static_cast<Int32>(e % 4));
            if (corner >= 0 && corner < pointCount)
                ++starts[corner];
        }
    return starts;
}

// Whether some enabled seam has an inner end of its range within reach of g: the range's first
// point when the range starts after the seam's first point, its last when it ends before the
// seam's last.
Bool NearSeamEnd(const Vector* seamPoints, Int32 usedLength, const Vector& g, Float reach)
{
    Bool near = false;
    EachSeamGroup(seamPoints, usedLength,
                  [&](const SeamGroup& group)
                  {
                      if (near || !group.enabled)
                          return;
                      const auto within = [&](Int32 i)
                      { return (g - seamPoints[group.first + i]).GetLength() <= reach; };
                      near =
                          (group.start > 0 && group.start < group.count && within(group.start)) ||
                          (group.end > 0 && group.end < group.count && within(group.end - 1));
                  });
    return near;
}

// The point a polygon with the marked corners collapses to, when they form one of its sides:
// a triangle's third corner, a quad's midpoint of the far side.
Bool CollapseTarget(const CPolygon& p, Int32 marks, const Vector* points, Vector* target)
{
    if (p.IsTriangle())
    {
        const Int32 corner = marks == 3 ? p.c : marks == 5 ? p.b : marks == 6 ? p.a : -1;
        if (corner < 0)
            return false;
        *target = points[corner];
        return true;
    }
    const auto mid = [&](Int32 i, Int32 j) { return (points[i] + points[j]) * 0.5; };
    switch (marks)
    {
    case 1 | 2:
        *target = mid(p.c, p.d);
        return true;
    case 2 | 4:
        *target = mid(p.a, p.d);
        return true;
    case 1 | 8:
        *target = mid(p.b, p.c);
        return true;
    case 4 | 8:
        *target = mid(p.a, p.b);
        return true;
    default:
        return false;
    }
}

// Each side whose polygon across has no selected side, in turn, shrinks to its midpoint.
void MergeTowardFreeNeighbours(const CPolygon& p, const PolyInfo& info, const CPolygon* polygons,
                               const BaseSelect& edges, Vector* points)
{
    const Int32 corners[] = {p.a, p.b, p.c, p.d};
    for (Int32 k = 0; k < 4; ++k)
    {
        const Int32 f = info.face[k];
        if (f < 0 || HasSelectedSide(edges, f, polygons[f].IsTriangle()))
            continue;
        const Int32 from = corners[k], to = corners[(k + 1) % 4];
        const Vector mid = (points[from] + points[to]) * 0.5;
        points[from] = mid;
        points[to] = mid;
    }
}

// Calls visit(group, index) for each finite point of each enabled range: the group's first
// entry and the point's.
template <typename Visit>
void EachRangePoint(const Vector* seamPoints, Int32 usedLength, Visit&& visit)
{
    EachSeamGroup(seamPoints, usedLength,
                  [&](const SeamGroup& group)
                  {
                      if (!group.enabled)
                          return;
                      for (Int32 i = group.start; i < group.end; ++i)
                      {
                          const Vector& q = seamPoints[group.first + i];
                          if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
                              visit(group.first, group.first + i);
                      }
                  });
}

// Whether some enabled range holds a finite point, the only points an edge can match.
Bool HasRangePoint(const Vector* seamPoints, Int32 usedLength)
{
    Bool any = false;
    EachRangePoint(seamPoints, usedLength, [&](Int32, Int32) { any = true; });
    return any;
}

// The points of the enabled seam ranges filed under every cell, of a grid of cells 4 * eps
// wide, that lies within 1.5 * eps of them (beyond eps, so that rounding cannot hide a cell):
// the range points equal to a mesh point are then among those filed under the mesh point's own
// cell, found with one look-up. The cells are an open-addressed table, each holding its
// points as a chain; a byte per slot (0: empty, else a part of the hash) answers most look-ups
// of a cell without a point. Each answer is checked with the exact test.
class SeamPointGrid
{
  public:
    explicit SeamPointGrid(Float eps)
        : eps_(eps), perCell_(std::isfinite(4.0 * eps) ? 1.0 / (4.0 * eps) : 0.0)
    {
    }

    // False when memory is short.
    Bool Build(const Vector* seamPoints, Int32 usedLength)
    {
        seamPoints_ = seamPoints;
        Int64 count = 0;
        EachRangePoint(seamPoints, usedLength,
                       [&](Int32, Int32 index)
                       { EachCellNear(seamPoints[index], [&](const CellKey&) { ++count; }); });
        if (count > std::numeric_limits<Int32>::max())
            return false;
        capacity_ = 16;
        while (capacity_ < 2 * count)
            capacity_ *= 2;
        tags_ = AllocHostBlock<UChar>(capacity_);
        heads_ = AllocHostBlock<Int32>(capacity_);
        entries_ = AllocHostBlock<Entry>(count > 0 ? count : 1);
        if (!tags_ || !heads_ || !entries_)
            return false;
        Int32 at = 0;
        EachRangePoint(
            seamPoints, usedLength,
            [&](Int32 group, Int32 index)
            {
                EachCellNear(
                    seamPoints[index],
                    [&](const CellKey& key)
                    {
                        const UInt64 hash = Hash(key);
                        const Int64 slot = Find(key, hash);
                        entries_[at] = {key, group, index, tags_[slot] ? heads_[slot] : -1};
                        tags_[slot] = Tag(hash);
                        heads_[slot] = at++;
                    });
            });
        return true;
    }

    // Calls visit(group) for each range point equal to p within eps (a group once per such
    // point).
    template <typename Visit> void EachMatch(const Vector& p, Visit&& visit) const
    {
        const CellKey key{Cell(p.x), Cell(p.y), Cell(p.z)};
        const Int64 slot = Find(key, Hash(key));
        if (!tags_[slot])
            return;
        for (Int32 e = heads_[slot]; e >= 0; e = entries_[e].next)
            if (VectorEqual(seamPoints_[entries_[e].index], p, eps_))
                visit(entries_[e].group);
    }

  private:
    struct CellKey
    {
        Int64 x, y, z;
        bool operator==(const CellKey& b) const { return x == b.x && y == b.y && z == b.z; }
    };
    struct Entry
    {
        CellKey key;
        Int32 group; // the group's first entry
        Int32 index;
        Int32 next; // the cell's next entry, or -1
    };

    // Calls visit(key) for each cell within 1.5 * eps of q.
    template <typename Visit> void EachCellNear(const Vector& q, Visit&& visit) const
    {
        const Float reach = 1.5 * eps_;
        const Int64 x1 = Cell(q.x + reach), y1 = Cell(q.y + reach), z1 = Cell(q.z + reach);
        for (Int64 x = Cell(q.x - reach); x <= x1; ++x)
            for (Int64 y = Cell(q.y - reach); y <= y1; ++y)
                for (Int64 z = Cell(q.z - reach); z <= z1; ++z)
                    visit(CellKey{x, y, z});
    }

    // The slot of the cell, or the empty slot where it would go.
    Int64 Find(const CellKey& key, UInt64 hash) const
    {
        const UInt64 mask = static_cast<UInt64>(capacity_ - 1);
        const UChar tag = Tag(hash);
        UInt64 i = hash & mask;
        while (tags_[i] && !(tags_[i] == tag && entries_[heads_[i]].key == key))
            i = (i + 1) & mask;
        return static_cast<Int64>(i);
    }

    static UInt64 Hash(const CellKey& key)
    {
        const UInt64 h = (static_cast<UInt64>(key.x) * 0x9e3779b97f4a7c15ull) ^
                         (static_cast<UInt64>(key.y) * 0xc2b2ae3d27d4eb4full) ^
                         (static_cast<UInt64>(key.z) * 0x165667b19e3779f9ull);
        return h ^ (h >> 29);
    }

    // The top bits of the hash (the slot comes from its low bits), never 0.
    static UChar Tag(UInt64 hash) { return static_cast<UChar>(0x80 | (hash >> 57)); }

    // The cell of a coordinate, rising with it; far, infinite or NaN coordinates share the
    // outermost cells (an infinite width puts everything in one), which the exact test sorts
    // out.
    Int64 Cell(Float v) const
    {
        constexpr Float kLimit = 4.0e18;
        if (!(perCell_ > 0.0))
            return 0;
        const Float c = v * perCell_;
        if (!(c > -kLimit))
            return static_cast<Int64>(-kLimit);
        if (!(c < kLimit))
            return static_cast<Int64>(kLimit);
        // The floor, without the library call std::floor is on plain x86-64.
        const Int64 truncated = static_cast<Int64>(c);
        return static_cast<Float>(truncated) > c ? truncated - 1 : truncated;
    }

    Float eps_;
    Float perCell_; // 0 for an infinite width
    const Vector* seamPoints_ = nullptr;
    Int64 capacity_ = 0;
    HostBlock<UChar> tags_;
    HostBlock<Int32> heads_;
    HostBlock<Entry> entries_;
};

// For each mesh point, the seams (their first entries) with a range point equal to it, in
// host memory.
class PointSeams
{
  public:
    // False when memory is short.
    Bool Build(const SeamPointGrid& grid, const Vector* points, Int32 pointCount)
    {
        begin_ = AllocHostBlock<Int64>(static_cast<Int64>(pointCount) + 1);
        if (!begin_)
            return false;
        for (Int32 i = 0; i < pointCount; ++i)
            grid.EachMatch(points[i], [&](Int32) { ++begin_[i + 1]; });
        for (Int32 i = 0; i < pointCount; ++i)
            begin_[i + 1] += begin_[i];
        groups_ = AllocHostBlock<Int32>(begin_[pointCount] > 0 ? begin_[pointCount] : 1);
        if (!groups_)
            return false;
        // Most points match nothing: the counts spare them a second look-up.
        for (Int32 i = 0; i < pointCount; ++i)
        {
            Int64 at = begin_[i];
            if (at < begin_[i + 1])
                grid.EachMatch(points[i], [&](Int32 group) { groups_[at++] = group; });
        }
        return true;
    }

    // Whether points a and b both equal a range point of one seam.
    Bool ShareASeam(Int32 a, Int32 b) const
    {
        for (Int64 i = begin_[a]; i < begin_[a + 1]; ++i)
            for (Int64 j = begin_[b]; j < begin_[b + 1]; ++j)
                if (groups_[i] == groups_[j])
                    return true;
        return false;
    }

  private:
    HostBlock<Int64> begin_;
    HostBlock<Int32> groups_;
};

} // namespace

Bool SelectSeamEdges(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                     Float weldTolerance)
{
    MeshAdjacency adjacency;
    return SelectSeamEdges(result, seamPoints, usedLength, weldTolerance, adjacency);
}

Bool SelectSeamEdges(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                     Float weldTolerance, MeshAdjacency& adjacency)
{
    assert(result && (seamPoints || usedLength <= 0));
    BaseSelect* edges = result->GetEdgeS();
    // Without a point in an enabled range no edge can match, whatever the adjacency.
    if (!HasRangePoint(seamPoints, usedLength))
    {
        edges->DeselectAll();
        return false;
    }
    Neighbor* neighbours = adjacency.Of(*result);
    if (!neighbours)
        return false;
    edges->DeselectAll();
    const Int32 pointCount = result->GetPointCount();
    const Int32 polygonCount = result->GetPolygonCount();
    const Vector* points = result->GetPointR();
    const CPolygon* polygons = result->GetPolygonR();
    const Float eps = weldTolerance > kMinimumMatchDistance ? weldTolerance : kMinimumMatchDistance;
    SeamPointGrid grid(eps);
    PointSeams seams;
    if (!grid.Build(seamPoints, usedLength) || !seams.Build(grid, points, pointCount))
        return false;
    Bool any = false;
    for (Int32 j = 0; j < polygonCount; ++j)
    {
        const CPolygon& p = polygons[j];
        const Int32 corners[] = {p.a, p.b, p.c, p.d};
        const PolyInfo* info = neighbours->GetPolyInfo(j);
        for (Int32 k = 0; k < 4; ++k)
        {
            if ((k == 2 && p.IsTriangle()) || info->face[k] < 0)
                continue;
            if (seams.ShareASeam(corners[k], corners[(k + 1) % 4]))
            {
                edges->Select(4 * j + k);
                any = true;
            }
        }
    }
    return any;
}

Bool FixSeamBevelPoints(PolygonObject* result, const Vector* seamPoints, Int32 usedLength,
                        Float bevelOffset)
{
    assert(result && (seamPoints || usedLength <= 0));
    const Int32 pointCount = result->GetPointCount();
    const Int32 polygonCount = result->GetPolygonCount();
    const CPolygon* polygons = result->GetPolygonR();
    Neighbor neighbours;
    if (!neighbours.Init(pointCount, polygons, polygonCount))
        return false;
    const BaseSelect& edges = *result->GetEdgeS();
    Int32* starts = CountStartCorners(edges, polygons, pointCount, polygonCount);
    if (!starts)
        return false;
    const Matrix mg = result->GetMg();
    const Float reach = kSeamEndReach * bevelOffset;
    Vector* points = result->GetPointW();
    for (Int32 j = 0; j < polygonCount; ++j)
    {
        if (HasSelectedSide(edges, j, false))
            continue;
        const CPolygon& p = polygons[j];
        const Bool triangle = p.IsTriangle();
        const Int32 corners[] = {p.a, p.b, p.c, p.d};
        const Int32 cornerCount = triangle ? 3 : 4;
        Int64 count = 0;
        Int32 marks = 0;
        for (Int32 s = 0; s < cornerCount; ++s)
            if (starts[corners[s]] > 0)
            {
                count += starts[corners[s]];
                marks |= 1 << s;
            }
        Vector target;
        if (count >= cornerCount)
            MergeTowardFreeNeighbours(p, *neighbours.GetPolyInfo(j), polygons, edges, points);
        else if (count == 2 && CollapseTarget(p, marks, points, &target) &&
                 NearSeamEnd(seamPoints, usedLength, mg * target, reach))
            for (const Int32 corner : corners)
                points[corner] = target;
    }
    DeleteMem(starts);
    return true;
}
