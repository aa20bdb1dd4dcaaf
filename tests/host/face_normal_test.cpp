// The unit normal of a quad from its diagonals, of a triangle from two sides.
#include "vector_near.h"

#include "host/mesh/face_normal.h"

#include <gtest/gtest.h>

TEST(FaceNormalTest, QuadsByTheirDiagonalsTrianglesByTwoSides)
{
    const Vector points[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 2, 1}, {1, 1, 0}};
    const struct
    {
        const char* name;
        CPolygon polygon;
        Vector normal;
    } cases[] = {
        {"counter-clockwise quad", {0, 1, 2, 3}, {0, 0, 1}},
        {"clockwise quad", {0, 3, 2, 1}, {0, 0, -1}},
        {"triangle", {0, 1, 2, 2}, {0, 0, 1}},
        // A bent quad (d lifted): (b - d) x (c - a) = (2, -2, -1) x (2, 2, 0).
        {"bent quad", {0, 1, 2, 4}, Vector(2, -2, 8).GetNormalized()},
        {"no area", {0, 5, 2, 2}, {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectVectorNear(CalcFaceNormal(points, c.polygon), c.normal, 1e-12, c.name);
}
