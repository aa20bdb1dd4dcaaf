// Three small intersection routines the guide shaping and the MultiPatch's cut code share: a
// line against a plane, a line against a triangle, and two lines crossing in a coordinate
// plane. They keep no state and allocate nothing; their tolerances are fixed, and callers rely
// on their exact guards.
#pragma once

#include "host/host.h"

// The line P + t·D against the plane through Q spanned by V1 and V2. Writes the hit point and t
// (negative behind P) and answers true; for a line parallel to the plane (exactly) writes P as
// the hit point, leaves t unwritten and answers false. A NaN denominator is not parallel.
Bool IntersectLinePlane(const Vector& q, const Vector& v1, const Vector& v2, const Vector& p,
                        const Vector& d, Vector& hit, Float& t);

// The line O + t·D against the triangle V0, V1, V2 (Möller-Trumbore, tolerance 0.0001 on the
// unscaled determinant). One-sided: only triangles whose normal (V1 - V0) × (V2 - V0) points
// against D are hit. On a hit writes t (not restricted to t >= 0) and the barycentric u and v
// (edges included) and answers true; otherwise writes nothing. A triangle seen edge-on is never
// hit.
Bool IntersectRayTriangle(const Vector& o, const Vector& d, const Vector& v0, const Vector& v1,
                          const Vector& v2, Bool oneSided, Float& t, Float& u, Float& v);

// Solves P1 + a·D1 = P2 + b·D2 in two coordinates picked by plane: 0 (x, y), 1 (z, y),
// 2 (x, z); any other plane gives a = b = 0. Parallel lines give large but finite values.
// When D2 is unusable in the first coordinate and |D1| there is below 0.0001, D1's first
// coordinate becomes 0.0001 (the caller's vector is written).
void IntersectLinesInPlane(const Vector& p1, Vector& d1, const Vector& p2, const Vector& d2,
                           Int32 plane, Float& a, Float& b);
