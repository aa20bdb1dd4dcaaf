// The result's point indices along one border of a merged patch, for the seam weld.
//
// A patch's share of the merged points holds its grid as its build laid it out (grid.h):
// four borders: (u+1) columns x (v+1) rows; three borders with layout 0: the triangle grid
// of u intervals; three borders with another layout: three quad regions of h x h cells,
// h = u / 2, meeting in the middle. The first patch of a weld (A) lists a border in its own
// order, the second (B) in the opposite order, so that both lists run the same way along a
// border the two patches share.
#pragma once

#include "host/host.h"

// A patch's grid, as its build results give it.
struct PatchLayout
{
    Int32 borderCount = 0; // 3 or 4
    Int32 u = 0;
    Int32 v = 0;          // four borders only
    Int32 quadLayout = 0; // three borders: 0 the triangle grid, else the three quad regions
};

enum class BorderListOrder
{
    Own,      // the first patch of a weld
    Opposite, // the second
};

// The number of points the layout holds: (u+1)(v+1), (u+1)(u+2)/2 or 3h(h+1) + 1, in 64
// bits. 0 for a border count other than 3 or 4 or a subdivision count below 1, which no
// build leaves, so that no share of merged points matches such a layout.
Int64 LayoutPointCount(const PatchLayout& layout);

// The length of a border's list: v + 1 for sides 1 and 3 of four borders, else u + 1.
Int64 BorderListLength(const PatchLayout& layout, Int32 side);

// Writes the indices along side (0 to borderCount - 1) of the patch whose share of the
// merged points starts at first, in the given order, into list, which has room for
// BorderListLength entries; answers their number. Needs a layout whose LayoutPointCount is
// the patch's share and fits Int32 from first on; the indices then lie in that share.
Int32 BuildBorderIndexList(const PatchLayout& layout, Int32 side, Int32 first,
                           BorderListOrder order, Int32* list);
