/*
 * Scans a mesh's polygons for sides, ray hits and segment crossings, writes the polygons a cut
 * produces with their UVWs, and turns per-polygon flags into polygon and edge selections. The
 * segment searches share CrossesPolygonSide for the test and PointOnPolygonSide for the resulting
 * point and UVW. The scans stop at the first match in index order, so polygon order decides the
 * answer, not distance, and a miss leaves their outputs as they were. Edge indices are 4 x polygon
 * + side. Border flags are derived from the inside flags, so those must be final before border
 * edges are selected.
 */
#include "multipatch/cut_primitives.h"

#include "corvella/intersections.h"
#include "multipatch/side_adjacency.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr Int32 kGrowStep = 100;

const Vector& CornerUVW(const UVWStruct& s, Int32 k)
{
    // The mask wraps the corner number, so k + 1 on side 3 reads corner a again.
    switch (k & 3)
    {
    case 0:
        return s.a;
    case 1:
        return s.b;
    case 2:
        return s.c;
    default:
        return s.d;
    }
}

// The source's UVW for corner, when corner is one of the source's corners: a, else b, else c,
// and then d wins where it matches too.
void TakeSourceUVW(const CPolygon& source, const UVWStruct& s, Int32 corner, Vector& uvw)
{
    if (corner == source.a)
        uvw = s.a;
    else if (corner == source.b)
        uvw = s.b;
    else if (corner == source.c)
        uvw = s.c;
    // Not an else: in a triangle, where c and d are the same point, the value stored for d
    // replaces the one taken from c.
    if (corner == source.d)
        uvw = s.d;
}

// The two-sided line test of one triangle. NaN coordinates pass the test's comparisons; a
// result that is not finite is no hit.
Bool HitsTriangle(const Vector& origin, const Vector& direction, const Vector& a, const Vector& b,
                  const Vector& c, Float& t, Float& u, Float& v)
{
    Float tt = 0.0;
    Float uu = 0.0;
    Float vv = 0.0;
    if (!IntersectRayTriangle(origin, direction, a, b, c, false, tt, uu, vv))
        return false;
    // Rejects a hit whose point or weights overflowed or became NaN, before the outputs are
    // written, so a failed test leaves t, u and v alone.
    if (!IsFinite(origin + direction * tt) || !std::isfinite(uu) || !std::isfinite(vv))
        return false;
    t = tt;
    u = uu;
    v = vv;
    return true;
}

} // namespace

Bool CrossesPolygonSide(const Vector* points, const CPolygon& p, Int32 k, const Vector& start,
                        Vector& e, const Matrix& m, Float& t)
{
    const Vector from = m * points[PolygonCorner(p, k)];
    const Vector along = m * points[PolygonCorner(p, k + 1)] - from;
    Float s = 0.0;
    Float u = 0.0;
    // The crossing is solved in the plane m maps to; s runs along the segment and u along the side
    // from corner k to k + 1.
    IntersectLinesInPlane(start, e, from, along, 0, s, u);
    // The segment is open at its start and closed at its end, so a walk resumed exactly on a side
    // (s = 0) does not find that side again, while one ending on it (s = 1) does. Both side ends
    // count. Written as a negation so that a NaN in s or u is rejected too.
    if (!(s > 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0))
        return false;
    t = u;
    return true;
}

// Interpolates in the unmapped mesh space, from corner k (t = 0) to corner k + 1 (t = 1). Without
// a UVW tag uvw keeps the caller's value.
void PointOnPolygonSide(const Vector* points, const CPolygon* polygons, Int32 i, Int32 k, Float t,
                        ConstUVWHandle uvwTag, Vector& point, Vector& uvw)
{
    const Vector& p = points[PolygonCorner(polygons[i], k)];
    const Vector& q = points[PolygonCorner(polygons[i], k + 1)];
    point = p + (q - p) * t;
    if (!uvwTag)
        return;
    UVWStruct s;
    UVWTag::Get(uvwTag, i, s);
    const Vector& a = CornerUVW(s, k);
    uvw = a + (CornerUVW(s, k + 1) - a) * t;
}

Int32 FindPolygonEdge(const CPolygon* polygons, Int32 count, Int32 from, Int32 to)
{
    for (Int32 i = 0; i < count; ++i)
    {
        const CPolygon& p = polygons[i];
        if (IsEmptySlot(p))
            continue;
        if (p.a == from && p.b == to)
            return 4 * i;
        if (p.b == from && p.c == to)
            return 4 * i + 1;
        // A triangle repeats c as d, so its side 2 has no length and is left out; its closing side
        // is side 3, from d to a. For example, a match on side 2 of quad 3 returns 14.
        if (p.c != p.d && p.c == from && p.d == to)
            return 4 * i + 2;
        if (p.d == from && p.a == to)
            return 4 * i + 3;
    }
    return -1;
}

Bool RayCastPolygons(const Vector* points, const CPolygon* polygons, Int32 first, Int32 count,
                     const Vector& origin, const Vector& direction, ConstUVWHandle uvwTag,
                     Vector& hit, Int32& polygon, Vector& uvw)
{
    for (Int32 i = first; i < first + count; ++i)
    {
        const CPolygon& p = polygons[i];
        if (IsEmptySlot(p))
            continue;
        Float t = 0.0;
        Float u = 0.0;
        Float v = 0.0;
        Bool second = false;
        Bool found =
            HitsTriangle(origin, direction, points[p.a], points[p.b], points[p.c], t, u, v);
        // A quad is tested as a, b, c and then a, c, d; the second half is tried only when the
        // first misses, so a hit on the shared diagonal belongs to the first.
        if (!found && p.c != p.d)
        {
            found = HitsTriangle(origin, direction, points[p.a], points[p.c], points[p.d], t, u, v);
            second = found;
        }
        if (!found)
            continue;
        const Vector point = origin + direction * t;
        hit = point;
        polygon = i;
        if (uvwTag)
        {
            UVWStruct s;
            UVWTag::Get(uvwTag, i, s);
            // The weights refer to the triangle that was hit: u goes towards c and v towards d in
            // the second half, but towards b and c in the first.
            uvw = second ? s.a + (s.c - s.a) * u + (s.d - s.a) * v
                         : s.a + (s.b - s.a) * u + (s.c - s.a) * v;
        }
        return true;
    }
    return false;
}

Bool FindCrossedBorderSide(const Vector* points, const CPolygon* polygons, Int32 count,
                           const Vector& segmentStart, const Vector& segmentEnd, const Matrix& m,
                           ConstUVWHandle uvwTag, Vector& point, Int32& edge, Vector& uvw)
{
    const Vector start = m * segmentStart;
    // Not const because CrossesPolygonSide takes it by reference: one vector serves the whole
    // scan, so a change made to it in one test would carry into the following ones.
    Vector e = m * segmentEnd - start;
    for (Int32 i = 0; i < count; ++i)
    {
        const CPolygon& p = polygons[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (k == 2 && p.c == p.d)
                continue;
            // A side is open when no polygon runs along it the opposite way; a neighbour running
            // the same way does not close it. This is a full scan for each side tried, so the cost
            // grows with the square of count.
            if (FindPolygonEdge(polygons, count, PolygonCorner(p, k + 1), PolygonCorner(p, k)) >= 0)
                continue;
            Float t = 0.0;
            if (!CrossesPolygonSide(points, p, k, start, e, m, t))
                continue;
            PointOnPolygonSide(points, polygons, i, k, t, uvwTag, point, uvw);
            edge = 4 * i + k;
            return true;
        }
    }
    return false;
}

Bool IntersectSegmentPolygonSides(const Vector* points, const CPolygon* polygons, Int32 first,
                                  Int32 count, Int32 side, const Vector& segmentStart,
                                  const Vector& segmentEnd, const Matrix& m, ConstUVWHandle uvwTag,
                                  Vector& point, Int32& polygon, Vector& uvw)
{
    if (side < 0 || side > 3)
        return false;
    const Vector start = m * segmentStart;
    Vector e = m * segmentEnd - start;
    for (Int32 i = first; i < first + count; ++i)
    {
        const CPolygon& p = polygons[i];
        if (IsEmptySlot(p))
            continue;
        Float t = 0.0;
        if (!CrossesPolygonSide(points, p, side, start, e, m, t))
            continue;
        Vector found;
        PointOnPolygonSide(points, polygons, i, side, t, uvwTag, point, found);
        // The z component carries the position t along the side instead of a texture coordinate;
        // SetQuadWithUVW clears it again before storing.
        if (uvwTag)
            uvw = Vector(found.x, found.y, t);
        polygon = i;
        return true;
    }
    return false;
}

Int32 SetQuadWithUVW(CPolygon* polygons, Int32 source, Int32 index, Int32 p0, Int32 p1, Int32 p2,
                     Int32 p3, UVWHandle uvwTag, Vector& uvw0, Vector& uvw1, Vector& uvw2,
                     Vector& uvw3)
{
    // Copied before the write because index may equal source, which would otherwise overwrite the
    // corners that the UVW lookup compares against.
    const CPolygon from = polygons[source];
    polygons[index] = CPolygon(p0, p1, p2, p3);
    if (!uvwTag)
        return index + 1;
    uvw0.z = 0.0;
    uvw1.z = 0.0;
    uvw2.z = 0.0;
    uvw3.z = 0.0;
    UVWStruct s;
    UVWTag::Get(uvwTag, source, s);
    // New points that are not corners of the source keep the UVW the caller passed in; source
    // corners replace it, and the caller sees the change through the references.
    TakeSourceUVW(from, s, p0, uvw0);
    TakeSourceUVW(from, s, p1, uvw1);
    TakeSourceUVW(from, s, p2, uvw2);
    TakeSourceUVW(from, s, p3, uvw3);
    UVWTag::Set(uvwTag, index, UVWStruct(uvw0, uvw1, uvw2, uvw3));
    return index + 1;
}

Int32 SetTriangleWithUVW(CPolygon* polygons, Int32 source, Int32 index, Int32 p0, Int32 p1,
                         Int32 p2, UVWHandle uvwTag, Vector& uvw0, Vector& uvw1, Vector& uvw2)
{
    const CPolygon from = polygons[source];
    polygons[index] = CPolygon(p0, p1, p2, p2);
    if (!uvwTag)
        return index + 1;
    // The first corner is not looked up in the source, so uvw0 must already hold its value; only
    // p1 and p2 are matched against the source's corners.
    uvw0.z = 0.0;
    UVWStruct s;
    UVWTag::Get(uvwTag, source, s);
    TakeSourceUVW(from, s, p1, uvw1);
    TakeSourceUVW(from, s, p2, uvw2);
    UVWTag::Set(uvwTag, index, UVWStruct(uvw0, uvw1, uvw2, uvw2));
    return index + 1;
}

// Takes over records: the old block is freed on success and on failure alike, so the caller must
// keep only the returned pointer. With count 100 the result has 200 entries, of which 100 to 199
// are new.
CutSplitRecord* GrowSplitRecords(CutSplitRecord* records, Int32 count)
{
    assert(count >= 0);
    // Summed in 64 bits so that a count near the 32-bit limit is refused below instead of wrapping
    // to a negative size.
    const Int64 grown = static_cast<Int64>(count) + kGrowStep;
    CutSplitRecord* larger =
        grown <= INT32_MAX && count >= 0 ? NewMemClear<CutSplitRecord>(grown) : nullptr;
    if (!larger)
    {
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        DeleteMem(records);
        return nullptr;
    }
    if (count > 0)
        std::memcpy(larger, records, static_cast<std::size_t>(count) * sizeof(CutSplitRecord));
    // Cleared memory would name polygon 0, a valid index, so the new entries are set to -1.
    for (Int64 i = count; i < grown; ++i)
        larger[i].polygon = -1;
    DeleteMem(records);
    return larger;
}

void MarkBorderSides(Int32 count, UChar* flags, const SideAdjacency& adjacency)
{
    for (Int32 i = 0; i < count; ++i)
    {
        // Border bits go only to polygons outside, and the inside bit is never changed here, so
        // the order of the loop does not affect the result.
        if (flags[i] & CUT_FLAG_INSIDE)
            continue;
        const Int32* across = adjacency.Across(i);
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 q = across[k];
            // Rejects sides without a neighbour and neighbours beyond the range that flags covers.
            if (q >= 0 && q < count && (flags[q] & CUT_FLAG_INSIDE))
                flags[i] = static_cast<UChar>(flags[i] | CUT_FLAG_OUTSIDE_BORDER |
                                              CutFlagSideFacesInside(k));
        }
    }
}

void SelectFlaggedPolygons(PolygonObject* mesh, Int32 count, UChar* flags, Bool invert)
{
    // Reduces each entry to the inside bit or 0, dropping border bits, so the array can serve as
    // the selection itself. With invert, an inside polygon becomes 0, and later readers of flags
    // see the inverted region as inside.
    for (Int32 i = 0; i < count; ++i)
        flags[i] = ((flags[i] & CUT_FLAG_INSIDE) != 0) != invert ? CUT_FLAG_INSIDE : 0;
    BaseSelect* selection = mesh->GetPolygonS();
    selection->DeselectAll();
    selection->FromArray(flags, count);
}

void SelectBorderEdges(PolygonObject* mesh, Int32 count, UChar* flags,
                       const SideAdjacency& adjacency)
{
    // Only adds bits: border bits already in flags stay and are selected as well.
    MarkBorderSides(count, flags, adjacency);
    BaseSelect* edges = mesh->GetEdgeS();
    edges->DeselectAll();
    for (Int32 i = 0; i < count; ++i)
    {
        if (!(flags[i] & CUT_FLAG_OUTSIDE_BORDER))
            continue;
        for (Int32 side = 0; side < 4; ++side)
            if (flags[i] & CutFlagSideFacesInside(side))
                edges->Select(4 * i + side);
    }
}

Bool ProjectOntoPolygonPlane(const Vector* points, const CPolygon& polygon, const Vector& point,
                             const Vector& direction, Vector& projected)
{
    const Vector& a = points[polygon.a];
    Float t = 0.0;
    // The plane comes from corners a, b and c alone; d has no influence, even in a quad that is
    // not flat.
    return IntersectLinePlane(a, points[polygon.b] - a, points[polygon.c] - a, point, direction,
                              projected, t);
}

// Returns an offset, not a point: from the sample's hit to the projected side point, or the plain
// offset from its position when the projection fails.
Vector CarrySideOntoSurface(const Vector* points, const CPolygon& polygon, const CutSample& sample,
                            const Vector& direction)
{
    Vector projected;
    if (ProjectOntoPolygonPlane(points, polygon, sample.side, direction, projected))
        return projected - sample.hit;
    return sample.side - sample.position;
}
