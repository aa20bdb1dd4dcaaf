// Reversing and rotating the loop of a patch object's border children; each border's range
// and spacing curve move with its child.
#pragma once

#include "host/host.h"

// Reverses the loop of the first three or four children of op (in doc): c0, c1, c2, c3
// becomes c0, c3, c2, c1 and c0, c1, c2 becomes c0, c2, c1, ahead of any further children.
// Then sends op message 5 and swaps the ranges (as Floats) and spacing curves (as whole
// values) of the two borders that changed places: borders 1 and 3 for a stored border count
// of 4, borders 1 and 2 for 3, none for any other count. Nothing happens with fewer than three
// children.
void ReverseBorderLoop(BaseDocument* doc, BaseObject* op);

// Moves the last child of op (in doc) to the front, then sends op message 5. For a stored
// border count of 3 or 4 each border's range and spacing curve move one border on with their
// children (the last border's to border 0); for 4 the U and V subdivisions are exchanged too
// (as Int32). Nothing happens when op has no children.
void RotateBorderLoop(BaseDocument* doc, BaseObject* op);

// Moves the range and spacing curve of each border first to last - 1 one border on, and those
// of border last to border first (0 <= first <= last <= 3): the data that follows children
// moved one place on.
void RotateBorderData(BaseContainer& bc, Int32 first, Int32 last);
