// The weld of two rows of merged points along a border two patches share: the rows are
// matched at their starts and ends, then the points of one row are moved onto the other, so
// that the optimize after the merge makes them one seam.
//
// Rows are border index lists (border_index_list.h): P, the first patch's, and Q, the
// second's, both running the same way along the border. Two points are equal when every
// coordinate differs by at most 0.01.
#pragma once

#include "host/host.h"

// The two rows and what the weld moves.
struct BorderRows
{
    Vector* points = nullptr; // the merged points
    Vector* uvws = nullptr;   // one UVW per merged point, moved with them; null without UVWs
    const Int32* a = nullptr; // P
    Int32 countA = 0;
    const Int32* b = nullptr; // Q
    Int32 countB = 0;
};

// The parts of the rows the weld takes: P[startA] to P[endA - 1], Q[startB] to Q[endB - 1].
struct WeldRange
{
    Int32 startA = 0;
    Int32 startB = 0;
    Int32 endA = 0;
    Int32 endB = 0;
};

// Aligns the starts (the row that starts first begins at its point nearest to the other's
// start) and trims the ends (the row that runs past the other's end keeps up to two points
// beyond it). A start equal to its row's length says that the walk to the other start never
// turned back: then nothing is welded. Needs rows of at least two points each.
WeldRange MatchBorderRows(const BorderRows& rows);

// Walks the longer range along the shorter one and snaps each of its points to the nearer
// of two consecutive points of the other, except that at the first and last entries of the
// walking row the other row's point moves instead. A point's UVW moves as the point moves,
// relative to its next neighbour in its row. Answers whether the walk took a step (the rows
// are welded).
Bool WeldBorderRows(const BorderRows& rows, const WeldRange& range);
