/*
 * Solves three line problems with plain vector arithmetic, each call working from its arguments
 * alone. The plane and triangle tests build on cross products and report a miss through their
 * return value. The line pair has no such answer: it replaces a zero divisor instead, so parallel
 * lines still yield numbers.
 */
#include "corvella/intersections.h"

#include <cmath>

namespace
{

constexpr Float kDeterminantTolerance = 0.0001;
constexpr Float kUsableDirection = 0.0001;
constexpr Float kZeroDenominator = 0.0001;

Float& Coordinate(Vector& v, Int32 axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Float Coordinate(const Vector& v, Int32 axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

Bool IntersectLinePlane(const Vector& q, const Vector& v1, const Vector& v2, const Vector& p,
                        const Vector& d, Vector& hit, Float& t)
{
    const Vector n = Cross(v1, v2);
    const Float den = Dot(n, d);
    if (den == 0.0)
    {
        hit = p;
        return false;
    }
    // The length of n cancels in this quotient, so v1 and v2 need not be unit vectors. With n =
    // (0, 0, 1), q.z = 5, p.z = 2 and d.z = -1, t is 3 / -1 = -3.
    t = Dot(n, q - p) / den;
    hit = p + t * d;
    return true;
}

Bool IntersectRayTriangle(const Vector& o, const Vector& d, const Vector& v0, const Vector& v1,
                          const Vector& v2, Bool oneSided, Float& t, Float& u, Float& v)
{
    const Vector e1 = v1 - v0;
    const Vector e2 = v2 - v0;
    const Vector p = Cross(d, e2);
    const Float det = Dot(p, e1);
    const Vector s = o - v0;
    const Vector q = Cross(s, e1);
    if (oneSided)
    {
        if (det < kDeterminantTolerance)
            return false;
        // det is positive from here on, so u and v are compared unscaled against it and the
        // divisions wait until a hit is certain.
        const Float uu = Dot(s, p);
        if (uu < 0.0 || uu > det)
            return false;
        const Float vv = Dot(d, q);
        if (vv < 0.0 || uu + vv > det)
            return false;
        t = Dot(e2, q) / det;
        u = uu / det;
        v = vv / det;
        return true;
    }
    if (det > -kDeterminantTolerance && det < kDeterminantTolerance)
        return false;
    // det may be negative here, so dividing first keeps the bounds valid for both facings.
    const Float uu = Dot(s, p) / det;
    if (uu < 0.0 || uu > 1.0)
        return false;
    const Float vv = Dot(d, q) / det;
    if (vv < 0.0 || uu + vv > 1.0)
        return false;
    t = Dot(e2, q) / det;
    u = uu;
    v = vv;
    return true;
}

void IntersectLinesInPlane(const Vector& p1, Vector& d1, const Vector& p2, const Vector& d2,
                           Int32 plane, Float& a, Float& b)
{
    if (plane < 0 || plane > 2)
    {
        a = 0.0;
        b = 0.0;
        return;
    }
    static constexpr Int32 kFirst[3] = {0, 2, 0};
    static constexpr Int32 kSecond[3] = {1, 1, 2};
    const Int32 i = kFirst[plane];
    const Int32 j = kSecond[plane];
    const Float p1i = Coordinate(p1, i), p1j = Coordinate(p1, j);
    const Float p2i = Coordinate(p2, i), p2j = Coordinate(p2, j);
    const Float d2i = Coordinate(d2, i), d2j = Coordinate(d2, j);
    // b follows from a through the first coordinate, which divides by d2i. For p1 = (0, 0), d1 =
    // (1, 0), p2 = (2, -1) and d2 = (1, 1), den is 1, a is 3 and b is 1: both lines reach (3, 0).
    if (std::fabs(d2i) > kUsableDirection)
    {
        const Float d1i = Coordinate(d1, i), d1j = Coordinate(d1, j);
        Float den = d1i * d2j - d2i * d1j;
        if (den == 0.0)
            den = kZeroDenominator;
        a = ((p1j - p2j) * d2i - (p1i - p2i) * d2j) / den;
        b = (p1i - p2i + a * d1i) / d2i;
        return;
    }
    // Here a follows from b by dividing by d1i, so d1 is adjusted before it is read below; a tiny
    // negative value turns positive too.
    if (std::fabs(Coordinate(d1, i)) < kUsableDirection)
        Coordinate(d1, i) = kUsableDirection;
    const Float d1i = Coordinate(d1, i), d1j = Coordinate(d1, j);
    Float den = d1j * d2i - d1i * d2j;
    if (den == 0.0)
        den = kZeroDenominator;
    b = ((p2j - p1j) * d1i - (p2i - p1i) * d1j) / den;
    a = (p2i - p1i + b * d2i) / d1i;
}
