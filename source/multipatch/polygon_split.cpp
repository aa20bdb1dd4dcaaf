#include "multipatch/polygon_split.h"

#include "main/geometry_helpers.h"
#include "multipatch/cut_primitives.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{

constexpr Float SHARED_CROSSING = 0.01; // an entry this close to the last point is that point
constexpr Float PROBE_REACH = 0.02;     // half length of a repeated visit's entry probe
constexpr Float EXIT_OVERSHOOT = 0.01;  // how far an exit probe runs past its record
// A crossing no further than this share of the probe before the exit record is the record's
// own: the side it lies on is the visited polygon's, reached only by rounding short of it.
constexpr Float AT_RECORD = 1e-6;
constexpr Int64 GROWTH_STEP = 100;
constexpr Int64 REPEATED_MARGIN = 10; // room a repeated visit keeps per step

enum : Int32
{
    SPLIT_CANNOT_PLACE = 0,
    SPLIT_DONE = 1,
    SPLIT_NO_MEMORY = -1,
};

struct SplitState
{
    PolygonObject* mesh;
    VariableTag* uvwTag;
    Vector castDirection; // the frame's v3
    Matrix toFrame;       // the frame's inverse: side crossings compare in the frame's x and y
    Int32 firstNew;
    Int32 oldPolygonCount;
    Vector* points = nullptr;
    CPolygon* polygons = nullptr;
    UVWHandle uvw = nullptr;
    Int64 pointCap = 0;
    Int64 polygonCap = 0;
    Int32 newIdx = 0;  // the next new point
    Int32 polyIdx = 0; // the next new polygon
};

void FetchArrays(SplitState& s)
{
    s.points = s.mesh->GetPointW();
    s.polygons = s.mesh->GetPolygonW();
    s.pointCap = s.mesh->GetPointCount();
    s.polygonCap = s.mesh->GetPolygonCount();
    s.uvw = s.uvwTag ? s.uvwTag->GetDataAddressW() : nullptr;
    assert(!s.uvwTag || s.uvwTag->GetDataCount() >= s.polygonCap);
}

// Grows both arrays by whole steps of 100 until point index pointEnd and polygon index
// polygonEnd lie below their capacities; false when the mesh cannot grow.
Bool MakeRoom(SplitState& s, Int64 pointEnd, Int64 polygonEnd)
{
    if (pointEnd < s.pointCap && polygonEnd < s.polygonCap)
        return true;
    const Int64 pointSteps = pointEnd < s.pointCap ? 0 : (pointEnd - s.pointCap) / GROWTH_STEP + 1;
    const Int64 polygonSteps =
        polygonEnd < s.polygonCap ? 0 : (polygonEnd - s.polygonCap) / GROWTH_STEP + 1;
    const Int64 steps = pointSteps > polygonSteps ? pointSteps : polygonSteps;
    const Int64 points = s.pointCap + steps * GROWTH_STEP;
    const Int64 polygons = s.polygonCap + steps * GROWTH_STEP;
    if (points > INT32_MAX || polygons > INT32_MAX)
        return false;
    if (!s.mesh->ResizeObject(static_cast<Int32>(points), static_cast<Int32>(polygons)))
        return false;
    FetchArrays(s);
    return true;
}

Bool IsSideKind(Int32 kind)
{
    return kind >= 0 && kind <= 3;
}

// The two corners side runs between; a triangle's side 3 runs from c back to a.
void SideEnds(const CPolygon& p, Int32 side, Int32& from, Int32& to)
{
    const Int32 corners[5] = {p.a, p.b, p.c, p.d, p.a};
    from = corners[side];
    to = corners[side + 1];
}

// The position of a triangle's side among its three sides (0, 1, 3 -> 0, 1, 2), and back.
Int32 TriangleSideSlot(Int32 side)
{
    return side == 3 ? 2 : side;
}

Int32 TriangleSideFromSlot(Int32 slot)
{
    return slot == 2 ? 3 : slot;
}

// The angle between v and w for the corner walk's test: a right angle when either is zero.
Float AngleTo(const Vector& v, const Vector& w)
{
    const Float lengths = Dot(v, v) * Dot(w, w);
    const Float cosine = lengths == 0.0 ? 0.0 : Dot(v, w) * std::sqrt(1.0 / lengths);
    if (cosine >= 1.0)
        return 0.0;
    if (cosine <= -1.0)
        return std::numbers::pi;
    return std::acos(cosine);
}

Vector WithoutW(Vector uvw)
{
    uvw.z = 0.0;
    return uvw;
}

void EmptySlot(SplitState& s, Int32 polygon)
{
    s.polygons[polygon] = CPolygon{0, 0, 0, 0};
}

// ---- First visit ---------------------------------------------------------------------------

// Turns polygon so that side entry becomes side 0, its UVWs alike; answers the exit side in
// the turned polygon, or -1 when a side names no side of the polygon.
Int32 TurnToEntrySide(SplitState& s, Int32 polygon, Int32 entry, Int32 exit)
{
    const CPolygon p = s.polygons[polygon];
    UVWStruct uv;
    if (s.uvw)
        UVWTag::Get(s.uvw, polygon, uv);
    Int32 turn[4];
    Int32 turnedExit;
    if (p.IsTriangle())
    {
        if (entry == 2 || exit == 2)
            return -1;
        const Int32 first = TriangleSideSlot(entry);
        for (Int32 k = 0; k < 3; ++k)
            turn[k] = (first + k) % 3;
        turn[3] = turn[2];
        turnedExit = TriangleSideFromSlot((TriangleSideSlot(exit) - first + 3) % 3);
    }
    else
    {
        for (Int32 k = 0; k < 4; ++k)
            turn[k] = (entry + k) % 4;
        turnedExit = (exit - entry + 4) % 4;
    }
    const Int32 corners[4] = {p.a, p.b, p.c, p.d};
    const Vector uvws[4] = {uv.a, uv.b, uv.c, uv.d};
    s.polygons[polygon] =
        CPolygon{corners[turn[0]], corners[turn[1]], corners[turn[2]], corners[turn[3]]};
    if (s.uvw)
        UVWTag::Set(s.uvw, polygon,
                    UVWStruct(uvws[turn[0]], uvws[turn[1]], uvws[turn[2]], uvws[turn[3]]));
    return turnedExit;
}

// Writes the polygons that replace one visited polygon. The path of the run is p0 ... pm at
// the consecutive points E ... E + m, their UVWs those of the run's records.
class RunWriter
{
  public:
    RunWriter(SplitState& s, Int32 source, Int32 e, Int64 m, const CutSplitRecord* run)
        : s_(s), source_(source), e_(e), m_(m), run_(run)
    {
    }

    Int32 Path(Int64 j) const { return e_ + static_cast<Int32>(j); }

    void Triangle(Int32 p0, Int32 p1, Int32 p2)
    {
        Vector u0 = Uvw(p0), u1 = Uvw(p1), u2 = Uvw(p2);
        s_.polyIdx =
            SetTriangleWithUVW(s_.polygons, source_, s_.polyIdx, p0, p1, p2, s_.uvw, u0, u1, u2);
    }

    void Quad(Int32 p0, Int32 p1, Int32 p2, Int32 p3)
    {
        Vector u0 = Uvw(p0), u1 = Uvw(p1), u2 = Uvw(p2), u3 = Uvw(p3);
        s_.polyIdx = SetQuadWithUVW(s_.polygons, source_, s_.polyIdx, p0, p1, p2, p3, s_.uvw, u0,
                                    u1, u2, u3);
    }

    // Joins the path's segments j0 ... j1 - 1 to the region's corners, met in this order
    // going from the entry towards the exit: one corner gives a fan, several the corner walk,
    // which passes to the next corner when that lies more squarely beside the path than the
    // current one. Corners the path does not reach are closed at p[j1]. left: the region lies
    // left of the path in the polygon's winding (its corners run against the winding).
    void FillRegion(const Int32* corners, Int32 cornerCount, Bool left, Int64 j0, Int64 j1)
    {
        const Vector normal = CalcFaceNormal(s_.points, s_.polygons[source_]);
        Int32 current = 0;
        for (Int64 j = j0; j < j1; ++j)
        {
            const Int32 from = Path(j), to = Path(j + 1);
            if (current + 1 < cornerCount)
            {
                const Vector step = s_.points[to] - s_.points[from];
                const Vector w = left ? Cross(normal, step) : Cross(step, normal);
                const Float a = AngleTo(s_.points[corners[current]] - s_.points[to], w);
                const Float b = AngleTo(s_.points[corners[current + 1]] - s_.points[to], w);
                if (a > b)
                {
                    Wedge(from, corners[current], corners[current + 1], left);
                    ++current;
                }
            }
            if (left)
                Triangle(from, to, corners[current]);
            else
                Triangle(to, from, corners[current]);
        }
        for (; current + 1 < cornerCount; ++current)
            Wedge(Path(j1), corners[current], corners[current + 1], left);
    }

  private:
    void Wedge(Int32 apex, Int32 current, Int32 next, Bool left)
    {
        if (left)
            Triangle(apex, next, current);
        else
            Triangle(apex, current, next);
    }

    // A path point's UVW is its record's; the writers match the source's corners themselves.
    Vector Uvw(Int32 point) const
    {
        if (point < e_ || point > e_ + m_)
            return Vector();
        return WithoutW(run_[point - e_].uvw);
    }

    SplitState& s_;
    Int32 source_;
    Int32 e_;
    Int64 m_;
    const CutSplitRecord* run_;
};

// A run without samples: E and X cut off a corner or cross to the opposite side.
void WriteStraightCut(RunWriter& w, const CPolygon& p, Int32 exit)
{
    const Int32 e = w.Path(0), x = w.Path(1);
    const Bool quad = !p.IsTriangle();
    switch (exit)
    {
    case 3:
        w.Triangle(e, x, p.a);
        w.Quad(e, p.b, p.c, x);
        if (quad)
            w.Triangle(x, p.c, p.d);
        break;
    case 2:
        w.Quad(e, p.b, p.c, x);
        w.Quad(e, x, p.d, p.a);
        break;
    default:
        w.Triangle(e, p.b, x);
        w.Quad(e, x, p.c, p.a);
        if (quad)
            w.Quad(p.a, p.c, p.d, p.d);
        break;
    }
}

// A run with samples leaving through another side: the path parts the polygon into a right
// region (corners from b on) and a left region (corners from a backwards).
void WriteRegions(RunWriter& w, const CPolygon& p, Int32 exit, Int64 m)
{
    const Bool triangle = p.IsTriangle();
    Int32 right[3], left[3];
    Int32 rightCount, leftCount;
    switch (exit)
    {
    case 3:
        right[0] = p.b, right[1] = p.c, right[2] = p.d;
        rightCount = triangle ? 2 : 3;
        left[0] = p.a;
        leftCount = 1;
        break;
    case 2:
        right[0] = p.b, right[1] = p.c;
        rightCount = 2;
        left[0] = p.a, left[1] = p.d;
        leftCount = 2;
        break;
    default:
        right[0] = p.b;
        rightCount = 1;
        left[0] = p.a, left[1] = triangle ? p.c : p.d, left[2] = p.c;
        leftCount = triangle ? 2 : 3;
        break;
    }
    w.FillRegion(right, rightCount, false, 0, m);
    w.FillRegion(left, leftCount, true, 0, m);
}

// A run with samples leaving through its entry side: the pocket between the path and side 0
// is fanned from the later of E and X along the side, the rest of the polygon closed at both
// ends and joined to the corners across.
void WritePocket(RunWriter& w, const Vector* points, const CPolygon& p, Int64 m)
{
    const Int32 e = w.Path(0), x = w.Path(m);
    const Int32 first = w.Path(1), last = w.Path(m - 1);
    const Bool triangle = p.IsTriangle();
    if (Dot(points[x] - points[e], points[p.b] - points[p.a]) > 0.0)
    {
        for (Int64 j = 1; j < m; ++j)
            w.Quad(w.Path(j - 1), x, w.Path(j), w.Path(j));
        w.Triangle(e, first, p.a);
        w.Triangle(first, p.d, p.a);
        w.Triangle(x, p.b, last);
        w.Triangle(last, p.b, p.c);
        const Int32 corners[2] = {p.d, p.c};
        w.FillRegion(triangle ? corners + 1 : corners, triangle ? 1 : 2, true, 1, m - 1);
    }
    else
    {
        for (Int64 j = 1; j < m; ++j)
            w.Quad(e, w.Path(j), w.Path(j + 1), w.Path(j + 1));
        w.Triangle(e, p.b, first);
        w.Triangle(first, p.b, p.c);
        w.Triangle(x, last, p.a);
        w.Triangle(last, p.d, p.a);
        const Int32 corners[2] = {p.c, p.d};
        w.FillRegion(corners, triangle ? 1 : 2, false, 1, m - 1);
    }
}

// The run from records[r] in polygon P, visited for the first time.
Int32 SplitFirstVisit(SplitState& s, const CutSplitRecord* records, Int64 count, Int64& r)
{
    const Int64 start = r;
    const Int32 polygon = records[start].polygon;
    Int64 exitRecord = start + 1;
    while (exitRecord < count && records[exitRecord].kind == CUT_KIND_HIT)
        ++exitRecord;
    if (exitRecord >= count || !IsSideKind(records[start].kind) ||
        !IsSideKind(records[exitRecord].kind))
        return SPLIT_CANNOT_PLACE;
    for (Int64 i = start; i <= exitRecord; ++i)
        if (!IsFinite(records[i].point))
            return SPLIT_CANNOT_PLACE;
    const Int64 m = exitRecord - start;

    Int32 e = s.newIdx;
    if (e > s.firstNew && VectorEqual(records[start].point, s.points[e - 1], SHARED_CROSSING))
        --e;
    if (!MakeRoom(s, e + m + 4, s.polyIdx + 2 * m + 8))
        return SPLIT_NO_MEMORY;

    const Int32 exit = TurnToEntrySide(s, polygon, records[start].kind, records[exitRecord].kind);
    if (exit < 0 || (exit == 0 && m == 1))
        return SPLIT_CANNOT_PLACE;
    for (Int64 j = e < s.newIdx ? 1 : 0; j <= m; ++j)
        s.points[e + j] = records[start + j].point;

    const CPolygon p = s.polygons[polygon];
    const Int32 firstPolygon = s.polyIdx;
    RunWriter writer(s, polygon, e, m, records + start);
    if (m == 1)
        WriteStraightCut(writer, p, exit);
    else if (exit == 0)
        WritePocket(writer, s.points, p, m);
    else
        WriteRegions(writer, p, exit, m);

    s.polygons[polygon] = CPolygon{0, 0, firstPolygon, s.polyIdx - 1};
    s.newIdx = e + static_cast<Int32>(m) + 1;
    r = exitRecord + 1;
    return SPLIT_DONE;
}

// ---- Repeated visit ------------------------------------------------------------------------

// The polygons the path reached last: triangles (apex, K, K') in polygons first ... end - 1,
// apex the last cut point, side 1 the one the path can leave them by.
struct Frontier
{
    Int32 apex;
    Int32 first;
    Int32 end;
};

// Replaces polygon by the triangles from the new point at its side `side` to its other sides,
// empties its slot and answers their range.
Frontier FanFromSide(SplitState& s, Int32 polygon, Int32 side, Int32 point, const Vector& uvw)
{
    const CPolygon p = s.polygons[polygon];
    const Int32 first = s.polyIdx;
    for (Int32 k = 0; k < 4; ++k)
    {
        if (k == side || (k == 2 && p.IsTriangle()))
            continue;
        Int32 from, to;
        SideEnds(p, k, from, to);
        Vector u0 = uvw, u1, u2;
        s.polyIdx =
            SetTriangleWithUVW(s.polygons, polygon, s.polyIdx, point, from, to, s.uvw, u0, u1, u2);
    }
    EmptySlot(s, polygon);
    return Frontier{point, first, s.polyIdx};
}

// Whether the probe from -> to crosses a side of a polygon of first ... end - 1; writes the
// crossing nearest to `near` (the first in polygon and side order among equals). The nearest,
// not the first: sides of the replacement polygons often pass within the probe's reach of the
// recorded crossing, which lies on the visited polygon's own side.
Bool FindSideCrossing(const SplitState& s, Int32 first, Int32 end, const Vector& from,
                      const Vector& to, const Vector& near, Vector& point, Int32& polygon,
                      Int32& side, Vector& uvw)
{
    Float nearest = -1.0;
    for (Int32 q = first; q < end; ++q)
        for (Int32 k = 0; k < 4; ++k)
        {
            if (k == 2 && s.polygons[q].IsTriangle())
                continue;
            Vector crossing, crossingUvw;
            Int32 crossed;
            if (!IntersectSegmentPolygonSides(s.points, s.polygons, q, 1, k, from, to, s.toFrame,
                                              s.uvw, crossing, crossed, crossingUvw))
                continue;
            const Vector offset = crossing - near;
            const Float distance = Dot(offset, offset);
            if (nearest < 0.0 || distance < nearest)
            {
                nearest = distance;
                point = crossing;
                polygon = crossed;
                side = k;
                uvw = crossingUvw;
            }
        }
    return nearest >= 0.0;
}

// The polygon with the directed edge from -> to in first ... end - 1, or -1; side too.
Int32 FindEdgeIn(const SplitState& s, Int32 first, Int32 end, Int32 from, Int32 to, Int32& side)
{
    if (end <= first)
        return -1;
    const Int32 edge = FindPolygonEdge(s.polygons + first, end - first, from, to);
    if (edge < 0)
        return -1;
    side = edge % 4;
    return first + edge / 4;
}

// The polygon across the side from -> to, among those before end: searched first where it
// lies when the path is still inside the visited polygon (this run's polygons and those that
// replaced the visited one), then in the other new and the old polygons.
Int32 FindPolygonAcross(const SplitState& s, Int32 runFirst, Int32 replacedFirst, Int32 replacedEnd,
                        Int32 end, Int32 from, Int32 to, Int32& side)
{
    Int32 polygon = FindEdgeIn(s, runFirst, end, to, from, side);
    if (polygon < 0)
        polygon =
            FindEdgeIn(s, replacedFirst, replacedEnd < end ? replacedEnd : end, to, from, side);
    if (polygon < 0)
        polygon = FindEdgeIn(s, s.oldPolygonCount, end, to, from, side);
    if (polygon < 0)
        polygon = FindEdgeIn(s, 0, s.oldPolygonCount, to, from, side);
    return polygon;
}

enum class Crossing
{
    None,    // the path leaves the frontier through no side 1
    Reached, // the crossing is the exit record's
    Border,  // the side crossed has no polygon behind it
    Moved,   // the frontier is now the fan of the polygon behind the side
};

struct RepeatedVisit
{
    SplitState& s;
    Frontier frontier;
    Int32 runFirst;      // the first polygon this visit wrote
    Int32 replacedFirst; // the polygons that replaced the visited one at its first visit
    Int32 replacedEnd;
};

// One step of the path from the frontier's apex towards target: the crossing with side 1 of
// a frontier triangle becomes a new point Z and that triangle is split at Z. Unless Z is the
// exit's recorded crossing (exit: target is the exit record's point, and Z lies at it or past
// it), the polygon behind that side is fanned from Z, so that no T-junction remains and the
// path goes on in that fan.
Crossing CrossFrontier(RepeatedVisit& v, const Vector& target, Bool exit)
{
    SplitState& s = v.s;
    const Vector from = s.points[v.frontier.apex];
    const Vector direction = (target - from).GetNormalized();
    const Vector probeEnd = target + direction * EXIT_OVERSHOOT;
    Vector crossing, uvw;
    Int32 t;
    if (!IntersectSegmentPolygonSides(s.points, s.polygons, v.frontier.first,
                                      v.frontier.end - v.frontier.first, 1, from, probeEnd,
                                      s.toFrame, s.uvw, crossing, t, uvw))
        return Crossing::None;
    const Int32 z = s.newIdx++;
    s.points[z] = crossing;
    const CPolygon split = s.polygons[t];
    Vector u0 = uvw, u1, u2;
    s.polyIdx =
        SetTriangleWithUVW(s.polygons, t, s.polyIdx, z, split.a, split.b, s.uvw, u0, u1, u2);
    u0 = uvw;
    s.polyIdx =
        SetTriangleWithUVW(s.polygons, t, s.polyIdx, z, split.c, split.a, s.uvw, u0, u1, u2);
    EmptySlot(s, t);
    if (exit && Dot(target - crossing, direction) <= AT_RECORD * (target - from).GetLength())
        return Crossing::Reached;

    Int32 side;
    const Int32 across = FindPolygonAcross(s, v.runFirst, v.replacedFirst, v.replacedEnd,
                                           s.polyIdx - 2, split.b, split.c, side);
    if (across < 0)
        return Crossing::Border;
    Vector acrossUvw;
    if (s.uvw)
    {
        // Z lies at W along b -> c of the split triangle, so at 1 - W along the same side
        // run the other way in the polygon behind it.
        UVWStruct uv;
        UVWTag::Get(s.uvw, across, uv);
        const Vector corners[5] = {uv.a, uv.b, uv.c, uv.d, uv.a};
        const Vector start = corners[side];
        const Vector end = corners[side + 1];
        acrossUvw = start + (end - start) * (1.0 - uvw.z);
    }
    v.frontier = FanFromSide(s, across, side, z, acrossUvw);
    return Crossing::Moved;
}

// The frontier is split at the sample's point, cast along the projection onto it; when the
// cast misses the path first crosses into the polygons towards the sample.
Int32 PlaceSample(RepeatedVisit& v, const CutSplitRecord& sample, Int64 stepLimit)
{
    SplitState& s = v.s;
    for (Int64 step = 0; step <= stepLimit; ++step)
    {
        if (!MakeRoom(s, s.newIdx + REPEATED_MARGIN, s.polyIdx + REPEATED_MARGIN))
            return SPLIT_NO_MEMORY;
        Vector hit, uvw;
        Int32 t;
        if (RayCastPolygons(s.points, s.polygons, v.frontier.first,
                            v.frontier.end - v.frontier.first, sample.point, s.castDirection, s.uvw,
                            hit, t, uvw))
        {
            const Int32 point = s.newIdx++;
            s.points[point] = hit;
            const CPolygon split = s.polygons[t];
            const Int32 first = s.polyIdx;
            const Int32 corners[4] = {split.a, split.b, split.c, split.a};
            for (Int32 k = 0; k < 3; ++k)
            {
                Vector u0 = uvw, u1, u2;
                s.polyIdx = SetTriangleWithUVW(s.polygons, t, s.polyIdx, point, corners[k],
                                               corners[k + 1], s.uvw, u0, u1, u2);
            }
            EmptySlot(s, t);
            v.frontier = Frontier{point, first, s.polyIdx};
            return SPLIT_DONE;
        }
        if (CrossFrontier(v, sample.point, false) != Crossing::Moved)
            return SPLIT_CANNOT_PLACE;
    }
    return SPLIT_CANNOT_PLACE;
}

// The path goes on from the frontier's apex to the exit record, through as many of the
// polygons that replaced the visited one as lie on the way.
Int32 PlaceExit(RepeatedVisit& v, const CutSplitRecord& exit, Int64 stepLimit)
{
    for (Int64 step = 0; step <= stepLimit; ++step)
    {
        if (!MakeRoom(v.s, v.s.newIdx + REPEATED_MARGIN, v.s.polyIdx + REPEATED_MARGIN))
            return SPLIT_NO_MEMORY;
        switch (CrossFrontier(v, exit.point, true))
        {
        case Crossing::None:
            return SPLIT_CANNOT_PLACE;
        case Crossing::Reached:
        case Crossing::Border:
            return SPLIT_DONE;
        case Crossing::Moved:
            break;
        }
    }
    return SPLIT_CANNOT_PLACE;
}

// The run from records[r] in polygon P, which an earlier run has split already: the entry is
// found on a side of the polygons that replaced P, which is fanned from it, and the path is
// carried through the triangles made from there on.
Int32 SplitRepeatedVisit(SplitState& s, const CutSplitRecord* records, Int64 count, Int64& r)
{
    const CutSplitRecord& entry = records[r];
    if (r + 1 >= count || !IsFinite(entry.point) || !IsFinite(records[r + 1].point))
        return SPLIT_CANNOT_PLACE;
    const CPolygon marker = s.polygons[entry.polygon];
    const Bool hasRange =
        marker.d - marker.c >= 1 && marker.c >= s.oldPolygonCount && marker.d < s.polyIdx;
    const Int32 replacedFirst = hasRange ? marker.c : s.oldPolygonCount;
    const Int32 replacedEnd = hasRange ? marker.d + 1 : s.polyIdx;

    if (!MakeRoom(s, s.newIdx + REPEATED_MARGIN, s.polyIdx + REPEATED_MARGIN))
        return SPLIT_NO_MEMORY;
    const Vector u = (records[r + 1].point - entry.point).GetNormalized();
    const Vector probeStart = entry.point - u * PROBE_REACH;
    const Vector probeEnd = entry.point + u * PROBE_REACH;
    Vector crossing, uvw;
    Int32 polygon, side;
    if (!FindSideCrossing(s, replacedFirst, replacedEnd, probeStart, probeEnd, entry.point,
                          crossing, polygon, side, uvw) &&
        (!hasRange || !FindSideCrossing(s, s.oldPolygonCount, s.polyIdx, probeStart, probeEnd,
                                        entry.point, crossing, polygon, side, uvw)))
        return SPLIT_CANNOT_PLACE;

    const Int32 y = s.newIdx++;
    s.points[y] = crossing;
    RepeatedVisit visit{s, Frontier{}, s.polyIdx, replacedFirst, replacedEnd};
    visit.frontier = FanFromSide(s, polygon, side, y, uvw);
    EmptySlot(s, entry.polygon);

    // Each step enters another polygon; more steps than polygons made so far means the path
    // goes round in folded geometry.
    const Int64 stepLimit = static_cast<Int64>(s.polyIdx - s.oldPolygonCount) + 16;
    for (++r; r < count; ++r)
    {
        const CutSplitRecord& record = records[r];
        if (!IsFinite(record.point))
            return SPLIT_CANNOT_PLACE;
        if (record.kind != CUT_KIND_HIT)
        {
            const Int32 placed = PlaceExit(visit, record, stepLimit);
            ++r;
            return placed;
        }
        const Int32 placed = PlaceSample(visit, record, stepLimit);
        if (placed != SPLIT_DONE)
            return placed;
    }
    return SPLIT_CANNOT_PLACE;
}

} // namespace

Int32 SplitCrossedPolygons(PolygonObject* mesh, Int32 firstNew, Int32 oldPolygonCount,
                           const CutSplitRecord* records, Int64 count, const Matrix& frame,
                           VariableTag* uvwTag)
{
    assert(mesh && (records || count == 0));
    assert(firstNew >= 0 && firstNew <= mesh->GetPointCount());
    assert(oldPolygonCount >= 0 && oldPolygonCount <= mesh->GetPolygonCount());
    SplitState s{mesh, uvwTag, frame.v3, InvertMatrix(frame), firstNew, oldPolygonCount};
    FetchArrays(s);
    s.newIdx = firstNew;
    s.polyIdx = oldPolygonCount;
    for (Int64 r = 0; r < count;)
    {
        const Int32 polygon = records[r].polygon;
        if (polygon < 0 || polygon >= oldPolygonCount)
            return SPLIT_CANNOT_PLACE;
        const CPolygon& p = s.polygons[polygon];
        const Int32 placed = p.a != 0 || p.b != 0 ? SplitFirstVisit(s, records, count, r)
                                                  : SplitRepeatedVisit(s, records, count, r);
        if (placed != SPLIT_DONE)
            return placed;
    }
    return SPLIT_DONE;
}
