#include "multipatch/seam_weld.h"

#include "main/geometry_helpers.h"

#include <algorithm>
#include <cassert>

namespace
{

constexpr Float kPointEpsilon = 0.01;
// The distance a nearest-point walk starts from: farther than any point of a patch border.
constexpr Float kWalkStartDistance = 100000.0;
// The smallest distance a UVW is scaled by, so that a point on its neighbour keeps its UVW.
constexpr Float kMinUvwDistance = 0.0001;

// One row: its point indices into the merged points.
struct Row
{
    Vector* points;
    const Int32* list;
    Int32 count;

    Vector& operator[](Int32 i) const { return points[list[i]]; }
};

// The entry of the row nearest to target, walking from its start while the distance does not
// grow; the row's length when it never grows.
Int32 NearestFromStart(const Row& row, const Vector& target)
{
    Float best = kWalkStartDistance;
    for (Int32 i = 0; i < row.count; ++i)
    {
        const Float distance = (row[i] - target).GetLength();
        if (!(distance <= best))
            return std::max(i - 1, 0);
        best = distance;
    }
    return row.count;
}

// The length the row keeps when it runs past target: up to the entry two after its last point
// that still lies before target.
Int32 TrimmedLength(const Row& row, const Vector& target)
{
    if (row.count <= 2)
        return row.count;
    for (Int32 j = row.count - 1; j >= 2; --j)
        if (Dot(row[j - 2] - target, row[j - 2] - row[j - 1]) > 0.0)
            return j + 1;
    return 2;
}

// The UVW of the point at row entry i, replaced by position to, keeps its share of the way
// from its next neighbour's UVW.
void MoveUvw(Vector* uvws, const Row& row, Int32 i, const Vector& to)
{
    if (!uvws)
        return;
    const Vector& next = row[i + 1];
    const Vector& nextUvw = uvws[row.list[i + 1]];
    Vector& uvw = uvws[row.list[i]];
    uvw = nextUvw + (uvw - nextUvw) * ((next - to).GetLength() /
                                       std::max(kMinUvwDistance, (next - row[i]).GetLength()));
}

// Whether candidate is strictly nearer to p than current.
Bool StrictlyNearer(const Vector& p, const Vector& candidate, const Vector& current)
{
    return (candidate - p).GetLength() < (current - p).GetLength();
}

// The first row is longer and walks along the second.
Bool WeldAlongB(const Row& p, const Row& q, Vector* uvws, const WeldRange& range)
{
    Bool welded = false;
    Int32 j = range.startB;
    for (Int32 t = range.startA; t < range.endA && j < range.endB - 1; ++t)
    {
        if (StrictlyNearer(p[t], q[j + 1], q[j]))
            ++j;
        const Vector target = q[j];
        if (t != 0 && t != range.endA - 1)
        {
            MoveUvw(uvws, p, t, target);
            p[t] = target;
        }
        else
        {
            if (j < range.endB - 1)
                MoveUvw(uvws, q, j, p[t]);
            q[j] = p[t];
        }
        welded = true;
    }
    return welded;
}

// The second row is at least as long and walks along the first.
Bool WeldAlongA(const Row& p, const Row& q, Vector* uvws, const WeldRange& range)
{
    Bool welded = false;
    Int32 i = range.startA;
    for (Int32 r = range.startB; r < range.endB; ++r)
    {
        if (StrictlyNearer(q[r], p[i + 1], p[i]))
            ++i;
        const Vector target = p[i];
        if (r != 0 && r != range.endB - 1)
        {
            MoveUvw(uvws, q, r, target);
            q[r] = target;
        }
        else
        {
            if (i < range.endA - 1)
                MoveUvw(uvws, p, i, q[r]);
            // Compared with the second row's length, as the weld has always done.
            if (0 < i && i < range.endB - 1)
                p[i] = q[r];
            else
                q[r] = p[i];
        }
        welded = true;
        if (i >= range.endA - 1)
            break;
    }
    return welded;
}

} // namespace

WeldRange MatchBorderRows(const BorderRows& rows)
{
    assert(rows.points && rows.a && rows.b && rows.countA >= 2 && rows.countB >= 2);
    const Row p{rows.points, rows.a, rows.countA};
    const Row q{rows.points, rows.b, rows.countB};
    WeldRange range;
    if (!VectorEqual(p[0], q[0], kPointEpsilon))
    {
        // Whichever row starts earlier along the border begins where the other starts.
        if (Dot(p[1] - p[0], q[0] - p[0]) > 0.0)
            range.startA = NearestFromStart(p, q[0]);
        else
            range.startB = NearestFromStart(q, p[0]);
    }

    range.endA = p.count;
    range.endB = q.count;
    const Vector& lastP = p[p.count - 1];
    const Vector& lastQ = q[q.count - 1];
    if (!VectorEqual(lastP, lastQ, kPointEpsilon))
    {
        if (Dot(p[p.count - 2] - lastQ, p[p.count - 2] - lastP) < 0.0)
            range.endA = TrimmedLength(p, lastQ);
        else
            range.endB = TrimmedLength(q, lastP);
    }
    return range;
}

Bool WeldBorderRows(const BorderRows& rows, const WeldRange& range)
{
    assert(rows.points && rows.a && rows.b);
    assert(range.endA <= rows.countA && range.endB <= rows.countB);
    const Row p{rows.points, rows.a, rows.countA};
    const Row q{rows.points, rows.b, rows.countB};
    const Int32 lengthA = range.endA - range.startA;
    const Int32 lengthB = range.endB - range.startB;
    if (lengthA > lengthB)
        return range.startA < range.endA && WeldAlongB(p, q, rows.uvws, range);
    return range.startA < range.endA - 1 && WeldAlongA(p, q, rows.uvws, range);
}
