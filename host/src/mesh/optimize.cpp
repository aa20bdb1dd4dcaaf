#include "host/mesh/optimize.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "polygon_corners.h"
#include "selection_walk.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{

struct Settings
{
    Float tolerance = 0.0;
    Bool points = false;
    Bool polygons = false;
    Bool unusedPoints = false;
};

Settings ReadSettings(const BaseContainer* bc)
{
    Settings s;
    if (!bc)
        return s;
    const Float tolerance = bc->GetFloat(MDATA_OPTIMIZE_TOLERANCE);
    s.tolerance = tolerance > 0.0 ? tolerance : 0.0;
    s.points = bc->GetBool(MDATA_OPTIMIZE_POINTS);
    s.polygons = bc->GetBool(MDATA_OPTIMIZE_POLYGONS);
    s.unusedPoints = bc->GetBool(MDATA_OPTIMIZE_UNUSEDPOINTS);
    return s;
}

// The cell of a space grid, three integer coordinates.
struct CellKey
{
    Int64 x, y, z;
    bool operator==(const CellKey& b) const { return x == b.x && y == b.y && z == b.z; }
};

// Cell coordinates stay well inside Int64, so that a neighbour (+1, -1) never overflows.
constexpr Float kCellLimit = 4.0e18;

// Whether p lies within the tolerance of no point at all, so that it needs no search: a NaN
// coordinate makes a difference NaN; under a finite tolerance, an infinite one makes it NaN or
// infinite.
Bool WithinNone(const Vector& p, Float tolerance)
{
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
        return true;
    return std::isfinite(tolerance) &&
           !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// Exact coordinates as a key (for tolerance 0); -0 and 0 are one value.
Int64 ExactCoordinate(Float value)
{
    const Float normal = value + 0.0;
    Int64 bits;
    std::memcpy(&bits, &normal, sizeof(bits));
    return bits;
}

// The cells along one axis that can hold a point within the tolerance of a value.
struct CellSpan
{
    Int64 low, high;
};

// Where a point lies in the space grid: its cell, and which neighbouring cells along each axis
// can hold a point within the tolerance of it (bit 2 * axis: the lower one, bit 2 * axis + 1:
// the higher one).
struct CellPlace
{
    CellKey home;
    UChar near;
};

// The space grid the points are sorted into. Cells are at least eight tolerances wide, so that
// the points within the tolerance of a point lie in its own cell along an axis unless it is
// within the tolerance of a cell side: mostly one cell, at most eight, rather than all 27
// around it. The grid is shifted by 0.3 cells so that round coordinates (0, integers, halves)
// lie inside cells rather than near their sides. Cells are wider where the tolerance is tiny
// beside the coordinates (largest: the largest finite absolute coordinate), so that cell numbers
// keep their fractions: else they would lose them, and far out, all points would share a cell.
class CellGrid
{
  public:
    CellGrid(Float tolerance, Float largest)
        : tolerance_(tolerance), perUnit_(tolerance > 0.0 ? CellsPerUnit(tolerance, largest) : 0.0),
          reach_(tolerance * perUnit_ + kMargin)
    {
    }

    // The cell of p and its neighbours to search; for tolerance 0 one cell per exact position
    // and none.
    CellPlace Place(const Vector& p) const
    {
        if (!(tolerance_ > 0.0))
            return {{ExactCoordinate(p.x), ExactCoordinate(p.y), ExactCoordinate(p.z)}, 0};
        CellPlace place{{}, 0};
        place.home.x = Coordinate(p.x, 0, place.near);
        place.home.y = Coordinate(p.y, 1, place.near);
        place.home.z = Coordinate(p.z, 2, place.near);
        return place;
    }

    CellKey Home(const Vector& p) const { return Place(p).home; }

  private:
    static constexpr Float kMinCellWidth = 8.0;              // in tolerances
    static constexpr Float kShift = 0.3;                     // in cells
    static constexpr Float kMargin = 0.01;                   // in cells
    static constexpr Float kFractionLimit = 1099511627776.0; // 2^40 cells: 12 bits of fraction
    static constexpr Float kWidest = 0.5 * kFractionLimit;   // the cells out to largest

    // Cells of at least kMinCellWidth tolerances, and no more than kWidest out to largest; a
    // whole number of them per unit where they are smaller than a unit, so that round
    // coordinates lie alike in their cells.
    static Float CellsPerUnit(Float tolerance, Float largest)
    {
        const Float cells =
            std::min(1.0 / (kMinCellWidth * tolerance), kWidest / std::max(largest, 1.0));
        return cells >= 1.0 ? std::floor(cells) : cells;
    }

    // The cell number of value along an axis; marks in near the neighbours that can hold a
    // point within the tolerance: one when the value lies within the tolerance of a side, with
    // a margin far above the rounding of cell numbers. Beyond the fraction limit (only infinite
    // coordinates at an infinite tolerance), both, which bounds the work.
    Int64 Coordinate(Float value, Int32 axis, UChar& near) const
    {
        const Float c = value * perUnit_ + kShift;
        if (!(std::fabs(c) < kFractionLimit))
        {
            near = static_cast<UChar>(near | 3 << 2 * axis);
            if (!(c > -kCellLimit))
                return static_cast<Int64>(-kCellLimit);
            if (!(c < kCellLimit))
                return static_cast<Int64>(kCellLimit);
        }
        // The floor, without the library call std::floor is on plain x86-64.
        const Int64 truncated = static_cast<Int64>(c);
        const Int64 cell = static_cast<Float>(truncated) > c ? truncated - 1 : truncated;
        const Float within = c - static_cast<Float>(cell);
        const Int32 low = within < reach_ ? 1 : 0;
        const Int32 high = within > 1.0 - reach_ ? 2 : 0;
        near = static_cast<UChar>(near | (low | high) << 2 * axis);
        return cell;
    }

    Float tolerance_;
    Float perUnit_; // cells per unit
    Float reach_;   // the tolerance in cells, with the margin
};

// Kept points by grid cell: an open-addressed table of cells, each holding its points in
// rising index order as a chain through next. A slot holds no key: the cell of its first
// point is its key, and a byte per slot (0: empty, else a part of the hash) answers most
// probes without reading that point. Small slots keep the table in the cache.
class PointGrid
{
  public:
    PointGrid(const Vector* points, Int32 pointCount, const CellGrid& cells)
        : points_(points), cells_(cells), capacity_(Capacity(pointCount)), tags_(capacity_),
          slots_(capacity_, BlockFill::none), next_(pointCount, BlockFill::none)
    {
    }
    Bool Ready() const { return tags_.ok && slots_.ok && next_.ok; }

    static UInt64 Hash(const CellKey& key)
    {
        UInt64 h = static_cast<UInt64>(key.x) * 0x9e3779b97f4a7c15ull;
        h ^= static_cast<UInt64>(key.y) * 0xc2b2ae3d27d4eb4full + (h >> 29);
        h ^= static_cast<UInt64>(key.z) * 0x165667b19e3779f9ull + (h >> 32);
        return h ^ (h >> 31);
    }

    // Starts loading the slot that a cell of the hash takes.
    void Prefetch(UInt64 hash) const
    {
        const UInt64 i = hash & static_cast<UInt64>(capacity_ - 1);
        __builtin_prefetch(tags_.data + i);
        __builtin_prefetch(slots_.data + i, 1);
    }

    // The slot of the cell key() (hash: its Hash), or the empty slot where it would go until
    // the next Add. key is called only when a slot's tag matches.
    template <typename Key> Int64 Find(UInt64 hash, Key&& key) const
    {
        const UInt64 mask = static_cast<UInt64>(capacity_ - 1);
        const UChar tag = Tag(hash);
        UInt64 i = hash & mask;
        while (tags_.data[i] &&
               !(tags_.data[i] == tag && cells_.Home(points_[slots_.data[i].head]) == key()))
            i = (i + 1) & mask;
        return static_cast<Int64>(i);
    }

    // The first point of the slot's cell, or -1; then Next, -1 after the last.
    Int32 First(Int64 slot) const { return tags_.data[slot] ? slots_.data[slot].head : -1; }
    Int32 Next(Int32 point) const { return next_.data[point]; }

    // Appends point, higher than every point added so far, to its cell (hash: its Hash),
    // whose slot Find gave since the last Add.
    void Add(Int64 slot, UInt64 hash, Int32 point)
    {
        Slot& cell = slots_.data[slot];
        next_.data[point] = -1;
        if (tags_.data[slot])
            next_.data[cell.tail] = point;
        else
            cell.head = point;
        tags_.data[slot] = Tag(hash);
        cell.tail = point;
    }

  private:
    struct Slot
    {
        Int32 head, tail;
    };

    // A power of two of at least 1.25 times the points: probes stay short, as the byte tags
    // answer most of them, and the table small.
    static Int64 Capacity(Int32 pointCount)
    {
        Int64 capacity = 16;
        while (capacity < static_cast<Int64>(pointCount) + pointCount / 4)
            capacity *= 2;
        return capacity;
    }

    // The top bits of the hash (the slot comes from its low bits), never 0.
    static UChar Tag(UInt64 hash) { return static_cast<UChar>(0x80 | (hash >> 57)); }

    const Vector* points_;
    CellGrid cells_;
    Int64 capacity_;
    Block<UChar> tags_;
    Block<Slot> slots_;
    Block<Int32> next_;
};

Bool Within(const Vector& p, const Vector& q, Float tolerance)
{
    const Vector d = p - q;
    return std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance &&
           std::fabs(d.z) <= tolerance && d.GetSquaredLength() <= tolerance * tolerance;
}

// The first point of the chain from first within the tolerance of p and below limit (-1: no
// limit), or -1.
Int32 FirstWithin(const PointGrid& grid, Int32 first, const Vector* points, const Vector& p,
                  Float tolerance, Int32 limit)
{
    for (Int32 j = first; j >= 0 && (limit < 0 || j < limit); j = grid.Next(j))
        if (Within(p, points[j], tolerance))
            return j;
    return -1;
}

// The lowest kept point within the tolerance of p in the neighbouring cells its place names,
// if lower than best (-1: none yet); else best.
Int32 SearchNeighbours(const PointGrid& grid, const CellPlace& place, const Vector* points,
                       const Vector& p, Float tolerance, Int32 best)
{
    const CellKey& home = place.home;
    const auto span = [&](Int64 cell, Int32 axis)
    {
        const Int32 bits = place.near >> 2 * axis;
        return CellSpan{bits & 1 ? cell - 1 : cell, bits & 2 ? cell + 1 : cell};
    };
    const CellSpan x = span(home.x, 0), y = span(home.y, 1), z = span(home.z, 2);
    for (Int64 cx = x.low; cx <= x.high; ++cx)
        for (Int64 cy = y.low; cy <= y.high; ++cy)
            for (Int64 cz = z.low; cz <= z.high; ++cz)
            {
                const CellKey cell{cx, cy, cz};
                if (cell == home)
                    continue;
                const Int64 slot = grid.Find(PointGrid::Hash(cell), [&] { return cell; });
                const Int32 j = FirstWithin(grid, grid.First(slot), points, p, tolerance, best);
                if (j >= 0)
                    best = j;
            }
    return best;
}

constexpr Int32 kLookAhead = 16;

// The largest absolute finite coordinate of the points, 0 for none.
Float LargestCoordinate(const Vector* points, Int32 count)
{
    Float largest = 0.0;
    for (Int32 i = 0; i < count; ++i)
        for (const Float c : {points[i].x, points[i].y, points[i].z})
            if (std::fabs(c) > largest && std::isfinite(c))
                largest = std::fabs(c);
    return largest;
}

// Marks in near the points that need no search.
constexpr UChar kAlone = 0x80;

// target[i] = the kept point that point i merges into (i itself when it is kept): the lowest
// kept point within the tolerance, so the order in which the cells are searched does not
// matter. The home cell comes first, as its slot is where a kept point goes. The cells'
// hashes are worked out first, so that the slots of later points load while earlier ones are
// searched. A point within the tolerance of none is kept and stays out of the grid.
Bool FindMergeTargets(const Vector* points, Int32 count, Float tolerance, Int32* target)
{
    const CellGrid cells(tolerance, LargestCoordinate(points, count));
    PointGrid grid(points, count, cells);
    Block<UInt64> homeHash(count, BlockFill::none);
    Block<UChar> near(count, BlockFill::none);
    if (!grid.Ready() || !homeHash.ok || !near.ok)
        return false;
    for (Int32 i = 0; i < count; ++i)
    {
        if (WithinNone(points[i], tolerance))
        {
            homeHash.data[i] = 0;
            near.data[i] = kAlone;
            continue;
        }
        const CellPlace place = cells.Place(points[i]);
        homeHash.data[i] = PointGrid::Hash(place.home);
        near.data[i] = place.near;
    }
    for (Int32 i = 0; i < count; ++i)
    {
        if (i + kLookAhead < count)
            grid.Prefetch(homeHash.data[i + kLookAhead]);
        if (near.data[i] == kAlone)
        {
            target[i] = i;
            continue;
        }
        const Vector& p = points[i];
        const Int64 homeSlot = grid.Find(homeHash.data[i], [&] { return cells.Home(p); });
        Int32 best = FirstWithin(grid, grid.First(homeSlot), points, p, tolerance, -1);
        if (near.data[i])
            best = SearchNeighbours(grid, cells.Place(p), points, p, tolerance, best);
        target[i] = best >= 0 ? best : i;
        if (best < 0)
            grid.Add(homeSlot, homeHash.data[i], i);
    }
    return true;
}

// Which corner slot (0 a to 3 d) each corner of a polygon comes from, two bits each.
constexpr UChar kSameShape = 0 | 1 << 2 | 2 << 4 | 3 << 6;
constexpr UChar kRemoved = 0xff; // no kept polygon repeats slot 3 four times

// The shape polygon p takes: as it is, the triangle of its three different corners in order
// of first appearance, or removed when fewer than three are left (when polygons are cleaned).
UChar PolygonShape(CPolygon p, Bool clean)
{
    const Bool distinct =
        p.a != p.b && p.a != p.c && p.b != p.c && (p.c == p.d || (p.a != p.d && p.b != p.d));
    if (!clean || distinct)
        return kSameShape; // four different corners, or a triangle as stored
    Int32 slots[4];
    Int32 n = 0;
    for (Int32 slot = 0; slot < 4; ++slot)
    {
        Bool seen = false;
        for (Int32 k = 0; k < n; ++k)
            seen = seen || Corner(p, slots[k]) == Corner(p, slot);
        if (!seen)
            slots[n++] = slot;
    }
    if (n < 3)
        return kRemoved;
    if (n == 3)
        slots[3] = slots[2];
    return static_cast<UChar>(slots[0] | slots[1] << 2 | slots[2] << 4 | slots[3] << 6);
}

template <typename Record> Record Reshaped(Record from, UChar shape)
{
    if (shape == kSameShape)
        return from;
    Record to = from;
    for (Int32 k = 0; k < 4; ++k)
        Corner(to, k) = Corner(from, (shape >> (2 * k)) & 3);
    return to;
}

// The kept points (old indices) that selected points are or merge into; target[i] is the
// point that point i merges into.
BaseSelect SelectedTargets(const PolygonObject& mesh, const Int32* target)
{
    BaseSelect targets;
    ForEachSelected(*mesh.GetPointS(), mesh.GetPointCount(),
                    [&](Int32 i) { targets.Select(target[i]); });
    return targets;
}

// The selections of the kept points, polygons and sides, on their new indices.
void CarrySelections(const PolygonObject& mesh, const BaseSelect& selectedTargets,
                     const Int32* newIndex, const CPolygon* merged, const UChar* shape,
                     const Int32* newPolygon, MeshRebuild& rebuild)
{
    ForEachSelected(selectedTargets, mesh.GetPointCount(),
                    [&](Int32 i)
                    {
                        if (newIndex[i] >= 0)
                            rebuild.PointSelection()->Select(newIndex[i]);
                    });
    const Int32 polygonCount = mesh.GetPolygonCount();
    ForEachSelected(*mesh.GetPolygonS(), polygonCount,
                    [&](Int32 p)
                    {
                        if (newPolygon[p] >= 0)
                            rebuild.PolygonSelection()->Select(newPolygon[p]);
                    });
    ForEachSelected(*mesh.GetEdgeS(), 4 * static_cast<Int64>(polygonCount),
                    [&](Int32 edge)
                    {
                        const Int32 p = edge / 4, k = edge % 4;
                        if (newPolygon[p] < 0)
                            return;
                        const Int32 side =
                            shape[p] == kSameShape
                                ? k
                                : MatchingSide(merged[p], k, Reshaped(merged[p], shape[p]));
                        if (side >= 0)
                            rebuild.EdgeSelection()->Select(4 * newPolygon[p] + side);
                    });
}

// Fills merged, shape and newPolygon (-1: removed) for each polygon, marks in used (when not
// null) the points the kept polygons name, and answers how many are kept. The arrays come in
// as plain pointers, so that the byte stores do not make the compiler read the others anew.
Int32 ShapePolygons(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount,
                    const Int32* target, Bool clean, CPolygon* merged, UChar* shape,
                    Int32* newPolygon, Bool* used)
{
    Int32 kept = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        assert(CornersWithin(p, pointCount));
        const CPolygon q(target[p.a], target[p.b], target[p.c], target[p.d]);
        const UChar s = PolygonShape(q, clean);
        merged[i] = q;
        shape[i] = s;
        newPolygon[i] = s == kRemoved ? -1 : kept;
        if (s == kRemoved)
            continue;
        ++kept;
        if (used)
            used[q.a] = used[q.b] = used[q.c] = used[q.d] = true;
    }
    return kept;
}

// Turns index (each point's merge target) into each point's new index, -1 for a point that
// merged or (with used) is unused; answers the kept count.
Int32 NumberKeptPoints(Int32 pointCount, const Bool* used, Int32* index)
{
    Int32 kept = 0;
    for (Int32 i = 0; i < pointCount; ++i)
    {
        const Bool keep = index[i] == i && (!used || used[i]);
        index[i] = keep ? kept++ : -1;
    }
    return kept;
}

void CopyKeptPoints(const Vector* points, Int32 pointCount, const Int32* newIndex, Vector* to)
{
    for (Int32 i = 0; i < pointCount; ++i)
        if (newIndex[i] >= 0)
            to[newIndex[i]] = points[i];
}

void WritePolygons(Int32 polygonCount, const Int32* newIndex, const CPolygon* merged,
                   const UChar* shape, CPolygon* to)
{
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        if (shape[i] == kRemoved)
            continue;
        const CPolygon& q = merged[i];
        *to++ = Reshaped(CPolygon(newIndex[q.a], newIndex[q.b], newIndex[q.c], newIndex[q.d]),
                         shape[i]);
    }
}

// The records of the first count polygons, after their polygons' shapes; with inPlace, to
// holds them already at their indices and only the reshaped ones change.
void WriteUvws(const UVWStruct* from, Int32 count, const UChar* shape, Bool inPlace, UVWStruct* to)
{
    for (Int32 i = 0, next = 0; i < count; ++i)
    {
        if (shape[i] == kRemoved)
            continue;
        if (!inPlace || shape[i] != kSameShape)
            to[next] = Reshaped(from[i], shape[i]);
        ++next;
    }
}

} // namespace

Bool RunOptimizeCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Settings settings = ReadSettings(data.bc);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const Vector* points = mesh.GetPointR();
    const CPolygon* polygons = mesh.GetPolygonR();

    // Step 1: the point each point merges into (later: its new index, or -1).
    Block<Int32> newIndex(pointCount, BlockFill::none);
    Block<CPolygon> merged(polygonCount, BlockFill::none);
    Block<UChar> shape(polygonCount, BlockFill::none);
    Block<Int32> newPolygon(polygonCount, BlockFill::none);
    Block<Bool> used(settings.unusedPoints ? pointCount : 0);
    if (!newIndex.ok || !merged.ok || !shape.ok || !newPolygon.ok || !used.ok)
        return false;
    if (settings.points)
    {
        if (!FindMergeTargets(points, pointCount, settings.tolerance, newIndex.data))
            return false;
    }
    else
    {
        for (Int32 i = 0; i < pointCount; ++i)
            newIndex.data[i] = i;
    }

    const BaseSelect selectedTargets = SelectedTargets(mesh, newIndex.data);

    // Step 2: the polygons on the merged points, and what becomes of each.
    const Int32 newPolygonCount =
        ShapePolygons(polygons, polygonCount, pointCount, newIndex.data, settings.polygons,
                      merged.data, shape.data, newPolygon.data, used.data);

    // Step 3: the kept points, numbered in order.
    const Int32 newPointCount = NumberKeptPoints(pointCount, used.data, newIndex.data);

    // Step 4: the new geometry and selections, put in place at once. When every polygon
    // stays, the UVW records do too and only the reshaped ones change, in place.
    MeshRebuild rebuild(mesh);
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    const Bool keepUvws = newPolygonCount == polygonCount && oldUvwCount == polygonCount;
    if (!rebuild.Reserve(newPointCount, newPolygonCount, keepUvws))
        return false;
    CopyKeptPoints(points, pointCount, newIndex.data, rebuild.Points());
    WritePolygons(polygonCount, newIndex.data, merged.data, shape.data, rebuild.Polygons());
    if (UVWStruct* uvws = rebuild.Uvws())
        WriteUvws(rebuild.OldUvws(), std::min(oldUvwCount, polygonCount), shape.data, keepUvws,
                  uvws);
    CarrySelections(mesh, selectedTargets, newIndex.data, merged.data, shape.data, newPolygon.data,
                    rebuild);
    rebuild.Commit();
    return true;
}
