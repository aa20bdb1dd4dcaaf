/*
 * Checks, from a table, the vector from the nearest point of a line to a given point, the line
 * being unbounded both ways.
 */
#include "vector_near.h"

#include "host/core/types.h"

#include <gtest/gtest.h>

TEST(HostGeometry, PointLineDistanceIsTheOffsetFromTheNearestPointOfTheLine)
{
    // With a zero direction, p0 itself is the nearest point.
    const struct
    {
        const char* name;
        Vector p0, v, p, offset;
    } cases[] = {
        {"beside the line", {1, 0, 0}, {2, 0, 0}, {5, 3, -4}, {0, 3, -4}},
        {"behind its start: the line runs on", {0, 0, 0}, {0, 1, 0}, {1, -7, 0}, {1, 0, 0}},
        {"on it", {0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {0, 0, 0}},
        {"a line of no direction", {1, 2, 3}, {0, 0, 0}, {2, 2, 2}, {1, 0, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVectorNear(PointLineDistance(c.p0, c.v, c.p), c.offset, 1e-12);
    }
}
