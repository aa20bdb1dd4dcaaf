/*
 * Turns the open sides of a polygon mesh into linked records in two passes: one counts them, the
 * other writes them in the same polygon and side order. The sides come as a four-bit mask per
 * polygon, either from an adjacency already built or from a search for open sides alone, and both
 * sources share the same filling code. Normal sums and starting positions are a later, separate
 * step that needs the records to exist and can be freed without them.
 */
#include "multipatch/border_sides.h"

#include "multipatch/open_sides.h"

#include <algorithm>
#include <cassert>

namespace
{

// Whether side k of the polygon is an open border side.
Bool IsOpen(const PolyInfo& info, Int32 k)
{
    return info.face[k] == -1 && !info.mark[k];
}

// The polygon's open border sides, bit k for side k.
UInt32 OpenMask(const PolyInfo& info)
{
    // With sides 0 and 2 open, the mask is 1 | 4 = 5.
    UInt32 mask = 0;
    for (Int32 k = 0; k < 4; ++k)
        mask |= IsOpen(info, k) ? 1u << k : 0u;
    return mask;
}

// Uses the same test as OpenMask, so the count equals the bits FillRecords will meet; the record
// array is sized by it and the filling has no bounds check of its own.
Int32 CountOpenSides(Neighbor& neighbours, Int32 polygonCount)
{
    Int32 n = 0;
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const PolyInfo& info = *neighbours.GetPolyInfo(p);
        for (Int32 k = 0; k < 4; ++k)
            n += IsOpen(info, k) ? 1 : 0;
    }
    return n;
}

// The record of side k of polygon p; a triangle (c == d) closes from c back to a.
BorderEdge SideRecord(const CPolygon& q, Int32 p, Int32 k)
{
    // For the triangle (4, 7, 9, 9), side 1 runs 7 to 9 with 4 as both after and before; sides 2
    // and 3 both run 9 to 4 with 7 as both.
    const Bool triangle = q.c == q.d;
    BorderEdge e{};
    e.side = k;
    e.polygon = p;
    e.valid = true;
    switch (k)
    {
    case 0:
        e.start = q.a, e.end = q.b, e.after = q.c, e.before = q.d;
        break;
    case 1:
        e.start = q.b, e.end = q.c, e.after = triangle ? q.a : q.d, e.before = q.a;
        break;
    case 2:
        e.start = q.c, e.end = triangle ? q.a : q.d, e.after = triangle ? q.b : q.a, e.before = q.b;
        break;
    default:
        e.start = q.d, e.end = q.a, e.after = q.b, e.before = triangle ? q.b : q.c;
        break;
    }
    return e;
}

Vector UnitFaceNormal(const Vector* points, const CPolygon& q)
{
    // A quad uses its two diagonals, so all four corners count even when it is not planar.
    const Vector across = q.c == q.d ? points[q.b] - points[q.a] : points[q.b] - points[q.d];
    return Cross(across, points[q.c] - points[q.a]).GetNormalized();
}

// The records of the sides that open(p) names (bit k for side k), in record order; most
// polygons have none.
template <typename Open> void FillRecords(BorderSides& sides, const PolygonObject& op, Open&& open)
{
    const CPolygon* polygons = op.GetPolygonR();
    Int32 n = 0;
    for (Int32 p = 0; p < op.GetPolygonCount(); ++p)
    {
        const UInt32 mask = open(p);
        if (mask == 0)
            continue;
        for (Int32 k = 0; k < 4; ++k)
            if ((mask >> k & 1) != 0)
                sides.records[n++] = SideRecord(polygons[p], p, k);
    }
}

// The records and links of n open sides, which open(p) names.
template <typename Open>
Bool MakeRecords(BorderSides& sides, const PolygonObject& op, Int32 n, Open&& open)
{
    // Leaves records null and the links empty, which still counts as success.
    if (n == 0)
        return true;
    sides.records = NewMemClear<BorderEdge>(n);
    if (!sides.records)
        return false;
    sides.n = n;
    FillRecords(sides, op, open);
    if (!InitBorderLinks(sides.links, sides.records, n, op.GetPointCount(), op.GetPolygonR(),
                         op.GetPolygonCount(), op.GetPointR()))
    {
        FreeBorderSides(sides);
        return false;
    }
    return true;
}

} // namespace

Bool CollectBorderSides(BorderSides& sides, PolygonObject& op)
{
    MeshAdjacency adjacency;
    return CollectBorderSides(sides, op, adjacency);
}

Bool CollectBorderSides(BorderSides& sides, PolygonObject& op, MeshAdjacency& adjacency)
{
    // Overwrites the pointers without freeing them, so sides must own no blocks on entry.
    sides = BorderSides();
    if (Neighbor* neighbours = adjacency.Built(op))
        return MakeRecords(sides, op, CountOpenSides(*neighbours, op.GetPolygonCount()),
                           [&](Int32 p) { return OpenMask(*neighbours->GetPolyInfo(p)); });
    // The open sides alone are found with less work than the whole adjacency.
    OpenSides open;
    if (!open.Find(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount()))
        return false;
    return MakeRecords(sides, op, open.Count(), [&](Int32 p) { return open.OpenMask(p); });
}

Bool CollectBorderPoints(BorderSides& sides, const PolygonObject& op, Int32 pointCount)
{
    assert(sides.records && !sides.normalSums && pointCount <= op.GetPointCount());
    // One block holds both arrays, sums first and positions from pointCount on; the size is
    // widened before doubling, so it cannot overflow Int32.
    sides.normalSums = NewMemClear<Vector>(2 * static_cast<Int64>(pointCount));
    if (!sides.normalSums)
        return false;
    sides.initial = sides.normalSums + pointCount;
    const Vector* points = op.GetPointR();
    std::copy(points, points + pointCount, sides.initial);
    const CPolygon* polygons = op.GetPolygonR();
    // A polygon counts once per open side: with sides 0 and 1 open, its normal goes once to a and
    // c but twice to b.
    for (Int32 r = 0; r < sides.n; ++r)
    {
        const BorderEdge& e = sides.records[r];
        const Vector normal = UnitFaceNormal(points, polygons[e.polygon]);
        sides.normalSums[e.start] += normal;
        sides.normalSums[e.end] += normal;
    }
    return true;
}

void FreeBorderPoints(BorderSides& sides)
{
    DeleteMem(sides.normalSums);
    // Points into the block just freed, so it is only cleared.
    sides.initial = nullptr;
}

void FreeBorderSides(BorderSides& sides)
{
    FreeBorderPoints(sides);
    FreeBorderLinks(sides.links);
    DeleteMem(sides.records);
    sides.n = 0;
}
