#include "multipatch/flood_fill.h"

#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/side_adjacency.h"

#include <cstring>

namespace
{

// One polygon on the fill's stack: its neighbours (the record stays put while the fill runs)
// and the next side to descend through.
struct FillFrame
{
    const Int32* across;
    Int32 next;
};

constexpr Int64 kFirstCapacity = 1024;

Bool IsChainSide(const CPolygon& p, Int32 side, Int32 firstNew, Int32 wrap)
{
    const Int32 from = PolygonCorner(p, side);
    const Int32 to = PolygonCorner(p, side + 1);
    if (from < firstNew || to < firstNew)
        return false;
    const Int64 gap = from > to ? static_cast<Int64>(from) - to : static_cast<Int64>(to) - from;
    return gap != 0 && (gap == 1 || gap == wrap);
}

// The stack of frames, grown by doubling.
class FillStack
{
  public:
    FillStack() = default;
    FillStack(const FillStack&) = delete;
    FillStack& operator=(const FillStack&) = delete;
    ~FillStack() { DeleteMem(frames_); }

    Bool Push(const FillFrame& frame)
    {
        if (size_ == capacity_ && !Grow())
            return false;
        frames_[size_++] = frame;
        return true;
    }
    Bool Empty() const { return size_ == 0; }
    FillFrame& Top() { return frames_[size_ - 1]; }
    void Pop() { --size_; }

  private:
    Bool Grow()
    {
        const Int64 capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
        FillFrame* frames = NewMem<FillFrame>(capacity);
        if (!frames)
        {
            RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
            return false;
        }
        if (size_ > 0)
            std::memcpy(frames, frames_, static_cast<std::size_t>(size_) * sizeof(FillFrame));
        DeleteMem(frames_);
        frames_ = frames;
        capacity_ = capacity;
        return true;
    }

    FillFrame* frames_ = nullptr;
    Int64 size_ = 0;
    Int64 capacity_ = 0;
};

// Labels p's unvisited neighbours from p's state and pushes p's frame.
Bool Enter(const CPolygon* polygons, Int32 p, Int32 firstNew, Int32 wrap, UChar* flags,
           const SideAdjacency& adjacency, FillStack& stack)
{
    const Int32* across = adjacency.Across(p);
    const UChar inside = flags[p] & CUT_FLAG_INSIDE;
    for (Int32 side = 0; side < 4; ++side)
    {
        const Int32 q = across[side];
        if (q < 0 || (flags[q] & CUT_FLAG_VISITED))
            continue;
        // The fill goes on with one of these neighbours: their records are fetched meanwhile,
        // which on a large mesh are far from p's.
        __builtin_prefetch(adjacency.Across(q));
        __builtin_prefetch(polygons + q);
        if (!IsChainSide(polygons[p], side, firstNew, wrap))
            flags[q] = inside;
        else if (!inside)
            flags[q] = CUT_FLAG_INSIDE;
    }
    return stack.Push(FillFrame{across, 0});
}

} // namespace

Bool FloodFillInside(const CPolygon* polygons, Int32 seed, Int32 firstNew, Int32 wrap, UChar* flags,
                     const SideAdjacency& adjacency)
{
    if (seed < 0 || seed >= adjacency.PolygonCount())
        return true;
    FillStack stack;
    if (!Enter(polygons, seed, firstNew, wrap, flags, adjacency, stack))
        return false;
    while (!stack.Empty())
    {
        FillFrame& top = stack.Top();
        Int32 q = -1;
        while (top.next < 4 && q < 0)
        {
            const Int32 candidate = top.across[top.next++];
            if (candidate >= 0 && !(flags[candidate] & CUT_FLAG_VISITED))
                q = candidate;
        }
        if (q < 0)
        {
            stack.Pop();
            continue;
        }
        flags[q] |= CUT_FLAG_VISITED;
        if (!Enter(polygons, q, firstNew, wrap, flags, adjacency, stack))
            return false;
    }
    return true;
}
