/*
 * Skips ahead to the first usable record, then walks backwards along the border until the chain
 * starts or closes.
 */
#include "multipatch/find_border_loop.h"

#include <cassert>

Int32 FindBorderLoop(const BorderEdge* records, Int32 n, Int32 mask, const BorderLinks& links,
                     Int32& cursor)
{
    assert(cursor >= 0 && (records || n == 0));
    while (cursor < n && (!records[cursor].valid || (records[cursor].state & mask) != 0))
        ++cursor;
    const Int32 k = cursor;
    if (k >= n)
        return kNoFreeBorderRecord;
    Int32 cur = k;
    for (Int64 budget = n;;)
    {
        const Int32 p = FindPredecessor(links, records, cur);
        if (p < 0 || (records[p].state & mask) != 0)
            return cur;
        // A closed loop of all n records is back at k on step n, when budget has just reached 0.
        if (--budget < 0)
            return kBorderLoopOverrun;
        cur = p;
        if (cur == k)
            return k;
    }
}
