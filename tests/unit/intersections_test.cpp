/*
 * Checks three intersection routines on small inputs: a line with a plane, a ray with a triangle,
 * and two lines solved in a picked pair of coordinates. Outputs are mostly preset to a marker, so
 * that the tests can tell a value that was computed from one that was left alone. The inputs are
 * chosen so that most results can be compared exactly; where the lines have no proper solution,
 * only finiteness is asked for.
 */
#include "corvella/intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// No case here has -42 as a true result, so finding it afterwards means that the output was not
// written.
constexpr Float kUnset = -42.0;

struct TriangleHit
{
    // The defaults let a table row say just {false} for a miss, which then also demands that t, u
    // and v keep the marker.
    Bool hit;
    Float t = kUnset, u = kUnset, v = kUnset;
};

// The unit triangle in the plane z = 0, its normal (0, 0, 1).
TriangleHit HitUnitTriangle(const Vector& origin, const Vector& direction, Bool oneSided)
{
    TriangleHit r{false};
    r.hit = IntersectRayTriangle(origin, direction, Vector(0, 0, 0), Vector(1, 0, 0),
                                 Vector(0, 1, 0), oneSided, r.t, r.u, r.v);
    return r;
}

} // namespace

TEST(IntersectLinePlane, AParallelLineFailsWithTheLinePointAsHitAndTUnwritten)
{
    Vector hit(9, 9, 9);
    Float t = kUnset;
    // The plane is spanned by x and y, and the direction (1, 1, 0) has no part along its normal.
    EXPECT_FALSE(IntersectLinePlane(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0),
                                    Vector(2, 3, 4), Vector(1, 1, 0), hit, t));
    EXPECT_EQ(hit, Vector(2, 3, 4));
    EXPECT_EQ(t, kUnset);
}

TEST(IntersectLinePlane, HitsBothWaysAlongTheLine)
{
    Vector hit;
    Float t = 0.0;
    // The height along the line is 4 + 2t, and the plane lies at 1, so t = -1.5. The negative t is
    // accepted, because this is a line and not a ray.
    ASSERT_TRUE(IntersectLinePlane(Vector(0, 0, 1), Vector(1, 0, 0), Vector(0, 1, 0),
                                   Vector(2, 3, 4), Vector(0, 0, 2), hit, t));
    EXPECT_EQ(t, -1.5);
    EXPECT_EQ(hit, Vector(2, 3, 1));
    // A NaN denominator is not taken as parallel.
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    EXPECT_TRUE(IntersectLinePlane(Vector(0, 0, 1), Vector(1, 0, 0), Vector(0, 1, 0),
                                   Vector(2, 3, 4), Vector(0, 0, nan), hit, t));
}

TEST(IntersectRayTriangle, SidesEdgesAndEdgeOnViews)
{
    struct Case
    {
        const char* what;
        Vector origin, direction;
        Bool oneSided;
        TriangleHit expected;
    };
    // u runs along the edge to (1, 0, 0) and v along the edge to (0, 1, 0). A hit behind the
    // origin is reported with a negative t, so a caller that wants forward hits must test the
    // sign. The last row aims inside the triangle and is refused because its short direction makes
    // the determinant small.
    const Case cases[] = {
        {"one-sided, against the normal", {0.25, 0.25, 2}, {0, 0, -1}, true, {true, 2, 0.25, 0.25}},
        {"one-sided, along the normal", {0.25, 0.25, -2}, {0, 0, 1}, true, {false}},
        {"two-sided, from above", {0.25, 0.25, 2}, {0, 0, -1}, false, {true, 2, 0.25, 0.25}},
        {"two-sided, from below", {0.25, 0.25, -2}, {0, 0, 1}, false, {true, 2, 0.25, 0.25}},
        {"behind the origin", {0.25, 0.25, -2}, {0, 0, -1}, false, {true, -2, 0.25, 0.25}},
        {"on the edge u = 0", {0, 0.5, 1}, {0, 0, -1}, true, {true, 1, 0, 0.5}},
        {"on the edge v = 0", {0.5, 0, 1}, {0, 0, -1}, true, {true, 1, 0.5, 0}},
        {"on the edge u + v = 1", {0.5, 0.5, 1}, {0, 0, -1}, false, {true, 1, 0.5, 0.5}},
        {"beside the triangle", {0.75, 0.5, 1}, {0, 0, -1}, false, {false}},
        {"edge-on", {-1, 0.25, 0}, {1, 0, 0}, false, {false}},
        {"determinant just below the tolerance", {0.25, 0.25, 1}, {0, 0, -0.00009}, false, {false}},
    };
    for (const Case& c : cases)
    {
        const TriangleHit r = HitUnitTriangle(c.origin, c.direction, c.oneSided);
        EXPECT_EQ(r.hit, c.expected.hit) << c.what;
        EXPECT_EQ(r.t, c.expected.t) << c.what;
        EXPECT_EQ(r.u, c.expected.u) << c.what;
        EXPECT_EQ(r.v, c.expected.v) << c.what;
    }
}

TEST(IntersectLinesInPlane, SolvesInThePickedCoordinates)
{
    struct Case
    {
        Vector p1, d1, p2, d2;
        Int32 plane;
        Float a, b;
    };
    // Plane 0 solves in (x, y), 1 in (z, y) and 2 in (x, z). In the second row z gives a = 2 and y
    // gives 7 = b. Other plane numbers write 0 to both outputs.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 1, 0}, 0, 1, 1},
        {{0, 7, 0}, {0, 0, 1}, {-1, 0, 2}, {0, 1, 0}, 1, 2, 7}, // (z, y), D2 unusable in z
        {{0, 5, 0}, {1, 0, 0}, {3, 9, -1}, {0, 0, 1}, 2, 3, 1},
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 1, 0}, 3, 0, 0},
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 1, 0}, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The first direction is passed by reference and may be changed, so the call gets a copy;
        // a usable direction must come back as it was.
        Vector d1 = c.d1;
        Float a = kUnset, b = kUnset;
        IntersectLinesInPlane(c.p1, d1, c.p2, c.d2, c.plane, a, b);
        EXPECT_EQ(a, c.a) << "plane " << c.plane;
        EXPECT_EQ(b, c.b) << "plane " << c.plane;
        EXPECT_EQ(d1, c.d1) << "plane " << c.plane;
    }
}

TEST(IntersectLinesInPlane, AnUnusableFirstDirectionIsWrittenAndParallelLinesStayFinite)
{
    Vector d1(0, 1, 0);
    Float a = kUnset, b = kUnset;
    IntersectLinesInPlane(Vector(0, 0, 0), d1, Vector(1, 0, 0), Vector(0, 1, 0), 0, a, b);
    EXPECT_EQ(d1, Vector(0.0001, 1, 0));
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b));

    Vector negative(-0.00005, 1, 0);
    IntersectLinesInPlane(Vector(0, 0, 0), negative, Vector(1, 0, 0), Vector(0, 1, 0), 0, a, b);
    // A small negative component is replaced as well, and by the positive 0.0001, so its sign is
    // not kept.
    EXPECT_EQ(negative.x, 0.0001);

    Vector parallel(2, 0, 0);
    IntersectLinesInPlane(Vector(0, 0, 0), parallel, Vector(0, 1, 0), Vector(1, 0, 0), 0, a, b);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b));
}
