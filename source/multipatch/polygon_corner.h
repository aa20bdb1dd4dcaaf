// The corners of a merged mesh's polygons by number, and the empty slot the mesh routines skip.
#pragma once

#include "host/host.h"

// Whether p is an empty slot (a and b both 0).
inline Bool IsEmptySlot(const CPolygon& p)
{
    return p.a == 0 && p.b == 0;
}

// Corner k of p, k taken modulo 4 (0 a, 1 b, 2 c, 3 d): side k runs from corner k to k + 1.
inline Int32 PolygonCorner(const CPolygon& p, Int32 k)
{
    switch (k & 3)
    {
    case 0:
        return p.a;
    case 1:
        return p.b;
    case 2:
        return p.c;
    default:
        return p.d;
    }
}
