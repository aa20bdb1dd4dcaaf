#include "multipatch/flood_fill.h"

#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/side_adjacency.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr Int64 kFirstCapacity = 1024;

// The polygons still to descend into, the next one on top. A polygon's neighbours are
// pushed last side first when it is entered; one that has been visited by the time it comes
// to the top is passed over, which is the depth-first order of descending side by side.
class FillStack
{
  public:
    FillStack() = default;
    FillStack(const FillStack&) = delete;
    FillStack& operator=(const FillStack&) = delete;
    ~FillStack() { DeleteMem(entries_); }

    // Room for four more entries.
    Bool Reserve() { return size_ + 4 <= capacity_ || Grow(); }
    // After Reserve, at most four times.
    void Push(Int32 polygon) { entries_[size_++] = polygon; }
    Bool Empty() const { return size_ == 0; }
    Int32 Pop() { return entries_[--size_]; }

  private:
    Bool Grow()
    {
        const Int64 capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
        Int32* entries = NewMem<Int32>(capacity);
        if (!entries)
        {
            RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
            return false;
        }
        if (size_ > 0)
            std::memcpy(entries, entries_, static_cast<std::size_t>(size_) * sizeof(Int32));
        DeleteMem(entries_);
        entries_ = entries;
        capacity_ = capacity;
        return true;
    }

    Int32* entries_ = nullptr;
    Int64 size_ = 0;
    Int64 capacity_ = 0;
};

// Whether side s of p joins two new points next to each other on the chain.
Bool IsChainSide(const Int32 corners[5], Int32 side, Int32 firstNew, Int32 wrap)
{
    const Int32 from = corners[side];
    const Int32 to = corners[side + 1];
    if (from < firstNew || to < firstNew)
        return false;
    const Int64 gap = from > to ? static_cast<Int64>(from) - to : static_cast<Int64>(to) - from;
    return gap != 0 && (gap == 1 || gap == wrap);
}

// Labels p's unvisited neighbours from p's state, side by side, and pushes them for the
// descent, side 0 on top. Only a polygon with a corner on the chain can have a chain side.
void Enter(const CPolygon* polygons, Int32 p, Int32 firstNew, Int32 wrap, UChar* flags,
           const SideAdjacency& adjacency, FillStack& stack)
{
    const Int32* across = adjacency.Across(p);
    const UChar inside = flags[p] & CUT_FLAG_INSIDE;
    const CPolygon& polygon = polygons[p];
    const Int32 corners[5] = {polygon.a, polygon.b, polygon.c, polygon.d, polygon.a};
    const Bool onChain = std::max({polygon.a, polygon.b, polygon.c, polygon.d}) >= firstNew;
    Int32 unvisited[4];
    Int32 count = 0;
    for (Int32 side = 0; side < 4; ++side)
    {
        const Int32 q = across[side];
        if (q < 0 || (flags[q] & CUT_FLAG_VISITED))
            continue;
        // The fill goes on with one of these neighbours: their records are fetched meanwhile,
        // which on a large mesh are far from p's.
        __builtin_prefetch(adjacency.Across(q));
        __builtin_prefetch(polygons + q);
        unvisited[count++] = q;
        if (!onChain || !IsChainSide(corners, side, firstNew, wrap))
            flags[q] = inside;
        else if (!inside)
            flags[q] = CUT_FLAG_INSIDE;
    }
    while (count > 0)
        stack.Push(unvisited[--count]);
}

} // namespace

Bool FloodFillInside(const CPolygon* polygons, Int32 seed, Int32 firstNew, Int32 wrap, UChar* flags,
                     const SideAdjacency& adjacency)
{
    if (seed < 0 || seed >= adjacency.PolygonCount())
        return true;
    FillStack stack;
    Int32 p = seed;
    for (;;)
    {
        if (!stack.Reserve())
            return false;
        Enter(polygons, p, firstNew, wrap, flags, adjacency, stack);
        do
        {
            if (stack.Empty())
                return true;
            p = stack.Pop();
        } while (flags[p] & CUT_FLAG_VISITED);
        flags[p] |= CUT_FLAG_VISITED;
    }
}
