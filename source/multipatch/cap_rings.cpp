#include "multipatch/cap_rings.h"

#include "multipatch/polygon_corner.h"

#include "corvella/drawing.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr Float kMaxMiter = 3.0;
// Two border polygons folded by less than this count as one plane for the corner test.
constexpr Float kCoplanarAngle = 0.07;
// Beyond this the two sides' outward directions nearly cancel, and the sides' own directions
// give the bisector instead.
constexpr Float kOppositeAngle = 2.8;
// How far a walk may run past its budgets before the check after a record fails.
constexpr Int64 kBudgetSlack = 100;
// A point this close to a line, relative to the length of the segment on it, lies on it.
constexpr Float kOnLine = 1e-9;

Vector Unit(const Vector& v)
{
    return v.GetNormalized();
}

// 1 / |cos angle(a, b)|, capped: keeps an offset border parallel to its sides at a turn.
Float Miter(const Vector& a, const Vector& b)
{
    const Float tangent = std::tan(GetAngle(a, b));
    return std::min(std::sqrt(1.0 + tangent * tangent), kMaxMiter);
}

Vector FaceNormal(const CPolygon& polygon, const Vector* points)
{
    const Vector& a = points[polygon.a];
    const Vector& b = points[polygon.b];
    const Vector& c = points[polygon.c];
    if (polygon.IsTriangle())
        return Unit(Cross(b - a, c - a));
    return Unit(Cross(b - points[polygon.d], c - a));
}

// The polygon's sides after and before a record's side; a triangle has no side 2, its c-to-a
// side is side 3.
Int32 NextSide(const BorderEdge& record, const CPolygon* polygons)
{
    const Int32 side = (record.side + 1) % 4;
    return side == 2 && polygons[record.polygon].IsTriangle() ? 3 : side;
}

Int32 PrevSide(const BorderEdge& record, const CPolygon* polygons)
{
    const Int32 side = (record.side + 3) % 4;
    return side == 2 && polygons[record.polygon].IsTriangle() ? 1 : side;
}

// The points next to a record's side in its polygon as it is now, not as the record stored
// them: where one polygon borders two holes, the first hole's reflex corners have replaced
// them by their A or B. Corners as in the records: after follows end, before precedes start.
Int32 CurrentAfter(const BorderEdge& record, const CPolygon* polygons)
{
    const CPolygon& polygon = polygons[record.polygon];
    if (polygon.IsTriangle() && (record.side == 1 || record.side == 2))
        return record.side == 1 ? polygon.a : polygon.b;
    return PolygonCorner(polygon, record.side + 2);
}

Int32 CurrentBefore(const BorderEdge& record, const CPolygon* polygons)
{
    const CPolygon& polygon = polygons[record.polygon];
    if (polygon.IsTriangle() && record.side == 3)
        return polygon.b;
    return PolygonCorner(polygon, record.side + 3);
}

Int32 Element(Int32 polygon, Int32 side)
{
    return 4 * polygon + side;
}

// The first corner that is point, else the second, else the third and fourth where they are.
void ReplaceCornerPoint(CPolygon& polygon, Int32 point, Int32 by)
{
    if (polygon.a == point)
        polygon.a = by;
    else if (polygon.b == point)
        polygon.b = by;
    else
    {
        if (polygon.c == point)
            polygon.c = by;
        if (polygon.d == point)
            polygon.d = by;
    }
}

void ReplaceEveryCornerPoint(CPolygon& polygon, Int32 point, Int32 by)
{
    for (Int32* corner : {&polygon.a, &polygon.b, &polygon.c, &polygon.d})
        if (*corner == point)
            *corner = by;
}

// The point where a record's side ends in its polygon as it is now, which a touching corner may
// have replaced; a triangle's side 2 ends at a.
Int32 CurrentEnd(const BorderEdge& record, const CPolygon* polygons)
{
    const CPolygon& polygon = polygons[record.polygon];
    return PolygonCorner(polygon,
                         record.side == 2 && polygon.IsTriangle() ? 0 : (record.side + 1) % 4);
}

// The band from the section at prev to the section at next, see AppendRingWithQuads.
void WriteBand(CPolygon* polygons, Int32 g, Int32 prev, Int32 next, Int32 count, Int32 prevOld,
               Int32 prevNew)
{
    polygons[g] = prevOld == prevNew ? CPolygon(prevNew, prev, next, next)
                                     : CPolygon(prevNew, prevOld, prev, next);
    for (Int32 k = 1; k < count; ++k)
        polygons[g + k] = CPolygon(next + k - 1, prev + k - 1, prev + k, next + k);
}

// A section's frame: D toward the hole, Y along the surface normal, Z across.
struct SectionFrame
{
    Vector origin;
    Vector D;
    Vector Y;
    Vector Z;
};

// How a section joins the one before it.
struct SectionBand
{
    Bool make = false;
    Int32 prevOld = -1;
    Int32 prevNew = -1;
    Int32 gap = 0;
};

// The corner of one fan of polygons round a point where two capped openings touch: the fan's
// side arriving at the point borders one opening, its side leaving it the other. Both caps put
// the corner at the same place, away from both sides, and their sections there lean toward
// their own opening.
struct TouchingCell
{
    Vector position;
    Vector arrivingD; // section axis of the opening the arriving side borders
    Vector leavingD;  // section axis of the opening the leaving side borders
};

// One walk over a loop or chain: the settings, the shared counters and the loop's own state.
class LoopWalk
{
  public:
    LoopWalk(const CapRingSettings& settings, CapRingState& state, Int32 start)
        : cfg_(settings), st_(state), s0_(start), behind_(cfg_.count)
    {
        while (behind_ > 0 && cfg_.profile && !(cfg_.profile[behind_ - 1].x > 0.0))
            --behind_;
    }

    Bool Run();

  private:
    // The directions at the end point of a record and, when there is a successor, at the start
    // of the next side, all from the initial positions.
    struct Turn
    {
        Int32 cur;
        Int32 q;
        Int32 p0;
        Int32 p1;
        Vector N, u, v, w, t, e;
        Float m;
        Vector moved;
    };

    Bool Building() const { return cfg_.mode != 0; }
    Bool HasRoom(Int64 points, Int64 polygons) const;
    Bool WithinBudget() const;
    Bool IsSelected(Int32 element) const { return cfg_.edges->IsSelected(element); }
    void SelectBandSeams(Int32 band) { SelectBandSeams(band, cfg_.count); }
    void SelectBandSeams(Int32 band, Int32 polygons);

    Bool AppendSection(const SectionFrame& frame, Int32 borderPoint, const SectionBand& band);
    SectionBand BandFrom(Int32 prevOld, Int32 prevNew, Int32 gap = 0) const;

    Turn TurnAt(Int32 cur, Int32 p0) const;
    Bool IsCorner(const Turn& turn) const;
    Bool PlainPoint(const Turn& turn);
    Bool ConvexCorner(const Turn& turn);
    Bool ReflexCorner(const Turn& turn);
    Bool SharesCorners(const Turn& turn, Int32& leaving, Int32& arriving) const;
    Bool AnotherCapAt(const Turn& turn) const;
    TouchingCell CellAt(Int32 arriving, Int32 leaving, const Vector& N) const;
    Int32 CellPoint(Int32 arriving, const Vector& position);
    Bool FanSeam(Int32 arriving, Int32 leaving) const;
    void MeetBehindTheBorder(Int32 section, const TouchingCell& cell, const Vector& N);
    void CornerBand(Int32 prev, Int32 next, Int32 prevOld, Int32 prevNew, Bool whole);
    void FlatRingWithoutWidth(Int32 first, Int32 second, Int32 A, Int32 B);
    Bool TouchingCorner(const Turn& turn, Int32 leaving, Int32 arriving);
    Bool Turned(const Turn& turn);
    Bool Sections(const Turn& turn);
    Bool CloseLoop();
    Bool OpenEnd(Int32 cur, Int32 p0);
    Bool CapsBeyondEnd(Int32 other, Int32 turn) const;
    Bool TouchingEnd(Int32 arriving, Int32 leaving, Bool atArriving, SectionFrame& frame,
                     Int32& point);

    const CapRingSettings& cfg_;
    CapRingState& st_;
    Int32 s0_;
    Int32 behind_; // the profile's last points, from here on, lie at or behind the border
    Int32 firstSection_ = -1;
    Int32 firstBorder_ = -1;
    Int32 lastSection_ = -1;
    Int32 lastBorder_ = -1;
    Int32 override_ = -1;
    Bool firstSeam_ = false; // a seam ends at the loop's first section, a touching corner's
};

Bool LoopWalk::HasRoom(Int64 points, Int64 polygons) const
{
    return st_.P + points <= cfg_.pointCapacity && st_.V + polygons <= cfg_.polygonCapacity;
}

Bool LoopWalk::WithinBudget() const
{
    return st_.P <= cfg_.pointBudget + kBudgetSlack && st_.V <= cfg_.polygonBudget + kBudgetSlack;
}

void LoopWalk::SelectBandSeams(Int32 band, Int32 polygons)
{
    for (Int32 g = band; g < band + polygons; ++g)
        cfg_.edges->Select(Element(g, 3));
}

SectionBand LoopWalk::BandFrom(Int32 prevOld, Int32 prevNew, Int32 gap) const
{
    return {firstSection_ >= 0, prevOld, prevNew, gap};
}

Bool LoopWalk::AppendSection(const SectionFrame& frame, Int32 borderPoint, const SectionBand& band)
{
    if (!HasRoom(cfg_.count, band.make ? cfg_.count : 0))
        return false;
    const Int32 f = st_.P;
    assert(!band.make || f - cfg_.count - band.gap == lastSection_);
    AppendRingWithQuads(cfg_.profile, cfg_.count, Matrix(frame.origin, frame.D, frame.Y, frame.Z),
                        cfg_.points, f, cfg_.polygons, st_.V, band.prevOld, band.prevNew, band.make,
                        band.gap);
    st_.P += cfg_.count;
    if (band.make)
        st_.V += cfg_.count;
    if (firstSection_ < 0)
    {
        firstSection_ = f;
        firstBorder_ = borderPoint;
    }
    lastSection_ = f;
    lastBorder_ = borderPoint;
    return true;
}

LoopWalk::Turn LoopWalk::TurnAt(Int32 cur, Int32 p0) const
{
    const BorderEdge& record = cfg_.records[cur];
    const Vector* initial = cfg_.initial;
    Turn turn{};
    turn.cur = cur;
    turn.p0 = p0;
    turn.p1 = record.end;
    turn.q = FindSuccessor(*cfg_.links, cfg_.records, cur);
    turn.N = Unit(cfg_.normalSums[turn.p1]);
    turn.u = Unit(initial[turn.p1] - initial[record.start]);
    turn.v = Unit(initial[turn.p1] - initial[record.after]);
    if (turn.q < 0)
        return turn;
    const BorderEdge& next = cfg_.records[turn.q];
    turn.w = Unit(initial[next.end] - initial[turn.p1]);
    turn.t = Unit(initial[turn.p1] - initial[next.before]);
    if (next.polygon == record.polygon)
        turn.e = Unit(turn.u - turn.w);
    else if (GetAngle(turn.v, turn.t) <= kOppositeAngle)
        turn.e = Unit(turn.v + turn.t);
    else
        turn.e = Unit(turn.w - turn.u);
    turn.m = Miter(Cross(turn.u, turn.N), turn.e);
    turn.moved = initial[turn.p1] - cfg_.effectiveOffset * turn.m * turn.e;
    return turn;
}

Bool LoopWalk::IsCorner(const Turn& turn) const
{
    if (!cfg_.angleLimit || GetAngle(turn.u, turn.w) < cfg_.capAngle)
        return false;
    const Int32 polygon = cfg_.records[turn.cur].polygon;
    const Int32 nextPolygon = cfg_.records[turn.q].polygon;
    if (polygon == nextPolygon)
        return true;
    return GetAngle(FaceNormal(cfg_.polygons[polygon], cfg_.points),
                    FaceNormal(cfg_.polygons[nextPolygon], cfg_.points)) < kCoplanarAngle;
}

Bool LoopWalk::PlainPoint(const Turn& turn)
{
    const BorderEdge& record = cfg_.records[turn.cur];
    const BorderEdge& next = cfg_.records[turn.q];
    const Bool seam = IsSelected(Element(record.polygon, NextSide(record, cfg_.polygons))) ||
                      IsSelected(Element(next.polygon, PrevSide(next, cfg_.polygons)));
    const Int32 band = st_.V;
    cfg_.records[turn.cur].firstBand = band;
    const SectionBand join = BandFrom(turn.p0, turn.p1);
    if (!AppendSection({turn.moved, turn.m * turn.e, turn.N, -turn.u}, turn.p1, join))
        return false;
    if (seam && join.make)
        SelectBandSeams(band);
    return true;
}

Bool LoopWalk::ConvexCorner(const Turn& turn)
{
    const Vector side = Cross(turn.u, turn.N);
    const Vector nextSide = Cross(turn.w, turn.N);
    cfg_.records[turn.cur].firstBand = st_.V;
    const Int32 first = st_.P;
    if (!AppendSection({turn.moved, Miter(side, -turn.w) * -turn.w, turn.N, -turn.u}, turn.p1,
                       BandFrom(turn.p0, turn.p1)))
        return false;
    if (!AppendSection({turn.moved, turn.m * turn.e, turn.N, Unit(-(turn.u + turn.w))}, turn.p1,
                       {true, turn.p1, turn.p1, 0}))
        return false;
    const Int32 band = st_.V;
    if (!AppendSection({turn.moved, Miter(nextSide, turn.u) * turn.u, turn.N, -turn.w}, turn.p1,
                       {true, turn.p1, turn.p1, 0}))
        return false;
    // The three sections meet in one point at the bottom of the fan.
    const Int32 last = cfg_.count - 1;
    const Vector bottom = cfg_.points[first + cfg_.count + last];
    cfg_.points[first + last] = bottom;
    cfg_.points[first + 2 * cfg_.count + last] = bottom;
    cfg_.records[turn.cur].state |= BORDER_EDGE_CONVEX_CORNER;
    st_.corners[turn.cur] = {first, band};
    return true;
}

Bool LoopWalk::ReflexCorner(const Turn& turn)
{
    if (!HasRoom(2, 2))
        return false;
    BorderEdge& record = cfg_.records[turn.cur];
    const BorderEdge& next = cfg_.records[turn.q];
    const Vector* initial = cfg_.initial;
    const Int32 p1 = turn.p1;
    const Float cutBack = cfg_.s - cfg_.capOffset;
    const Float m4 = Miter(Cross(turn.w, turn.N), -turn.u);
    const Float m5 = Miter(Cross(turn.u, turn.N), turn.v);
    const Float m6 = Miter(Cross(turn.u, turn.N), turn.w);
    const Float m7 = Miter(Cross(turn.w, turn.N), turn.t);
    const Int32 A = st_.P;
    const Int32 B = st_.P + 1;
    cfg_.points[A] = initial[p1] - cutBack * m4 * turn.u - cfg_.effectiveOffset * m5 * turn.v;
    cfg_.points[B] = initial[p1] + cutBack * m6 * turn.w - cfg_.effectiveOffset * m7 * turn.t;

    // Two triangles fill the gaps that pulling the two polygons' corners to A and B opens; a
    // seam edge at p1 moves to the triangle's side that now carries it.
    const Int32 curSeam = Element(record.polygon, NextSide(record, cfg_.polygons));
    const Int32 nextSeam = Element(next.polygon, PrevSide(next, cfg_.polygons));
    const Bool curSelected = IsSelected(curSeam);
    ReplaceCornerPoint(cfg_.polygons[record.polygon], p1, A);
    cfg_.polygons[st_.V] = CPolygon(CurrentAfter(record, cfg_.polygons), A, p1, p1);
    if (curSelected)
    {
        cfg_.edges->Select(Element(st_.V, 3));
        cfg_.edges->Deselect(curSeam);
    }
    const Bool nextSelected = IsSelected(nextSeam);
    ReplaceCornerPoint(cfg_.polygons[next.polygon], p1, B);
    cfg_.polygons[st_.V + 1] = CPolygon(CurrentBefore(next, cfg_.polygons), p1, B, B);
    if (nextSelected)
    {
        cfg_.edges->Select(Element(st_.V + 1, 0));
        cfg_.edges->Deselect(nextSeam);
    }
    st_.P += 2;
    st_.V += 2;

    record.firstBand = st_.V;
    if (!AppendSection({cfg_.points[A], m5 * turn.v, turn.N, -turn.u}, A, BandFrom(turn.p0, A, 2)))
        return false;
    const Int32 band = st_.V;
    if (!AppendSection({turn.moved, turn.m * turn.e, turn.N, Unit(-(turn.u + turn.w))}, p1,
                       {true, A, p1, 0}))
        return false;
    if (curSelected || nextSelected)
        SelectBandSeams(band);
    if (!AppendSection({cfg_.points[B], m7 * turn.t, turn.N, -turn.w}, B, {true, p1, B, 0}))
        return false;
    override_ = B;
    return true;
}

Bool LoopWalk::CloseLoop()
{
    if (!Building() || firstSection_ < 0)
        return WithinBudget();
    if (!HasRoom(0, cfg_.count))
        return false;
    BorderEdge& start = cfg_.records[s0_];
    const Int32 band = st_.V;
    start.firstBand = band;
    WriteBand(cfg_.polygons, band, lastSection_, firstSection_, cfg_.count, lastBorder_,
              firstBorder_);
    st_.V += cfg_.count;
    if (firstSeam_ || IsSelected(Element(start.polygon, NextSide(start, cfg_.polygons))))
        SelectBandSeams(band);
    return WithinBudget();
}

Bool LoopWalk::OpenEnd(Int32 cur, Int32 p0)
{
    const Vector* initial = cfg_.initial;
    const BorderLinks& links = *cfg_.links;
    BorderEdge& record = cfg_.records[cur];
    Int32 p1 = record.end;
    const Vector N = Unit(cfg_.normalSums[p1]);
    const Vector u = Unit(initial[p1] - initial[record.start]);
    const Vector v = Unit(initial[p1] - initial[record.after]);
    const Float m = Miter(Cross(u, N), v);
    // Where another capped opening touches this one at the end, each fan of polygons there gets
    // a corner of its own (TouchingCorner); the chain ends at its fan's, which stays.
    const Int32 after = links.ownFanStart[cur];
    const Bool touching = Building() && CapsBeyondEnd(after, links.turnStart[cur]);
    SectionFrame end{initial[p1] - cfg_.effectiveOffset * m * v, m * v, N, -u};
    const Int32 made = st_.P;
    if (!touching)
        cfg_.points[p1] = end.origin;
    else if (!TouchingEnd(cur, after, true, end, p1))
        return false;
    record.firstBand = Building() ? st_.V : -1;
    if (Building() && !AppendSection(end, p1, BandFrom(p0, p1, st_.P - made)))
        return false;
    record.state |= BORDER_EDGE_TAKEN;

    // The chain's start point gets its square end now, joined to the chain's first section.
    BorderEdge& start = cfg_.records[s0_];
    Int32 ps = start.start;
    const Vector N0 = Unit(cfg_.normalSums[ps]);
    const Vector u0 = Unit(initial[start.end] - initial[ps]);
    const Vector t0 = Unit(initial[ps] - initial[start.before]);
    const Float m0 = Miter(Cross(u0, N0), t0);
    const Int32 before = links.ownFanEnd[s0_];
    const Bool touchingStart = Building() && CapsBeyondEnd(before, links.turnEnd[s0_]);
    SectionFrame first{initial[ps] - cfg_.effectiveOffset * m0 * t0, m0 * t0, N0, -u0};
    if (!touchingStart)
        cfg_.points[ps] = first.origin;
    else if (!TouchingEnd(before, s0_, false, first, ps))
        return false;
    if (Building())
    {
        const Int32 startSection = st_.P;
        if (!AppendSection(first, ps, {}) || !HasRoom(0, cfg_.count))
            return false;
        start.firstBand = st_.V;
        WriteBand(cfg_.polygons, st_.V, startSection, firstSection_, cfg_.count, ps, firstBorder_);
        st_.V += cfg_.count;
    }
    start.state |= BORDER_EDGE_TAKEN;
    return true;
}

// Whether, at a point where two openings touch, the other one is capped along the fan of a
// chain's end: other is the other opening's side in that fan (ownFanStart or ownFanEnd of the
// end record), turn the end record's turn there (set where three or more openings meet, whose
// chain ends keep the plain square end).
Bool LoopWalk::CapsBeyondEnd(Int32 other, Int32 turn) const
{
    return turn < 0 && other >= 0 && cfg_.records[other].valid;
}

// A chain's end in the fan whose side arriving at the touching point is arriving and whose
// side leaving it is leaving, one of them the chain's: the fan's corner (new, or the other
// cap's) as the end's border point, and the end's section moved there, along the chain's
// opening (the arriving side's when atArriving). False when the new corner would not fit.
Bool LoopWalk::TouchingEnd(Int32 arriving, Int32 leaving, Bool atArriving, SectionFrame& frame,
                           Int32& point)
{
    if (!HasRoom(1, 0))
        return false;
    const TouchingCell cell = CellAt(arriving, leaving, frame.Y);
    point = CellPoint(arriving, cell.position);
    frame.origin = cell.position;
    frame.D = atArriving ? cell.arrivingD : cell.leavingD;
    return true;
}

// Whether the turn's point is one where another capped opening touches this one and no other:
// leaving is the other opening's side leaving the point in cur's fan of polygons there, arriving
// its side arriving there in q's fan, and the other opening's walk turns from arriving to
// leaving, or its capped chain ends or starts there (one of the two valid). Where three or more
// openings pass through the point, leaving and arriving border the openings on either side of this
// one, and one of them capped is enough: each fan there then gets its own corner.
Bool LoopWalk::SharesCorners(const Turn& turn, Int32& leaving, Int32& arriving) const
{
    const BorderEdge* records = cfg_.records;
    leaving = cfg_.links->ownFanStart[turn.cur];
    arriving = cfg_.links->ownFanEnd[turn.q];
    if (leaving < 0 || arriving < 0 || records[turn.cur].polygon == records[turn.q].polygon)
        return false;
    if (cfg_.links->turnStart[turn.cur] >= 0)
        return records[leaving].valid || records[arriving].valid;
    // With one of the two capped, the other opening's chain ends here and takes the corner too.
    if (records[leaving].valid != records[arriving].valid)
        return true;
    return records[leaving].valid && FindSuccessor(*cfg_.links, records, arriving) == leaving;
}

// Whether another capped opening passes through the turn's point.
Bool LoopWalk::AnotherCapAt(const Turn& turn) const
{
    const Int32 leaving = cfg_.links->ownFanStart[turn.cur];
    const Int32 arriving = cfg_.links->ownFanEnd[turn.q];
    return (leaving >= 0 && cfg_.records[leaving].valid) ||
           (arriving >= 0 && cfg_.records[arriving].valid);
}

// The corner of the polygon whose side arriving ends and whose side leaving starts at the
// touching point, from the initial positions only, so that both walks find the same. Each cap
// cuts the corner straight from a point on its own side of the shared edge to one on the
// other; with the corner less than half the cap size away from the sides those would cross
// over, so it stays at least that far.
TouchingCell LoopWalk::CellAt(Int32 arriving, Int32 leaving, const Vector& N) const
{
    const Vector* initial = cfg_.initial;
    const Vector& point = initial[cfg_.records[arriving].end];
    const Vector ua = Unit(point - initial[cfg_.records[arriving].start]);
    const Vector wb = Unit(initial[cfg_.records[leaving].end] - point);
    const Float ka = Miter(Cross(ua, N), wb);
    const Float kb = Miter(Cross(wb, N), ua);
    const Float away = std::max(cfg_.effectiveOffset, 0.5 * cfg_.s);
    return {point + away * (ka * wb - kb * ua), -ka * wb, kb * ua};
}

// The point that takes the touching point's place in the fan of polygons that the side arriving
// there opens: new at position, or the one the other opening's walk put there.
Int32 LoopWalk::CellPoint(Int32 arriving, const Vector& position)
{
    const BorderEdge& record = cfg_.records[arriving];
    const Int32 point = record.end;
    const Int32 current = CurrentEnd(record, cfg_.polygons);
    if (current != point)
        return current;
    const Int32 made = st_.P++;
    cfg_.points[made] = position;
    const BorderLinks& links = *cfg_.links;
    for (Int32 i = links.fanFirst[point]; i < links.fanFirst[point + 1]; ++i)
        if (links.fanArriving[i] == arriving)
            ReplaceEveryCornerPoint(cfg_.polygons[links.fanPolygons[i]], point, made);
    return made;
}

// The sides of a polygon at point: the one ending there and the one starting there.
void SidesAt(const CPolygon& polygon, Int32 point, Int32& in, Int32& out)
{
    const Int32 corners = polygon.IsTriangle() ? 3 : 4;
    Int32 k = 0;
    while (k < corners - 1 && PolygonCorner(polygon, k) != point)
        ++k;
    const Int32 sides[4] = {0, 1, corners == 3 ? 3 : 2, 3};
    out = sides[k];
    in = sides[(k + corners - 1) % corners];
}

// Whether a seam edge of the fan that the side arriving at the touching point opens ends
// there: a selected side at the point other than the fan's two open ones.
Bool LoopWalk::FanSeam(Int32 arriving, Int32 leaving) const
{
    const BorderEdge& record = cfg_.records[arriving];
    const Int32 point = CurrentEnd(record, cfg_.polygons);
    const Int32 open[2] = {Element(record.polygon, record.side),
                           Element(cfg_.records[leaving].polygon, cfg_.records[leaving].side)};
    const BorderLinks& links = *cfg_.links;
    for (Int32 i = links.fanFirst[record.end]; i < links.fanFirst[record.end + 1]; ++i)
    {
        if (links.fanArriving[i] != arriving)
            continue;
        const Int32 g = links.fanPolygons[i];
        Int32 in, out;
        SidesAt(cfg_.polygons[g], point, in, out);
        for (const Int32 element : {Element(g, in), Element(g, out)})
            if (element != open[0] && element != open[1] && IsSelected(element))
                return true;
    }
    return false;
}

// The profile points at or behind the border line of a section at a touching corner go where
// the other cap's do, mitred between the two openings' directions, so that the caps meet there.
void LoopWalk::MeetBehindTheBorder(Int32 section, const TouchingCell& cell, const Vector& N)
{
    const Vector across = cell.arrivingD + cell.leavingD;
    for (Int32 k = behind_; k < cfg_.count; ++k)
        cfg_.points[section + k] =
            cell.position + cfg_.profile[k].x * across + cfg_.profile[k].y * N;
}

// The band from the section at prev to the one at next across a touching corner, without the
// polygons between two rings at or behind the border, which the other cap holds when it runs
// across the point too; whole otherwise.
void LoopWalk::CornerBand(Int32 prev, Int32 next, Int32 prevOld, Int32 prevNew, Bool whole)
{
    const Int32 rings = whole ? cfg_.count : std::min(behind_ + 1, cfg_.count);
    if (!whole && behind_ == 0)
        return;
    cfg_.polygons[st_.V++] = CPolygon(prevNew, prevOld, prev, next);
    for (Int32 k = 1; k < rings; ++k)
        cfg_.polygons[st_.V++] = CPolygon(next + k - 1, prev + k - 1, prev + k, next + k);
}

// Whether point lies on the line through a and b.
Bool OnLine(const Vector& point, const Vector& a, const Vector& b)
{
    const Vector along = b - a;
    return Cross(along, point - a).GetLength() <= kOnLine * along.GetSquaredLength();
}

// Where the other opening runs straight past the touching point, a flat ring's points at the two
// corners lie on the edge between them: the ring has no width there, and its band would have no
// area. The points go onto the corners, so that the optimize after the walk drops the band and
// the bands beside it become triangles.
void LoopWalk::FlatRingWithoutWidth(Int32 first, Int32 second, Int32 A, Int32 B)
{
    Vector* points = cfg_.points;
    if (cfg_.count != 1 || !OnLine(points[first], points[A], points[B]) ||
        !OnLine(points[second], points[A], points[B]))
        return;
    points[first] = points[A];
    points[second] = points[B];
}

// Where two capped openings touch at one point, each of the two fans of polygons there gets one
// new corner, shared by both caps; the point itself stays and drops out. Each cap runs straight
// from the one corner to the other, so the two caps share that edge in opposite directions.
Bool LoopWalk::TouchingCorner(const Turn& turn, Int32 leaving, Int32 arriving)
{
    if (!HasRoom(2 + 2 * static_cast<Int64>(cfg_.count), 2 * static_cast<Int64>(cfg_.count)))
        return false;
    BorderEdge& record = cfg_.records[turn.cur];
    const TouchingCell here = CellAt(turn.cur, leaving, turn.N);
    const TouchingCell there = CellAt(arriving, turn.q, turn.N);
    // A seam edge inside a fan runs on down the section there.
    const Bool seamHere = FanSeam(turn.cur, leaving);
    const Bool seamThere = FanSeam(arriving, turn.q);
    // Where the other opening's chain ends here rather than running on across the point, no
    // cap meets this one behind the border: its corner band is whole.
    const Bool meet = cfg_.links->turnStart[turn.cur] >= 0 ||
                      (cfg_.records[leaving].valid && cfg_.records[arriving].valid);
    const Int32 made = st_.P;
    const Int32 A = CellPoint(turn.cur, here.position);
    const Int32 B = CellPoint(arriving, there.position);
    record.firstBand = st_.V;
    const Int32 first = st_.P;
    const SectionBand join = BandFrom(turn.p0, A, st_.P - made);
    if (!AppendSection({here.position, here.arrivingD, turn.N, -turn.u}, A, join))
        return false;
    if (seamHere && join.make)
        SelectBandSeams(record.firstBand);
    firstSeam_ = firstSeam_ || (seamHere && !join.make);
    if (meet)
        MeetBehindTheBorder(first, here, turn.N);
    const Int32 second = st_.P;
    if (!AppendSection({there.position, there.leavingD, turn.N, -turn.w}, B, {}))
        return false;
    if (meet)
        MeetBehindTheBorder(second, there, turn.N);
    FlatRingWithoutWidth(first, second, A, B);
    const Int32 band = st_.V;
    CornerBand(first, second, A, B, !meet);
    if (seamThere)
        SelectBandSeams(band, st_.V - band);
    override_ = B;
    return true;
}

// Moves the turn's point and builds its sections. Where another capped opening touches this one
// there the point stays: it cannot move away from both.
Bool LoopWalk::Turned(const Turn& turn)
{
    Int32 leaving, arriving;
    if (Building() && SharesCorners(turn, leaving, arriving))
        return TouchingCorner(turn, leaving, arriving);
    if (Building() || !AnotherCapAt(turn))
        cfg_.points[turn.p1] = turn.moved;
    return Sections(turn);
}

Bool LoopWalk::Sections(const Turn& turn)
{
    if (!Building())
    {
        cfg_.records[turn.cur].firstBand = -1;
        return true;
    }
    if (!IsCorner(turn))
        return PlainPoint(turn);
    if (Dot(Cross(turn.u, turn.w), turn.N) > 0.0)
        return ConvexCorner(turn);
    return ReflexCorner(turn);
}

Bool LoopWalk::Run()
{
    Int32 cur = s0_;
    for (;;)
    {
        const Int32 p0 = override_ >= 0 ? override_ : cfg_.records[cur].start;
        override_ = -1;
        const Turn turn = TurnAt(cur, p0);
        if (turn.q < 0)
            return OpenEnd(cur, p0);
        if (!Turned(turn))
            return false;
        BorderEdge& record = cfg_.records[cur];
        // Where loops touch, a walk may reach a record an earlier walk processed.
        if (record.state & BORDER_EDGE_TAKEN)
            return true;
        record.state |= BORDER_EDGE_TAKEN;
        if (turn.q == s0_)
            return CloseLoop();
        if (!WithinBudget())
            return false;
        cur = turn.q;
    }
}

// The wall's points of the profile, which the chamfer cuts: profile points 1 to K - 1.
Int32 ChamferWallCount(const CapRingSettings& settings)
{
    return 3 + (settings.d > 0.0 ? 1 : 0) + (settings.mode == 2 ? 1 : 0);
}

Bool ChamferCorner(const CapRingSettings& settings, CapRingState& state, const CapCorner& corner,
                   Int32 K)
{
    Vector* points = settings.points;
    CPolygon* polygons = settings.polygons;
    const Int32 first = corner.firstSection;
    const Int32 middle = first + settings.count;
    const Int32 third = first + 2 * settings.count;
    const Int32 J = corner.band;
    const Float c = settings.c;
    Int32 previousX = -1;
    for (Int32 j = 1; j < K; ++j)
    {
        if (state.P >= settings.pointCapacity || state.V >= settings.polygonCapacity)
            return false;
        const Vector q0 = points[middle + j];
        points[middle + j] = q0 + c * Unit(points[first + j] - q0);
        const Int32 X = state.P++;
        points[X] = q0 + c * Unit(points[third + j] - q0);
        ReplaceEveryCornerPoint(polygons[J + j], middle + j, X);
        if (j > 1)
            ReplaceEveryCornerPoint(polygons[J + j], middle + j - 1, previousX);
        polygons[state.V++] = j == 1 ? CPolygon(middle, middle + 1, X, X)
                                     : CPolygon(previousX, middle + j - 1, middle + j, X);
        previousX = X;
    }
    if (settings.mode != 2)
        return true;
    if (state.V >= settings.polygonCapacity)
        return false;
    ReplaceEveryCornerPoint(polygons[J + K], middle + K - 1, previousX);
    polygons[state.V++] = CPolygon(previousX, middle + K - 1, middle + K, middle + K);
    return true;
}

void AssertSettings(const CapRingSettings& settings)
{
    assert(settings.records && settings.links && settings.normalSums && settings.initial);
    assert(settings.points && settings.polygons && settings.edges);
    assert(settings.mode == 0 || (settings.profile && settings.count >= 1));
    (void)settings;
}

} // namespace

void AppendRingWithQuads(const Vector* profile, Int32 count, const Matrix& frame, Vector* points,
                         Int32 f, CPolygon* polygons, Int32 g, Int32 prevOld, Int32 prevNew,
                         Bool makeBand, Int32 gap)
{
    for (Int32 k = 0; k < count; ++k)
        points[f + k] = frame * profile[k];
    if (makeBand)
        WriteBand(polygons, g, f - count - gap, f, count, prevOld, prevNew);
}

Bool WalkCapLoop(const CapRingSettings& settings, CapRingState& state, Int32 start)
{
    AssertSettings(settings);
    assert(start >= 0 && start < settings.n && settings.records[start].valid);
    assert(settings.mode == 0 || state.corners);
    if (start < 0 || start >= settings.n)
        return false;
    return LoopWalk(settings, state, start).Run();
}

Bool ChamferCapCorners(const CapRingSettings& settings, CapRingState& state)
{
    AssertSettings(settings);
    if (!(settings.c > 0.0))
        return true;
    const Int32 K = ChamferWallCount(settings);
    if (settings.count < K + (settings.mode == 2 ? 1 : 0))
        return true;
    for (Int32 r = 0; r < settings.n; ++r)
        if ((settings.records[r].state & BORDER_EDGE_CONVEX_CORNER) &&
            !ChamferCorner(settings, state, state.corners[r], K))
            return false;
    return true;
}
