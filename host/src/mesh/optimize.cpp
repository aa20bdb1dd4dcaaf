#include "host/mesh/optimize.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "polygon_corners.h"
#include "selection_walk.h"

#include <algorithm>
#include <bit>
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

Int64 Bits(Float value)
{
    Int64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Exact coordinates as a key (for tolerance 0); -0 and 0 are one value.
Int64 ExactCoordinate(Float value)
{
    return Bits(value + 0.0);
}

// The cells along one axis that can hold a point within the tolerance of a value.
struct CellSpan
{
    Int64 low, high;
};

// Marks in CellPlace::near a point that needs no search.
constexpr UChar kAlone = 0x80;

// Where a point lies in the space grid: its cell, and which neighbouring cells along each axis
// can hold a point within the tolerance of it (bit 2 * axis: the lower one, bit 2 * axis + 1:
// the higher one), or kAlone.
struct CellPlace
{
    CellKey home;
    UChar near;
};

// The space grid the points are sorted into. Cells are at least eight tolerances wide, so that
// the points within the tolerance of a point lie in its own cell along an axis unless it is
// within the tolerance of a cell side: mostly one cell, at most eight, rather than all 27
// around it. A cell is the set of coordinates that round to one whole number of cells (the
// rounding by adding and taking away 1.5 * 2^52, whose sum's bits are the cell's number plus
// a constant); the grid is shifted by 0.3 cells so that round coordinates (0, integers, halves)
// lie inside cells rather than near their sides. Cells are wider where the tolerance is tiny
// beside the coordinates (largest: the largest finite absolute coordinate), so that cell numbers
// keep their fractions: else they would lose them, and far out, all points would share a cell.
class CellGrid
{
  public:
    CellGrid(Float tolerance, Float largest)
        : tolerance_(tolerance), perUnit_(tolerance > 0.0 ? CellsPerUnit(tolerance, largest) : 0.0),
          lowSide_(tolerance * perUnit_ + kMargin - 0.5), highSide_(-lowSide_)
    {
    }

    // The cell of p and its neighbours to search, or kAlone for a point that needs no search;
    // for tolerance 0 one cell per exact position and none. False, with place undefined, when
    // a finite coordinate of p lies beyond the cells out to largest.
    Bool Place(const Vector& p, CellPlace& place) const
    {
        place.near = 0;
        if (!(tolerance_ > 0.0))
        {
            if (WithinNone(p, tolerance_))
                place.near = kAlone;
            place.home = {ExactCoordinate(p.x), ExactCoordinate(p.y), ExactCoordinate(p.z)};
            return true;
        }
        const Float cx = p.x * perUnit_ + kShift, cy = p.y * perUnit_ + kShift,
                    cz = p.z * perUnit_ + kShift;
        // One test for the three axes, without a branch each.
        if (!((std::fabs(cx) <= kOutmost) & (std::fabs(cy) <= kOutmost) &
              (std::fabs(cz) <= kOutmost)))
            return PlaceOutside(p, {cx, cy, cz}, place);
        const Float rx = cx + kRound, ry = cy + kRound, rz = cz + kRound;
        place.home = {Bits(rx), Bits(ry), Bits(rz)};
        const Float wx = cx - (rx - kRound), wy = cy - (ry - kRound), wz = cz - (rz - kRound);
        // Mostly a point lies off every side; the sides are symmetric about the cell's middle.
        if ((std::fabs(wx) <= highSide_) & (std::fabs(wy) <= highSide_) &
            (std::fabs(wz) <= highSide_))
            return true;
        place.near = static_cast<UChar>(NearSides(wx) | NearSides(wy) << 2 | NearSides(wz) << 4);
        return true;
    }

    // The cell of a point that Place placed.
    CellKey Home(const Vector& p) const
    {
        CellPlace place{{0, 0, 0}, 0};
        Place(p, place);
        return place.home;
    }

  private:
    static constexpr Float kMinCellWidth = 8.0;         // in tolerances
    static constexpr Float kShift = 0.3;                // in cells
    static constexpr Float kMargin = 0.01;              // in cells
    static constexpr Float kWidest = 549755813888.0;    // 2^39 cells out to largest
    static constexpr Float kOutmost = kWidest + 1.0;    // no finite point lies farther
    static constexpr Float kRound = 6755399441055744.0; // 1.5 * 2^52
    static constexpr Int64 kOutside = Int64{1} << 41;   // beyond every cell, in bits

    // Cells of at least kMinCellWidth tolerances, and no more than kWidest out to largest; a
    // whole number of them per unit where they are smaller than a unit, so that round
    // coordinates lie alike in their cells.
    static Float CellsPerUnit(Float tolerance, Float largest)
    {
        const Float cells =
            std::min(1.0 / (kMinCellWidth * tolerance), kWidest / std::max(largest, 1.0));
        return cells >= 1.0 ? std::floor(cells) : cells;
    }

    // The number of the cell that c (in cells) rounds to, as bits; marks in near the
    // neighbours that can hold a point within the tolerance: one when c lies within the
    // tolerance of a side, with a margin far above the rounding of cell numbers.
    Int64 Coordinate(Float c, Int32 axis, UChar& near) const
    {
        const Float rounded = c + kRound;
        near = static_cast<UChar>(near | NearSides(c - (rounded - kRound)) << 2 * axis);
        return Bits(rounded);
    }

    // Bit 0: the lower side is within the tolerance of within (the place in the cell, from
    // -0.5 to 0.5), bit 1: the higher one.
    Int32 NearSides(Float within) const
    {
        return (within < lowSide_ ? 1 : 0) | (within > highSide_ ? 2 : 0);
    }

    // Place for a point with a coordinate beyond kOutmost cells (so NaN or infinite ones):
    // kAlone as WithinNone says, false for a finite coordinate. Else (only infinite
    // coordinates at an infinite tolerance) a cell past every other on each such
    // axis, by sign, with both neighbours, which bounds the work.
    Bool PlaceOutside(const Vector& p, const Vector& c, CellPlace& place) const
    {
        if (WithinNone(p, tolerance_))
        {
            place.near = kAlone;
            return true;
        }
        Int64 home[3];
        const Float coordinate[3] = {p.x, p.y, p.z}, cells[3] = {c.x, c.y, c.z};
        for (Int32 axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(cells[axis]) <= kOutmost)
            {
                home[axis] = Coordinate(cells[axis], axis, place.near);
                continue;
            }
            if (std::isfinite(coordinate[axis]))
                return false;
            place.near = static_cast<UChar>(place.near | 3 << 2 * axis);
            home[axis] = Bits(kRound) + (cells[axis] > 0.0 ? kOutside : -kOutside);
        }
        place.home = {home[0], home[1], home[2]};
        return true;
    }

    Float tolerance_;
    Float perUnit_; // cells per unit
    // A place in a cell (from -0.5 to 0.5) below lowSide_ or above highSide_ lies within the
    // tolerance, with the margin, of the cell's side.
    Float lowSide_, highSide_;
};

// Kept points by grid cell: an open-addressed table of cells, each holding its points in
// rising index order as a chain through next. A slot holds no key: the cell of its first
// point is its key, and the slot's part of the hash (0: empty) answers nearly every probe
// without reading that point. Slots of eight bytes keep the table small, and a probe reads one
// cache line. Besides, a bit per value of the hash's top bits (four bits per slot) marks the
// cells that may hold points: the neighbouring cells a search looks at are nearly always
// empty, and these bits, a sixteenth of the table's size, mostly stay in cache where the table
// does not.
class PointGrid
{
  public:
    PointGrid(const Vector* points, Int32 pointCount, const CellGrid& cells)
        : points_(points), cells_(cells), capacity_(Capacity(pointCount)),
          usedShift_(62 - std::countr_zero(static_cast<UInt64>(capacity_))), slots_(capacity_),
          used_(capacity_ / 16), next_(pointCount, BlockFill::none),
          last_(pointCount, BlockFill::none)
    {
    }
    Bool Ready() const { return slots_.ok && used_.ok && next_.ok && last_.ok; }

    static UInt64 Hash(const CellKey& key)
    {
        UInt64 h = static_cast<UInt64>(key.x) * 0x9e3779b97f4a7c15ull;
        h ^= static_cast<UInt64>(key.y) * 0xc2b2ae3d27d4eb4full + (h >> 29);
        h ^= static_cast<UInt64>(key.z) * 0x165667b19e3779f9ull + (h >> 32);
        return h ^ (h >> 31);
    }

    // Starts loading the slot that a cell of the hash takes, and its bit.
    void Prefetch(UInt64 hash) const
    {
        __builtin_prefetch(slots_.data + (hash & static_cast<UInt64>(capacity_ - 1)), 1);
        __builtin_prefetch(used_.data + UsedBit(hash) / 64, 1);
    }

    // The slot of the cell key() (hash: its Hash), or the empty slot where it would go until
    // the next Add. key is called only when a slot's check matches.
    template <typename Key> Int64 Find(UInt64 hash, Key&& key) const
    {
        const UInt64 mask = static_cast<UInt64>(capacity_ - 1);
        const UInt32 check = Check(hash);
        UInt64 i = hash & mask;
        while (slots_.data[i].check && !(slots_.data[i].check == check &&
                                         cells_.Home(points_[slots_.data[i].head]) == key()))
            i = (i + 1) & mask;
        return static_cast<Int64>(i);
    }

    // False when no point has been added to a cell of the hash; true mostly when one has.
    Bool MayHold(UInt64 hash) const
    {
        const UInt64 bit = UsedBit(hash);
        return (used_.data[bit / 64] >> bit % 64) & 1;
    }

    // The first point of the slot's cell, or -1; then Next, -1 after the last.
    Int32 First(Int64 slot) const { return slots_.data[slot].check ? slots_.data[slot].head : -1; }
    Int32 Next(Int32 point) const { return next_.data[point]; }

    // Appends point, higher than every point added so far, to its cell (hash: its Hash),
    // whose slot Find gave since the last Add.
    void Add(Int64 slot, UInt64 hash, Int32 point)
    {
        Slot& cell = slots_.data[slot];
        next_.data[point] = -1;
        if (cell.check)
        {
            next_.data[last_.data[cell.head]] = point;
            last_.data[cell.head] = point;
            return;
        }
        cell.check = Check(hash);
        cell.head = point;
        last_.data[point] = point;
        const UInt64 bit = UsedBit(hash);
        used_.data[bit / 64] |= UInt64{1} << bit % 64;
    }

  private:
    struct Slot
    {
        UInt32 check;
        Int32 head;
    };

    // A power of two of at least twice the points: a new cell mostly finds its first slot
    // empty (a fuller table costs more in probes than its size saves), and the checks answer
    // nearly all other probes.
    static Int64 Capacity(Int32 pointCount)
    {
        Int64 capacity = 16;
        while (capacity < 2 * static_cast<Int64>(pointCount))
            capacity *= 2;
        return capacity;
    }

    // The bit that marks the cells of the hash.
    UInt64 UsedBit(UInt64 hash) const { return hash >> usedShift_; }

    // The top half of the hash (the slot comes from its low bits, at most 32 of them), never 0.
    static UInt32 Check(UInt64 hash) { return static_cast<UInt32>(hash >> 32) | 1; }

    const Vector* points_;
    CellGrid cells_;
    Int64 capacity_;
    Int32 usedShift_; // 64 less the hash's top bits that number the bits of used_
    Block<Slot> slots_;
    Block<UInt64> used_;
    Block<Int32> next_;
    Block<Int32> last_; // the last point of the cell, at its first point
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
                const UInt64 hash = PointGrid::Hash(cell);
                if (cell == home || !grid.MayHold(hash))
                    continue;
                const Int64 slot = grid.Find(hash, [&] { return cell; });
                const Int32 j = FirstWithin(grid, grid.First(slot), points, p, tolerance, best);
                if (j >= 0)
                    best = j;
            }
    return best;
}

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

// What a point's search needs to know first, worked out ahead of it: its home cell's hash and
// near of its place (the cell itself is worked out anew when needed, which is seldom).
struct Located
{
    UInt64 hash;
    UChar near;
};

enum class Searched
{
    done,
    beyond,   // a point lies beyond the grid's cells
    noMemory, // memory is short
};

constexpr Int32 kLookAhead = 16; // a power of two

// target[i] = the kept point that point i merges into (i itself when it is kept): the lowest
// kept point within the tolerance, so the order in which the cells are searched does not
// matter. The home cell comes first, as its slot is where a kept point goes. Points are placed
// kLookAhead ahead of their search, so that the slots of later points load while earlier ones
// are searched. A point within the tolerance of none is kept and stays out of the grid.
Searched SearchPoints(const Vector* points, Int32 count, Float tolerance, const CellGrid& cells,
                      Int32* target)
{
    PointGrid grid(points, count, cells);
    if (!grid.Ready())
        return Searched::noMemory;
    Located ahead[kLookAhead];
    const auto locate = [&](Int32 i)
    {
        CellPlace place;
        if (!cells.Place(points[i], place))
            return false;
        Located& at = ahead[i & (kLookAhead - 1)];
        at.near = place.near;
        if (place.near == kAlone)
            return true;
        at.hash = PointGrid::Hash(place.home);
        grid.Prefetch(at.hash);
        return true;
    };
    for (Int32 i = 0; i < std::min(count, kLookAhead); ++i)
        if (!locate(i))
            return Searched::beyond;
    for (Int32 i = 0; i < count; ++i)
    {
        const Located here = ahead[i & (kLookAhead - 1)];
        if (i + kLookAhead < count && !locate(i + kLookAhead))
            return Searched::beyond;
        if (here.near == kAlone)
        {
            target[i] = i;
            continue;
        }
        const Vector& p = points[i];
        const Int64 homeSlot = grid.Find(here.hash, [&] { return cells.Home(p); });
        Int32 best = FirstWithin(grid, grid.First(homeSlot), points, p, tolerance, -1);
        if (here.near)
            best = SearchNeighbours(grid, {cells.Home(p), here.near}, points, p, tolerance, best);
        target[i] = best >= 0 ? best : i;
        if (best < 0)
            grid.Add(homeSlot, here.hash, i);
    }
    return Searched::done;
}

// SearchPoints on a grid for points near the origin, and only when some lie beyond its cells,
// on one for the points' largest coordinate; false when memory is short.
Bool FindMergeTargets(const Vector* points, Int32 count, Float tolerance, Int32* target)
{
    const Searched near = SearchPoints(points, count, tolerance, CellGrid(tolerance, 1.0), target);
    if (near != Searched::beyond)
        return near == Searched::done;
    const CellGrid wide(tolerance, LargestCoordinate(points, count));
    return SearchPoints(points, count, tolerance, wide, target) == Searched::done;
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

// Polygon p on the new point indices, before its reshaping.
CPolygon Renumbered(const CPolygon& p, const Int32* newIndex)
{
    return CPolygon(newIndex[p.a], newIndex[p.b], newIndex[p.c], newIndex[p.d]);
}

// The new indices of polygons asked for in rising order: each is the number of kept polygons
// below it, counted on from the last one asked for.
class KeptPolygonCount
{
  public:
    explicit KeptPolygonCount(const UChar* shape) : shape_(shape) {}
    Int32 Below(Int32 polygon)
    {
        assert(polygon >= counted_);
        for (; counted_ < polygon; ++counted_)
            kept_ += shape_[counted_] != kRemoved;
        return kept_;
    }

  private:
    const UChar* shape_;
    Int32 counted_ = 0, kept_ = 0;
};

// The selections of the kept points, polygons and sides, on their new indices. newIndex
// answers for every point, merged ones too, the new index of the point it ends up as.
void CarrySelections(const PolygonObject& mesh, const Int32* newIndex, const UChar* shape,
                     MeshRebuild& rebuild)
{
    ForEachSelected(*mesh.GetPointS(), mesh.GetPointCount(),
                    [&](Int32 i)
                    {
                        if (newIndex[i] >= 0)
                            rebuild.PointSelection()->Select(newIndex[i]);
                    });
    const Int32 polygonCount = mesh.GetPolygonCount();
    KeptPolygonCount selectedPolygons(shape);
    ForEachSelected(*mesh.GetPolygonS(), polygonCount,
                    [&](Int32 p)
                    {
                        if (shape[p] != kRemoved)
                            rebuild.PolygonSelection()->Select(selectedPolygons.Below(p));
                    });
    const CPolygon* polygons = mesh.GetPolygonR();
    KeptPolygonCount selectedSides(shape);
    ForEachSelected(*mesh.GetEdgeS(), 4 * static_cast<Int64>(polygonCount),
                    [&](Int32 edge)
                    {
                        const Int32 p = edge / 4, k = edge % 4;
                        if (shape[p] == kRemoved)
                            return;
                        const CPolygon q = Renumbered(polygons[p], newIndex);
                        const Int32 side =
                            shape[p] == kSameShape ? k : MatchingSide(q, k, Reshaped(q, shape[p]));
                        if (side >= 0)
                            rebuild.EdgeSelection()->Select(4 * selectedSides.Below(p) + side);
                    });
}

// How many polygons stay, and how many of them change their shape.
struct Shaped
{
    Int32 kept = 0, reshaped = 0;
};

// Numbers the points each point ends up as, in place: index comes in as each point's merge
// target (never above the point) and leaves as the new index of that target, the kept points
// numbered in order; answers their count.
Int32 NumberMergedPoints(Int32 pointCount, Int32* index)
{
    Int32 kept = 0;
    for (Int32 i = 0; i < pointCount; ++i)
    {
        // Without a branch, as merged points come in no order: index[target] is already the
        // target's new index for a merged point.
        const Int32 target = index[i];
        const Bool keep = target == i;
        index[i] = keep ? kept : index[target];
        kept += keep;
    }
    return kept;
}

// Fills shape for each polygon on the merged points (newIndex: the new index of the point each
// point ends up as), writes the kept ones on those indices, reshaped, to to, and marks in used
// (when not null) the new points they name. One pass: each polygon is read once. The arrays
// come in as plain pointers, so that the byte stores do not make the compiler read the others
// anew.
Shaped ShapeAndWritePolygons(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount,
                             const Int32* newIndex, Bool clean, UChar* shape, Bool* used,
                             CPolygon* to)
{
    Shaped shaped;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        assert(CornersWithin(p, pointCount));
        const CPolygon q = Renumbered(p, newIndex);
        const UChar s = PolygonShape(q, clean);
        shape[i] = s;
        if (s == kRemoved)
            continue;
        to[shaped.kept++] = Reshaped(q, s);
        shaped.reshaped += s != kSameShape;
        if (used)
            used[q.a] = used[q.b] = used[q.c] = used[q.d] = true;
    }
    return shaped;
}

// Drops the points that no kept polygon uses (used, by new index, for count points) from the
// numbering: newIndex (for pointCount points) and the corners of the polygons move to the
// indices of the used points, -1 for an unused one. Answers the count of used points, count
// itself (with nothing changed) when all are used, -1 when memory is short.
Int32 DropUnusedPoints(const Bool* used, Int32 count, Int32 pointCount, Int32* newIndex,
                       CPolygon* polygons, Int32 polygonCount)
{
    const Bool* end = used + count;
    const Bool* firstUnused = std::find(used, end, false);
    if (firstUnused == end)
        return count;
    const Int32 usedBefore = static_cast<Int32>(firstUnused - used);
    // Mostly only the last points fall out of use (the room a command left at the end): the
    // others keep their numbers.
    if (std::find(firstUnused, end, true) == end)
    {
        for (Int32 i = 0; i < pointCount; ++i)
            newIndex[i] = newIndex[i] < usedBefore ? newIndex[i] : -1;
        return usedBefore;
    }
    Block<Int32> remap(count, BlockFill::none);
    if (!remap.ok)
        return -1;
    Int32 usedCount = 0;
    for (Int32 k = 0; k < count; ++k)
        remap.data[k] = used[k] ? usedCount++ : -1;
    for (Int32 i = 0; i < pointCount; ++i)
        newIndex[i] = remap.data[newIndex[i]];
    for (Int32 i = 0; i < polygonCount; ++i)
        polygons[i] = Renumbered(polygons[i], remap.data);
    return usedCount;
}

// Moves the kept points run by run to their new indices in to, which may be points itself (each
// goes to an index at or below its old one): most of them keep their neighbours, and in place
// most keep their index too.
void MoveKeptPoints(const Vector* points, Int32 pointCount, const Int32* newIndex, Vector* to)
{
    for (Int32 i = 0, kept = 0; i < pointCount;)
    {
        if (newIndex[i] != kept)
        {
            ++i;
            continue;
        }
        Int32 end = i + 1;
        while (end < pointCount && newIndex[end] == kept + (end - i))
            ++end;
        if (to + kept != points + i)
            std::memmove(static_cast<void*>(to + kept), points + i,
                         sizeof(Vector) * static_cast<size_t>(end - i));
        kept += end - i;
        i = end;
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

    // Step 1: the point each point merges into (later: the new index of that point, or -1).
    Block<Int32> newIndex(pointCount, BlockFill::none);
    Block<UChar> shape(polygonCount, BlockFill::none);
    Block<Bool> used(settings.unusedPoints ? pointCount : 0);
    if (!newIndex.ok || !shape.ok || !used.ok)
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

    // Step 2: the points each point ends up as, numbered in order as if every kept point stayed
    // in use; it mostly does.
    const Int32 mergedCount = NumberMergedPoints(pointCount, newIndex.data);

    // Step 3: what becomes of each polygon on the merged points, written as it is worked out.
    MeshRebuild rebuild(mesh);
    if (!rebuild.ReserveAtMost(mergedCount, polygonCount))
        return false;
    const Shaped shaped =
        ShapeAndWritePolygons(polygons, polygonCount, pointCount, newIndex.data, settings.polygons,
                              shape.data, used.data, rebuild.Polygons());

    // Step 4: the points left unused, when asked, go from the numbering.
    const Int32 newPointCount =
        used.data ? DropUnusedPoints(used.data, mergedCount, pointCount, newIndex.data,
                                     rebuild.Polygons(), shaped.kept)
                  : mergedCount;

    // Step 5: the rest of the new geometry and selections, put in place at once. When every
    // polygon stays, the UVW records do too and only the reshaped ones change, in place.
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    const Bool keepUvws = shaped.kept == polygonCount && oldUvwCount == polygonCount;
    // A tag with a record for every polygon gives every kept polygon its record.
    const MeshRebuild::UvwRecords uvwRecords = keepUvws ? MeshRebuild::UvwRecords::kept
                                               : oldUvwCount >= polygonCount
                                                   ? MeshRebuild::UvwRecords::written
                                                   : MeshRebuild::UvwRecords::zero;
    if (newPointCount < 0 || !rebuild.Settle(newPointCount, shaped.kept, uvwRecords))
        return false;
    UVWStruct* uvws = rebuild.Uvws();
    if (uvws && !(keepUvws && shaped.reshaped == 0))
        WriteUvws(rebuild.OldUvws(), std::min(oldUvwCount, polygonCount), shape.data, keepUvws,
                  uvws);
    CarrySelections(mesh, newIndex.data, shape.data, rebuild);
    // Last, as the points may now move within the mesh's own array.
    rebuild.TakeOwnPoints();
    MoveKeptPoints(points, pointCount, newIndex.data, rebuild.Points());
    rebuild.Commit();
    return true;
}
