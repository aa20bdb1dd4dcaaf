#include "multipatch/flood_fill.h"

#include "corvella/host_blocks.h"
#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/side_adjacency.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace
{

constexpr Int64 kFirstCapacity = 1024;

// The polygons still to descend into, the next one on top. A polygon's neighbours are
// pushed last side first when it is entered; one that has been visited by the time it comes
// to the top is passed over, which is the depth-first order of descending side by side.
class FillStack
{
  public:
    // Room for four more entries.
    Bool Reserve() { return size_ + 4 <= capacity_ || Grow(); }
    // After Reserve, at most four times: pushes polygon when push is true.
    void PushIf(Int32 polygon, Bool push)
    {
        entries_[size_] = polygon;
        size_ += push;
    }
    Bool Empty() const { return size_ == 0; }
    Int32 Pop() { return entries_[--size_]; }

  private:
    Bool Grow()
    {
        const Int64 capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
        HostBlock<Int32> entries(NewMem<Int32>(capacity));
        if (!entries)
        {
            RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
            return false;
        }
        if (size_ > 0)
            std::memcpy(entries.get(), entries_.get(),
                        static_cast<std::size_t>(size_) * sizeof(Int32));
        entries_ = std::move(entries);
        capacity_ = capacity;
        return true;
    }

    HostBlock<Int32> entries_;
    Int64 size_ = 0;
    Int64 capacity_ = 0;
};

// One bit per polygon: whether it has a corner on the chain, taken from the polygons the
// adjacency lists round the new points. Only these can have a chain side, and they are few,
// so the fill reads no other polygon's corners.
class ChainPolygons
{
  public:
    Bool Init(const SideAdjacency& adjacency, Int32 firstNew)
    {
        words_ = AllocHostBlock<UInt64>((Int64{adjacency.PolygonCount()} + 63) / 64);
        if (!words_)
        {
            RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
            return false;
        }
        for (Int32 point = std::max(firstNew, 0); point < adjacency.ListedEnd(); ++point)
        {
            const Int32* list = nullptr;
            Int32 count = 0;
            adjacency.GetPointPolys(point, &list, &count);
            for (Int32 i = 0; i < count; ++i)
                words_[list[i] >> 6] |= UInt64{1} << (list[i] & 63);
        }
        return true;
    }

    Bool Has(Int32 polygon) const { return (words_[polygon >> 6] >> (polygon & 63)) & 1; }

  private:
    HostBlock<UInt64> words_;
};

// Whether side s of p joins two new points next to each other on the chain.
Bool IsChainSide(const CPolygon& p, Int32 side, Int32 firstNew, Int32 wrap)
{
    const Int32 from = PolygonCorner(p, side);
    const Int32 to = PolygonCorner(p, side + 1);
    if (from < firstNew || to < firstNew)
        return false;
    const Int64 gap = from > to ? static_cast<Int64>(from) - to : static_cast<Int64>(to) - from;
    return gap != 0 && (gap == 1 || gap == wrap);
}

// Labels p's unvisited neighbours from p's state, side by side, and pushes them for the
// descent, side 0 on top. records are the adjacency's four entries per polygon.
void Enter(const CPolygon* polygons, const Int32* records, Int32 p, Int32 firstNew, Int32 wrap,
           UChar* flags, const ChainPolygons& chain, FillStack& stack)
{
    const Int32* across = records + 4 * Int64{p};
    const UChar inside = flags[p] & CUT_FLAG_INSIDE;
    const Bool onChain = chain.Has(p);
    // A label never marks a polygon visited, so which neighbours are open holds for the pushes.
    Bool open[4];
    for (Int32 side = 0; side < 4; ++side)
    {
        const Int32 q = across[side];
        open[side] = q >= 0 && !(flags[q] & CUT_FLAG_VISITED);
        if (!open[side])
            continue;
        // The fill goes on with one of these neighbours: its record is fetched meanwhile,
        // which on a large mesh is far from p's.
        __builtin_prefetch(records + 4 * Int64{q});
        if (!onChain || !IsChainSide(polygons[p], side, firstNew, wrap))
            flags[q] = inside;
        else if (!inside)
            flags[q] = CUT_FLAG_INSIDE;
    }
    for (Int32 side = 3; side >= 0; --side)
        stack.PushIf(across[side], open[side]);
}

} // namespace

Bool FloodFillInside(const CPolygon* polygons, Int32 seed, Int32 firstNew, Int32 wrap, UChar* flags,
                     const SideAdjacency& adjacency)
{
    assert(adjacency.ListedFrom() <= std::max(firstNew, 0) || firstNew >= adjacency.ListedEnd());
    if (seed < 0 || seed >= adjacency.PolygonCount())
        return true;
    ChainPolygons chain;
    if (!chain.Init(adjacency, firstNew))
        return false;
    FillStack stack;
    // Read through a pointer of the fill's own, which the flag writes (char writes, which may
    // alias anything) do not make the compiler fetch again.
    const Int32* const records = adjacency.Across(0);
    Int32 p = seed;
    for (;;)
    {
        if (!stack.Reserve())
            return false;
        Enter(polygons, records, p, firstNew, wrap, flags, chain, stack);
        do
        {
            if (stack.Empty())
                return true;
            p = stack.Pop();
        } while (flags[p] & CUT_FLAG_VISITED);
        flags[p] |= CUT_FLAG_VISITED;
    }
}
