// The start of the next chain of free border records, from which the hole numbering and the
// cap walk run along a border.
#pragma once

#include "multipatch/border_edge.h"
#include "multipatch/border_links.h"

// The first record of a chain of free records: k is the first valid record, in record order,
// whose state has no bit of mask; from k it steps to predecessors until there is none or it has
// a bit of mask, and answers the record reached; a closed loop of free records answers k itself.
// kNoFreeBorderRecord when no record is free; kBorderLoopOverrun when more than n steps are
// taken, which only predecessors that run into a loop without k give (links that do not pair
// the records one to one): the border cannot be followed, and its chains are not known.
//
// cursor (0 before the first call) keeps the search for k from scanning the records again:
// every record below it is invalid or has a bit of mask. Between calls, records may only gain
// bits of mask or lose validity, and mask stays the same; otherwise set cursor to 0 again.
inline constexpr Int32 kNoFreeBorderRecord = -1;
inline constexpr Int32 kBorderLoopOverrun = -2;

Int32 FindBorderLoop(const BorderEdge* records, Int32 n, Int32 mask, const BorderLinks& links,
                     Int32& cursor);
