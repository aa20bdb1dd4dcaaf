#include "host/mesh/neighbor.h"

#include "mesh_blocks.h"
#include "polygon_corners.h"

#include <utility>

namespace
{

// The first side found of each edge, by its two points in either order: an open-addressed
// table in host memory.
class EdgeTable
{
  public:
    explicit EdgeTable(Int64 sides) : capacity_(Capacity(sides)), slots_(capacity_) {}
    Bool Ready() const { return slots_.ok; }

    // The side (4 x polygon + k) first entered for the edge of points p and q, or -1 after
    // entering side as that first one.
    Int64 FindOrAdd(Int32 p, Int32 q, Int64 side)
    {
        const UInt64 key = Key(p, q);
        const UInt64 mask = static_cast<UInt64>(capacity_ - 1);
        for (UInt64 i = Hash(key) & mask;; i = (i + 1) & mask)
        {
            Slot& slot = slots_.data[i];
            if (slot.used && slot.key == key)
                return slot.side;
            if (!slot.used)
            {
                slot = Slot{key, side, true};
                return -1;
            }
        }
    }

  private:
    struct Slot
    {
        UInt64 key;
        Int64 side;
        Bool used;
    };

    static Int64 Capacity(Int64 sides)
    {
        Int64 capacity = 16;
        while (capacity < 2 * sides)
            capacity *= 2;
        return capacity;
    }
    static UInt64 Key(Int32 p, Int32 q)
    {
        const UInt32 low = static_cast<UInt32>(p < q ? p : q);
        const UInt32 high = static_cast<UInt32>(p < q ? q : p);
        return static_cast<UInt64>(low) << 32 | high;
    }
    static UInt64 Hash(UInt64 key)
    {
        key *= 0x9e3779b97f4a7c15ull;
        return key ^ (key >> 29);
    }

    Int64 capacity_;
    Block<Slot> slots_;
};

Bool Counts(const BaseSelect* selection, Int32 polygon)
{
    return !selection || selection->IsSelected(polygon);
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

    // Step 1: the sides and the polygons across them.
    Block<PolyInfo> info(polygonCount);
    EdgeTable edges(4 * static_cast<Int64>(polygonCount));
    Block<Int32> pointStart(static_cast<Int64>(pointCount) + 1);
    if (!info.ok || !edges.Ready() || !pointStart.ok)
        return false;
    Int32 edgeCount = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        PolyInfo& record = info.data[i];
        for (Int32 k = 0; k < 4; ++k)
        {
            record.face[k] = -1;
            record.mark[k] = true;
        }
        if (!Counts(selection, i))
            continue;
        const CPolygon& p = polygons[i];
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 start = Corner(p, k), end = Corner(p, (k + 1) % 4);
            if (start == end)
                continue;
            const Int64 first = edges.FindOrAdd(start, end, 4 * static_cast<Int64>(i) + k);
            record.mark[k] = first >= 0;
            if (first < 0)
            {
                ++edgeCount;
                continue;
            }
            PolyInfo& other = info.data[first / 4];
            if (other.face[first % 4] < 0 && first / 4 != i)
            {
                other.face[first % 4] = i;
                record.face[k] = static_cast<Int32>(first / 4);
            }
        }
    }

    // Step 2: the polygons around each point, each once per point.
    auto eachPoint = [&](Int32 i, auto&& visit)
    {
        const CPolygon& p = polygons[i];
        for (Int32 k = 0; k < 4; ++k)
        {
            Bool seen = false;
            for (Int32 j = 0; j < k; ++j)
                seen = seen || Corner(p, j) == Corner(p, k);
            if (!seen)
                visit(Corner(p, k));
        }
    };
    for (Int32 i = 0; i < polygonCount; ++i)
        if (Counts(selection, i))
            eachPoint(i, [&](Int32 point) { ++pointStart.data[point + 1]; });
    for (Int32 point = 0; point < pointCount; ++point)
        pointStart.data[point + 1] += pointStart.data[point];
    Block<Int32> pointPolys(pointStart.data[pointCount]);
    Block<Int32> fill(pointCount);
    if (!pointPolys.ok || !fill.ok)
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
        if (Counts(selection, i))
            eachPoint(i, [&](Int32 point)
                      { pointPolys.data[pointStart.data[point] + fill.data[point]++] = i; });

    std::swap(info_, info.data);
    std::swap(pointStart_, pointStart.data);
    std::swap(pointPolys_, pointPolys.data);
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
