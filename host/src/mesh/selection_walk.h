// Walking a selection's elements in rising order, run by run.
#pragma once

#include "host/scene/base_select.h"

#include <algorithm>
#include <limits>

// Calls visit(element) for each selected element below limit, in rising order.
template <typename Visit>
void ForEachSelected(const BaseSelect& selection, Int64 limit, Visit&& visit)
{
    if (limit <= 0)
        return;
    const Int32 last =
        static_cast<Int32>(std::min<Int64>(limit - 1, std::numeric_limits<Int32>::max()));
    Int32 a = 0, b = 0;
    for (Int32 r = 0; selection.GetRange(r, last, &a, &b); ++r)
        for (Int64 e = a; e <= b; ++e)
            visit(static_cast<Int32>(e));
}
