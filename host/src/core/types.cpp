/*
 * Inverts a transform and finds a point's offset from a line, each with a fallback where the
 * division would fail.
 */
#include "host/core/types.h"

Matrix InvertMatrix(const Matrix& m)
{
    const Vector& a = m.v1;
    const Vector& b = m.v2;
    const Vector& c = m.v3;
    const Float det = Dot(a, Cross(b, c));
    // A flattened or non-finite matrix has no inverse; the caller gets a default Matrix and no
    // error.
    if (det == 0.0 || !std::isfinite(det))
        return Matrix();
    // Rows of the inverse of the 3x3 part are the cross products divided by the determinant.
    const Vector r0 = Cross(b, c) / det;
    const Vector r1 = Cross(c, a) / det;
    const Vector r2 = Cross(a, b) / det;
    // The constructor takes axis vectors, which are the columns, hence the components picked
    // across the rows.
    Matrix inv(Vector(), Vector(r0.x, r1.x, r2.x), Vector(r0.y, r1.y, r2.y),
               Vector(r0.z, r1.z, r2.z));
    // Needs the inverted axes already in place.
    inv.off = -inv.TransformDirection(m.off);
    return inv;
}

Vector PointLineDistance(const Vector& p0, const Vector& v, const Vector& p)
{
    const Vector d = p - p0;
    const Float lengthSquared = Dot(v, v);
    // Written negated so that a NaN length also ends here.
    if (!(lengthSquared > 0.0))
        return d;
    return d - v * (Dot(d, v) / lengthSquared);
}
