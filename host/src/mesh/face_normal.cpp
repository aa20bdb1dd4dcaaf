/*
 * Computes a polygon's unit normal, from two edges for a triangle (c equals d) and from the
 * diagonals for a quad.
 */
#include "host/mesh/face_normal.h"

Vector CalcFaceNormal(const Vector* points, const CPolygon& polygon)
{
    const Vector& a = points[polygon.a];
    const Vector& b = points[polygon.b];
    const Vector& c = points[polygon.c];
    if (polygon.c == polygon.d)
        return Cross(b - a, c - a).GetNormalized();
    return Cross(b - points[polygon.d], c - a).GetNormalized();
}
