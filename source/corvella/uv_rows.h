// The UVs of a patch mesh, one per point, filled row by row between two UV edges.
#pragma once

#include "host/host.h"

#include <cassert>

// Rows of UVs between two edges, accumulated as the builds accumulate them: row j runs from
// l0 + j * leftStep to r0 + j * rightStep, column c at c/n of the way; columns 0 to
// lastColumn go to uv[index(j, c)]. n is at least 1.
template <typename Index>
void FillUvRows(const Vector& l0, const Vector& leftStep, const Vector& r0, const Vector& rightStep,
                Int32 n, Int32 rows, Int32 lastColumn, Index index, Vector* uv)
{
    assert(n >= 1 && uv);
    Vector left = l0;
    Vector right = r0;
    for (Int32 j = 0; j < rows; ++j)
    {
        const Vector step = (right - left) / n;
        Vector p = left;
        for (Int32 c = 0; c <= lastColumn; ++c, p += step)
            uv[index(j, c)] = p;
        left += leftStep;
        right += rightStep;
    }
}
