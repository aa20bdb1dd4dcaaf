#include "multipatch/cut_polygon_index.h"

#include "multipatch/cut_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr Float kRounding = 1e-8;      // relative reach of rounding in the scans' tests
constexpr Float kIllConditioned = 1e6; // a triangle amplifying rounding more is always tried
constexpr Float kParallelReach = 1.0;  // how far across a segment its parallel substitutes reach
constexpr Float kDeterminantTolerance = 0.0001; // the triangle test's own
constexpr Float kUsableDirection = 0.0001;      // the line routine's own
constexpr Int32 kMostCellsPerItem = 64;

Bool IsEmptySlot(const CPolygon& p)
{
    return p.a == 0 && p.b == 0;
}

Int32 Corner(const CPolygon& p, Int32 k)
{
    switch (k & 3)
    {
    case 0:
        return p.a;
    case 1:
        return p.b;
    case 2:
        return p.c;
    default:
        return p.d;
    }
}

Int32 CornerCount(const CPolygon& p)
{
    return p.c == p.d ? 3 : 4;
}

UInt64 EdgeKey(Int32 from, Int32 to)
{
    return (static_cast<UInt64>(static_cast<UInt32>(from)) << 32 | static_cast<UInt32>(to)) + 1;
}

UInt64 Spread(UInt64 key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

Bool IsFiniteBox(Float minX, Float minY, Float maxX, Float maxY)
{
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

// How much one triangle of the two-sided line test amplifies rounding: the hit's error in the
// plane is about eps times this times the coordinates' size. 0 for a triangle the test never
// hits (the same determinant as the test's).
Float Amplification(const Vector& d, const Vector& v0, const Vector& v1, const Vector& v2)
{
    const Vector e1 = v1 - v0;
    const Vector e2 = v2 - v0;
    const Float det = Dot(Cross(d, e2), e1);
    if (det > -kDeterminantTolerance && det < kDeterminantTolerance)
        return 0.0;
    return d.GetLength() * e2.GetLength() * (e1.GetLength() + e2.GetLength()) / std::fabs(det);
}

} // namespace

CutPolygonIndex::~CutPolygonIndex()
{
    Clear();
}

void CutPolygonIndex::ClearGrid(Grid& grid)
{
    DeleteMem(grid.cellStart);
    DeleteMem(grid.items);
    DeleteMem(grid.always);
    grid = Grid();
}

void CutPolygonIndex::Clear()
{
    DeleteMem(edgeKeys_);
    DeleteMem(edgeValues_);
    edgeMask_ = 0;
    ClearGrid(castGrid_);
    ClearGrid(borderGrid_);
    DeleteMem(polygonIds_);
    DeleteMem(borderEdges_);
    DeleteMem(scratch_);
    polygonIdCount_ = 0;
    borderEdgeCount_ = 0;
    scratchSize_ = 0;
    firstSteepEdge_ = -1;
    count_ = 0;
}

Bool CutPolygonIndex::Init(const Vector* points, const CPolygon* polygons, Int32 count,
                           const Vector& direction, const Matrix& m)
{
    Clear();
    if (count < 0)
        return false;
    points_ = points;
    polygons_ = polygons;
    count_ = count;
    direction_ = direction;
    m_ = m;
    const Vector unit = direction.GetNormalized();
    const Vector helper = std::fabs(unit.x) < 0.6 ? Vector(1, 0, 0) : Vector(0, 1, 0);
    across1_ = Cross(unit, helper).GetNormalized();
    across2_ = Cross(unit, across1_);
    if (BuildEdgeMap() && BuildCastGrid() && BuildBorderGrid())
    {
        const Int64 castItems = castGrid_.cellStart[castGrid_.columns * castGrid_.rows];
        const Int64 borderItems = borderGrid_.cellStart[borderGrid_.columns * borderGrid_.rows];
        scratchSize_ = std::max(
            {castItems + castGrid_.alwaysCount, borderItems + borderGrid_.alwaysCount,
             static_cast<Int64>(polygonIdCount_), static_cast<Int64>(borderEdgeCount_), Int64(1)});
        scratch_ = NewMem<Int32>(scratchSize_);
        if (scratch_)
            return true;
    }
    Clear();
    return false;
}

Bool CutPolygonIndex::BuildEdgeMap()
{
    UInt64 capacity = 16;
    while (capacity < 8 * static_cast<UInt64>(count_))
        capacity *= 2;
    edgeKeys_ = NewMemClear<UInt64>(static_cast<Int64>(capacity));
    edgeValues_ = NewMem<Int32>(static_cast<Int64>(capacity));
    if (!edgeKeys_ || !edgeValues_)
        return false;
    edgeMask_ = capacity - 1;
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (k == 2 && p.c == p.d)
                continue;
            const UInt64 key = EdgeKey(Corner(p, k), Corner(p, k + 1));
            UInt64 slot = Spread(key) & edgeMask_;
            while (edgeKeys_[slot] != 0 && edgeKeys_[slot] != key)
                slot = (slot + 1) & edgeMask_;
            if (edgeKeys_[slot] != 0)
                continue; // the lower edge keeps the slot, as the scan finds it first
            edgeKeys_[slot] = key;
            edgeValues_[slot] = 4 * i + k;
        }
    }
    return true;
}

Int32 CutPolygonIndex::FindPolygonEdge(Int32 from, Int32 to) const
{
    if (!edgeKeys_)
        return -1;
    const UInt64 key = EdgeKey(from, to);
    for (UInt64 slot = Spread(key) & edgeMask_; edgeKeys_[slot] != 0; slot = (slot + 1) & edgeMask_)
        if (edgeKeys_[slot] == key)
            return edgeValues_[slot];
    return -1;
}

Bool CutPolygonIndex::FillGrid(Grid& grid, const Box* boxes, const Int32* ids, Int32 count)
{
    Float minX = std::numeric_limits<Float>::infinity();
    Float minY = minX;
    Float maxX = -minX;
    Float maxY = -minX;
    Int32 finite = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        const Box& b = boxes[i];
        if (!IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
            continue;
        ++finite;
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    const Float width = finite ? maxX - minX : 0.0;
    const Float height = finite ? maxY - minY : 0.0;
    Float cell = std::sqrt(width * height / std::max(finite, 1));
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = std::max(width, height) / std::max(finite, 1);
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    const Float cellLimit = 4.0 * finite + 16.0;
    while ((std::floor(width / cell) + 1.0) * (std::floor(height / cell) + 1.0) > cellLimit)
        cell *= 2.0;
    grid.minX = finite ? minX : 0.0;
    grid.minY = finite ? minY : 0.0;
    grid.cellSize = cell;
    grid.columns = static_cast<Int32>(std::floor(width / cell)) + 1;
    grid.rows = static_cast<Int32>(std::floor(height / cell)) + 1;
    const Int64 cells = static_cast<Int64>(grid.columns) * grid.rows;
    grid.cellStart = NewMemClear<Int32>(cells + 1);
    grid.always = NewMem<Int32>(std::max(count, 1));
    if (!grid.cellStart || !grid.always)
        return false;
    auto range = [&](const Box& b, Int32& c0, Int32& r0, Int32& c1, Int32& r1)
    {
        auto at = [&](Float v, Float origin, Int32 n)
        { return static_cast<Int32>(std::clamp(std::floor((v - origin) / cell), 0.0, n - 1.0)); };
        c0 = at(b.minX, grid.minX, grid.columns);
        c1 = at(b.maxX, grid.minX, grid.columns);
        r0 = at(b.minY, grid.minY, grid.rows);
        r1 = at(b.maxY, grid.minY, grid.rows);
    };
    auto placed = [&](const Box& b)
    {
        if (!IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
            return false;
        Int32 c0, r0, c1, r1;
        range(b, c0, r0, c1, r1);
        return static_cast<Int64>(c1 - c0 + 1) * (r1 - r0 + 1) <= kMostCellsPerItem;
    };
    // Two passes: count per cell, then fill in rising item order.
    for (Int32 i = 0; i < count; ++i)
    {
        if (!placed(boxes[i]))
            continue;
        Int32 c0, r0, c1, r1;
        range(boxes[i], c0, r0, c1, r1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
                ++grid.cellStart[static_cast<Int64>(r) * grid.columns + c + 1];
    }
    for (Int64 c = 0; c < cells; ++c)
        grid.cellStart[c + 1] += grid.cellStart[c];
    grid.items = NewMem<Int32>(std::max<Int64>(grid.cellStart[cells], 1));
    Int32* fill = NewMem<Int32>(cells);
    if (!grid.items || !fill)
    {
        DeleteMem(fill);
        return false;
    }
    for (Int64 c = 0; c < cells; ++c)
        fill[c] = grid.cellStart[c];
    for (Int32 i = 0; i < count; ++i)
    {
        if (!placed(boxes[i]))
        {
            grid.always[grid.alwaysCount++] = ids[i];
            continue;
        }
        Int32 c0, r0, c1, r1;
        range(boxes[i], c0, r0, c1, r1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
                grid.items[fill[static_cast<Int64>(r) * grid.columns + c]++] = ids[i];
    }
    DeleteMem(fill);
    return true;
}

Bool CutPolygonIndex::BuildCastGrid()
{
    polygonIds_ = NewMem<Int32>(std::max(count_, 1));
    Box* boxes = NewMem<Box>(std::max(count_, 1));
    if (!polygonIds_ || !boxes)
    {
        DeleteMem(boxes);
        return false;
    }
    Float scale = 0.0;
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < CornerCount(p); ++k)
        {
            const Vector& v = points_[Corner(p, k)];
            scale = std::max({scale, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        }
    }
    castMargin_ = kRounding * (1.0 + scale);
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        const Vector& a = points_[p.a];
        Float amplification = Amplification(direction_, a, points_[p.b], points_[p.c]);
        if (p.c != p.d)
            amplification =
                std::max(amplification, Amplification(direction_, a, points_[p.c], points_[p.d]));
        Box b{std::numeric_limits<Float>::infinity(), std::numeric_limits<Float>::infinity(),
              -std::numeric_limits<Float>::infinity(), -std::numeric_limits<Float>::infinity()};
        for (Int32 k = 0; k < CornerCount(p); ++k)
        {
            const Vector& v = points_[Corner(p, k)];
            const Float x = Dot(v, across1_);
            const Float y = Dot(v, across2_);
            b = Box{std::min(b.minX, x), std::min(b.minY, y), std::max(b.maxX, x),
                    std::max(b.maxY, y)};
        }
        if (!(amplification <= kIllConditioned) || !IsFinite(direction_))
            b = Box{nan, nan, nan, nan};
        b = Box{b.minX - castMargin_, b.minY - castMargin_, b.maxX + castMargin_,
                b.maxY + castMargin_};
        boxes[polygonIdCount_] = b;
        polygonIds_[polygonIdCount_++] = i;
    }
    const Bool filled = FillGrid(castGrid_, boxes, polygonIds_, polygonIdCount_);
    DeleteMem(boxes);
    return filled;
}

Bool CutPolygonIndex::BuildBorderGrid()
{
    Int64 sides = 0;
    for (Int32 i = 0; i < count_; ++i)
        if (!IsEmptySlot(polygons_[i]))
            sides += CornerCount(polygons_[i]);
    borderEdges_ = NewMem<Int32>(std::max<Int64>(sides, 1));
    Box* boxes = NewMem<Box>(std::max<Int64>(sides, 1));
    if (!borderEdges_ || !boxes)
    {
        DeleteMem(boxes);
        return false;
    }
    Float scale = 0.0;
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            if ((k == 2 && p.c == p.d) || FindPolygonEdge(Corner(p, k + 1), Corner(p, k)) >= 0)
                continue;
            // The same arithmetic as the crossing test's.
            const Vector from = m_ * points_[Corner(p, k)];
            const Vector along = m_ * points_[Corner(p, k + 1)] - from;
            const Vector to = from + along;
            if (firstSteepEdge_ < 0 && !(std::fabs(along.x) > kUsableDirection))
                firstSteepEdge_ = 4 * i + k;
            boxes[borderEdgeCount_] = Box{std::min(from.x, to.x), std::min(from.y, to.y),
                                          std::max(from.x, to.x), std::max(from.y, to.y)};
            borderEdges_[borderEdgeCount_++] = 4 * i + k;
            if (std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) &&
                std::isfinite(to.y))
                scale = std::max({scale, std::fabs(from.x), std::fabs(from.y), std::fabs(to.x),
                                  std::fabs(to.y)});
        }
    }
    borderMargin_ = kRounding * (1.0 + scale);
    for (Int32 s = 0; s < borderEdgeCount_; ++s)
    {
        Box& b = boxes[s];
        b = Box{b.minX - borderMargin_, b.minY - borderMargin_ - kParallelReach,
                b.maxX + borderMargin_, b.maxY + borderMargin_ + kParallelReach};
    }
    const Bool filled = FillGrid(borderGrid_, boxes, borderEdges_, borderEdgeCount_);
    DeleteMem(boxes);
    return filled;
}

Int32 CutPolygonIndex::Candidates(const Grid& grid, const Box& box, const Int32* fallback,
                                  Int32 fallbackCount) const
{
    if (!IsFiniteBox(box.minX, box.minY, box.maxX, box.maxY))
    {
        std::copy(fallback, fallback + fallbackCount, scratch_);
        return fallbackCount;
    }
    auto at = [&](Float v, Float origin, Int32 n) {
        return static_cast<Int32>(
            std::clamp(std::floor((v - origin) / grid.cellSize), 0.0, n - 1.0));
    };
    const Int32 c0 = at(box.minX, grid.minX, grid.columns);
    const Int32 c1 = at(box.maxX, grid.minX, grid.columns);
    const Int32 r0 = at(box.minY, grid.minY, grid.rows);
    const Int32 r1 = at(box.maxY, grid.minY, grid.rows);
    Int64 n = 0;
    std::copy(grid.always, grid.always + grid.alwaysCount, scratch_);
    n += grid.alwaysCount;
    for (Int32 r = r0; r <= r1; ++r)
        for (Int32 c = c0; c <= c1; ++c)
        {
            const Int64 cell = static_cast<Int64>(r) * grid.columns + c;
            for (Int32 k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k)
                scratch_[n++] = grid.items[k];
        }
    std::sort(scratch_, scratch_ + n);
    return static_cast<Int32>(std::unique(scratch_, scratch_ + n) - scratch_);
}

Bool CutPolygonIndex::RayCastPolygons(const Vector& origin, ConstUVWHandle uvwTag, Vector& hit,
                                      Int32& polygon, Vector& uvw) const
{
    if (!scratch_)
        return false;
    const Float x = Dot(origin, across1_);
    const Float y = Dot(origin, across2_);
    const Float reach = castMargin_ + kRounding * (1.0 + origin.GetLength());
    const Int32 n = Candidates(castGrid_, Box{x - reach, y - reach, x + reach, y + reach},
                               polygonIds_, polygonIdCount_);
    for (Int32 k = 0; k < n; ++k)
        if (::RayCastPolygons(points_, polygons_, scratch_[k], 1, origin, direction_, uvwTag, hit,
                              polygon, uvw))
            return true;
    return false;
}

Bool CutPolygonIndex::FindCrossedBorderSide(const Vector& segmentStart, const Vector& segmentEnd,
                                            ConstUVWHandle uvwTag, Vector& point, Int32& edge,
                                            Vector& uvw) const
{
    if (!scratch_)
        return false;
    const Vector start = m_ * segmentStart;
    const Vector e = m_ * segmentEnd - start;
    // The scan carries the line routine's guard on e from the first steep open side on.
    Vector guarded = e;
    if (std::fabs(guarded.x) < kUsableDirection)
        guarded.x = kUsableDirection;
    const Vector end = start + e;
    const Vector guardedEnd = start + guarded;
    const Float reach =
        borderMargin_ + kRounding * (1.0 + start.GetLength() + e.GetLength() + guarded.GetLength());
    const Box box{std::min({start.x, end.x, guardedEnd.x}) - reach,
                  std::min({start.y, end.y, guardedEnd.y}) - reach,
                  std::max({start.x, end.x, guardedEnd.x}) + reach,
                  std::max({start.y, end.y, guardedEnd.y}) + reach};
    const Int32 n = Candidates(borderGrid_, box, borderEdges_, borderEdgeCount_);
    for (Int32 k = 0; k < n; ++k)
    {
        const Int32 candidate = scratch_[k];
        Vector direction = firstSteepEdge_ >= 0 && candidate >= firstSteepEdge_ ? guarded : e;
        Float t = 0.0;
        if (!CrossesPolygonSide(points_, polygons_[candidate / 4], candidate % 4, start, direction,
                                m_, t))
            continue;
        PointOnPolygonSide(points_, polygons_, candidate / 4, candidate % 4, t, uvwTag, point, uvw);
        edge = candidate;
        return true;
    }
    return false;
}
