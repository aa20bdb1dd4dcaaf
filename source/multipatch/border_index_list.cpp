/*
 * Turns a patch's grid shape into the merged point indices along one of its borders.
 * BuildBorderIndexList derives the first and last index of the patch's share, then picks the quad,
 * triangle or three-region walk by border count and layout. Indices are computed in 64 bits and
 * narrowed when stored, so the share has to fit Int32.
 */
#include "multipatch/border_index_list.h"

#include <cassert>

namespace
{

Bool IsQuadPatch(const PatchLayout& layout)
{
    return layout.borderCount == 4;
}

// Four borders, first patch: along row 0, up column u, back along row v, down column 0.
Int64 OwnQuadEntry(const PatchLayout& layout, Int32 side, Int64 b, Int64 e, Int64 i)
{
    // One step up a column skips a whole row of u + 1 points. With u = 3, v = 2 and b = 10, e is
    // 21 and side 1 gives 13, 17, 21.
    const Int64 row = Int64(layout.u) + 1;
    switch (side)
    {
    case 0:
        return b + i;
    case 1:
        return b + layout.u + i * row;
    case 2:
        return e - i;
    default:
        return b + layout.v * row - i * row;
    }
}

// Four borders, second patch: the same sides the other way round.
Int64 OppositeQuadEntry(const PatchLayout& layout, Int32 side, Int64 b, Int64 e, Int64 i)
{
    const Int64 row = Int64(layout.u) + 1;
    switch (side)
    {
    case 0:
        return b + layout.u - i;
    case 1:
        return e - i * row;
    case 2:
        return b + layout.v * row + i;
    default:
        return b + i * row;
    }
}

// The triangle grid, whose rows shrink from u + 1 points to 1: the sides step by the row
// lengths.
void FillTriangleList(Int32 side, Int64 u, Int64 b, Int64 e, BorderListOrder order, Int64 n,
                      Int32* list)
{
    const Bool own = order == BorderListOrder::Own;
    Int64 entry;
    if (side == 0)
        entry = own ? b : b + u;
    else if (side == 1)
        entry = own ? b + u : e;
    else
        entry = own ? e : b;
    // With u = 3 and b = 0 the rows hold 4, 3, 2 and 1 points and e is 9. In own order side 1
    // steps by 3, 2, 1 through 3, 6, 8, 9; side 2 steps by -2, -3, -4 through 9, 7, 4, 0.
    for (Int64 i = 0; i < n; ++i)
    {
        list[i] = static_cast<Int32>(entry);
        if (side == 0)
            entry += own ? 1 : -1;
        else if (side == 1)
            entry += own ? u - i : -(i + 1);
        else
            entry += own ? -(i + 2) : u + 1 - i;
    }
}

// The three quad regions of h x h cells: each side runs along one region's first row to its
// middle and back along the next region's first column.
void FillThreeQuadList(Int32 side, Int64 u, Int64 b, BorderListOrder order, Int32* list)
{
    const Int64 h = u / 2;
    // A region is stored as h + 1 runs of h points. For u = 4 and b = 0 that is 6 points, and side
    // 0 in own order reads 0, 1, 10, 8, 6.
    const Int64 region = h * (h + 1);
    if (order == BorderListOrder::Own)
    {
        for (Int64 i = 0; i < h; ++i)
            list[i] = static_cast<Int32>(b + region * side + i);
        // The region after the last is the first, so side 2 turns back along the one at b.
        const Int64 c = side == 2 ? b : b + (side + 1) * region;
        for (Int64 i = u; i >= h; --i)
            list[i] = static_cast<Int32>(c + (u - i) * h);
        return;
    }
    const Int64 c0 = side == 2 ? b : b + (h + 1) * (side + 1) * h;
    // The column half writes the middle entry i = h in both orders; the row half leaves it out.
    for (Int64 i = 0; i <= h; ++i)
        list[i] = static_cast<Int32>(c0 + i * h);
    const Int64 c1 = b + (h + 1) * h * side;
    for (Int64 i = u; i > h; --i)
        list[i] = static_cast<Int32>(c1 + (u - i));
}

} // namespace

Int64 LayoutPointCount(const PatchLayout& layout)
{
    const Int64 u = layout.u;
    if (u < 1)
        return 0;
    if (IsQuadPatch(layout))
        return layout.v < 1 ? 0 : (u + 1) * (Int64(layout.v) + 1);
    if (layout.borderCount != 3)
        return 0;
    if (layout.quadLayout == 0)
        return (u + 1) * (u + 2) / 2;
    const Int64 h = u / 2;
    // The three regions hold h(h + 1) points each; the extra one is the share's last point, where
    // they meet.
    return 3 * h * (h + 1) + 1;
}

Int64 BorderListLength(const PatchLayout& layout, Int32 side)
{
    const Bool alongV = IsQuadPatch(layout) && (side == 1 || side == 3);
    return Int64(alongV ? layout.v : layout.u) + 1;
}

Int32 BuildBorderIndexList(const PatchLayout& layout, Int32 side, Int32 first,
                           BorderListOrder order, Int32* list)
{
    const Int64 count = LayoutPointCount(layout);
    // The assert vanishes in release builds, and a count of 0 would put e before b, so callers
    // have to check LayoutPointCount first.
    assert(count > 0 && side >= 0 && side < layout.borderCount && list);
    const Int64 n = BorderListLength(layout, side);
    const Int64 b = first;
    const Int64 e = b + count - 1;
    if (IsQuadPatch(layout))
    {
        for (Int64 i = 0; i < n; ++i)
            list[i] = static_cast<Int32>(order == BorderListOrder::Own
                                             ? OwnQuadEntry(layout, side, b, e, i)
                                             : OppositeQuadEntry(layout, side, b, e, i));
    }
    else if (layout.quadLayout == 0)
        FillTriangleList(side, layout.u, b, e, order, n, list);
    else
        FillThreeQuadList(side, layout.u, b, order, list);
    return static_cast<Int32>(n);
}
