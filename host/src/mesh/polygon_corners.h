// The corners and sides of polygons and of their UVW records by slot (0 a to 3 d; side k runs
// from corner k to corner k + 1, side 3 from d back to a).
#pragma once

#include "host/scene/object.h"

inline Int32& Corner(CPolygon& p, Int32 slot)
{
    Int32* corners[] = {&p.a, &p.b, &p.c, &p.d};
    return *corners[slot];
}

inline Int32 Corner(const CPolygon& p, Int32 slot)
{
    const Int32 corners[] = {p.a, p.b, p.c, p.d};
    return corners[slot];
}

inline Vector& Corner(UVWStruct& uvw, Int32 slot)
{
    Vector* corners[] = {&uvw.a, &uvw.b, &uvw.c, &uvw.d};
    return *corners[slot];
}

// Whether every corner of p names one of count points.
inline Bool CornersWithin(const CPolygon& p, Int32 count)
{
    return p.a >= 0 && p.b >= 0 && p.c >= 0 && p.d >= 0 && p.a < count && p.b < count &&
           p.c < count && p.d < count;
}

// The side of to that runs between the same two points, in the same direction, as side k of
// from; -1 when side k joins a point to itself or to has no such side.
inline Int32 MatchingSide(const CPolygon& from, Int32 k, const CPolygon& to)
{
    const Int32 start = Corner(from, k), end = Corner(from, (k + 1) % 4);
    if (start == end)
        return -1;
    for (Int32 j = 0; j < 4; ++j)
        if (Corner(to, j) == start && Corner(to, (j + 1) % 4) == end)
            return j;
    return -1;
}
