#include "tool/border_picking.h"

#include "corvella/spline_access.h"
#include "main/draw_helpers.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr Int32 kPieces = 100; // a spline is searched in 100 pieces of 0.01
constexpr Int32 kSamples = kPieces + 1;
constexpr Float kPieceStep = 0.01;
constexpr Float kFarAway = 1000000.0; // the start of the depth and view distance comparisons
constexpr Float kRayLimit = 100000.0;
constexpr Float kTiny = 0.0001;

constexpr Int32 kRayCount = 12;
constexpr Float kRayAngle = 0.523598776; // 30 degrees

constexpr Float kWalkStep = 0.02;
constexpr Int32 kWalkPieces = 50; // a walk covers at most the whole parameter range once
constexpr Float kWalkLimit = 1.0001;

// Whether the search descends into op's children.
Bool SearchesChildren(const BaseObject* op)
{
    return op->GetType() == Onull || op->GetType() == ID_SPLINECAGE_OBJECT;
}

// Hands op to take when it is a candidate of the search: itself a spline with points (an
// Instance or Null resolves to nothing without a document) and enabled. Answers take's answer,
// true for any other object.
template <typename Take> Bool TakeIfSpline(const BaseDocument* doc, BaseObject* op, Take& take)
{
    BaseObject* spline = GetSplineFromLink(nullptr, op, false);
    if (!spline || !IsGeneratorEnabled(doc, op))
        return true;
    return take(static_cast<SplineObject*>(spline));
}

// The objects of the search in its order, from first along its siblings: enter() before the
// children of a visible Null or SplineCage and leave() after them, and take(spline) for each
// candidate, after the children of the object if it has any; take answers false to end the
// search of its sibling list. Iterative, so that a deep hierarchy cannot exhaust the stack.
template <typename Enter, typename Leave, typename Take>
void WalkSearchOrder(const BaseDocument* doc, BaseObject* first, Enter enter, Leave leave,
                     Take take)
{
    BaseObject* op = first;
    BaseObject* parent = nullptr; // whose children are walked; null for the list of first
    Int64 depth = 0;
    while (true)
    {
        Bool listGoesOn = op != nullptr;
        if (listGoesOn && IsVisibleInEditor(doc, op))
        {
            if (SearchesChildren(op) && op->GetDown())
            {
                enter();
                ++depth;
                parent = op;
                op = op->GetDown();
                continue;
            }
            listGoesOn = TakeIfSpline(doc, op, take);
        }
        if (listGoesOn)
        {
            op = op->GetNext();
            continue;
        }
        // The list has ended: its parent's own test comes next, then the parent's sibling.
        if (depth == 0)
            return;
        leave();
        op = parent;
        parent = --depth > 0 ? parent->GetUp() : nullptr;
        op = TakeIfSpline(doc, op, take) ? op->GetNext() : nullptr;
    }
}

// Where the ray r + m d meets the line v0 + l (j, k), in the view.
struct Crossing
{
    Float m; // along the ray
    Float l; // along the piece
};

Crossing SolveCrossing(Float rx, Float ry, Float dx, Float dy, Float v0x, Float v0y, Float j,
                       Float k)
{
    Crossing c;
    if (std::abs(j) > kTiny)
    {
        Float n = k * dx - dy * j;
        if (n == 0.0)
            n = kTiny;
        c.m = ((ry - v0y) * j - (rx - v0x) * k) / n;
        c.l = (rx - v0x + c.m * dx) / j;
    }
    else
    {
        const Float q = std::abs(dx) < kTiny ? kTiny : dx;
        Float p = dy * j - q * k;
        if (p == 0.0)
            p = kTiny;
        c.l = ((v0y - ry) * q - (v0x - rx) * dy) / p;
        c.m = (v0x - rx + c.l * j) / q;
    }
    return c;
}

// The depth of h toward the viewer in a side view (smaller is nearer); 0 for another view.
Float SideViewDepthKey(Int32 projection, const Vector& h)
{
    switch (projection)
    {
    case PROJECTION_LEFT:
        return h.x;
    case PROJECTION_RIGHT:
        return -h.x;
    case PROJECTION_FRONT:
        return h.z;
    case PROJECTION_BACK:
        return -h.z;
    case PROJECTION_TOP:
        return -h.y;
    default:
        return h.y;
    }
}

Bool IsSideView(Int32 projection)
{
    return projection >= PROJECTION_LEFT && projection <= PROJECTION_BOTTOM;
}

Float ClampUnit(Float t)
{
    return std::clamp(t, 0.0, 1.0);
}

} // namespace

void PickableSplines::CountSteps(const BaseDocument* doc, BaseObject* first, Int64& steps,
                                 Int64& depth)
{
    steps = depth = 0;
    Int64 nesting = 0;
    WalkSearchOrder(
        doc, first,
        [&]
        {
            steps += 2;
            depth = std::max(depth, ++nesting);
        },
        [&] { --nesting; },
        [&](SplineObject*)
        {
            ++steps;
            return true;
        });
}

Bool PickableSplines::Sample(const BaseDocument* doc, const BaseView& view, BaseObject* first)
{
    view_ = &view;
    splineCount_ = stepCount_ = 0;
    Int64 steps = 0, depth = 0;
    CountSteps(doc, first, steps, depth);
    if (steps == 0)
        return true;
    LengthDataPtr length(SplineLengthData::Alloc());
    splines_ = AllocHostBlock<Spline>(steps);
    samples_ = AllocHostBlock<SamplePoint>(steps * kSamples);
    steps_ = AllocHostBlock<Int32>(steps);
    savedViews_ = AllocHostBlock<Float>(std::max<Int64>(depth, 1));
    if (!length || !splines_ || !samples_ || !steps_ || !savedViews_)
        return false;
    SampleSteps(doc, first, *length);
    return true;
}

void PickableSplines::SampleSteps(const BaseDocument* doc, BaseObject* first,
                                  SplineLengthData& length)
{
    WalkSearchOrder(
        doc, first, [&] { steps_[stepCount_++] = kEnterChildren; },
        [&] { steps_[stepCount_++] = kLeaveChildren; },
        [&](SplineObject* spline)
        {
            if (!length.Init(spline, 0, 0))
                return false;
            SampleSpline(spline, length);
            return true;
        });
}

void PickableSplines::SampleSpline(SplineObject* spline, const SplineLengthData& length)
{
    const Matrix mg = spline->GetMg();
    SamplePoint* samples = &samples_[splineCount_ * kSamples];
    for (Int32 i = 0; i < kSamples; ++i)
    {
        const Vector world = GlobalSplinePoint(spline, &length, mg, i * kPieceStep);
        const Vector v = view_->WS(world);
        samples[i] = {world, v.x, v.y};
    }
    splines_[splineCount_] = {spline, 0.01 * length.GetLength()};
    steps_[stepCount_++] = static_cast<Int32>(splineCount_++);
}

Float PickSplineAlongRay(const PickableSplines& splines, const BaseObject* exclude, const Vector& a,
                         const Vector& b, const Vector& ref, Float limit, Bool world,
                         PatchSide& out)
{
    assert(splines.view_);
    const BaseView& view = *splines.view_;
    const Int32 projection = view.GetProjection();
    const Bool sideView = !world && IsSideView(projection);

    // The ray in the view; in world mode the world segment also serves the distance test.
    const Vector viewA = world ? view.WS(a) : a;
    const Vector viewB = world ? view.WS(b) : b;
    const Float rx = viewA.x, ry = viewA.y;
    const Float dx = viewB.x - viewA.x, dy = viewB.y - viewA.y;
    const Vector worldRay = b - a;

    Float best = limit;
    // The view distance to beat restarts in each child list and comes back after it.
    Float bestView = kFarAway;
    Float* savedViews = splines.savedViews_.get();
    Int64 depth = 0;

    for (Int64 s = 0; s < splines.stepCount_; ++s)
    {
        const Int32 step = splines.steps_[s];
        if (step == PickableSplines::kEnterChildren)
        {
            savedViews[depth++] = bestView;
            bestView = kFarAway;
            continue;
        }
        if (step == PickableSplines::kLeaveChildren)
        {
            bestView = savedViews[--depth];
            continue;
        }
        const PickableSplines::Spline& spline = splines.splines_[step];
        if (spline.spline == exclude)
            continue;
        const PickableSplines::SamplePoint* samples = &splines.samples_[Int64(step) * kSamples];
        Float bestKey = kFarAway;
        for (Int32 i = 1; i < kSamples; ++i)
        {
            const PickableSplines::SamplePoint& s0 = samples[i - 1];
            const PickableSplines::SamplePoint& s1 = samples[i];
            const Float j = 1.001 * (s1.x - s0.x);
            const Float k = 1.001 * (s1.y - s0.y);
            const Crossing c = SolveCrossing(rx, ry, dx, dy, s0.x, s0.y, j, k);
            if (!(c.m >= 0.0 && c.l >= -kTiny && c.l <= 1.001))
                continue;
            const Vector h = s0.world + c.l * (s1.world - s0.world);
            if (world)
            {
                if (!(c.m < best) || !((h - (a + c.m * worldRay)).GetLength() <= spline.tolerance))
                    continue;
                const Float viewDistance = (ref - view.WS(h)).GetLength();
                if (!(viewDistance < bestView))
                    continue;
                bestView = viewDistance;
            }
            else if (sideView)
            {
                const Float key = SideViewDepthKey(projection, h);
                if (!(c.m <= best + 0.01 && key < bestKey))
                    continue;
                bestKey = key;
            }
            else if (!(c.m < best))
                continue;
            best = c.m;
            const Float e = i / static_cast<Float>(kPieces);
            out.spline = spline.spline;
            out.distance = c.m;
            out.start = ClampUnit(e - kPieceStep + c.l * kPieceStep);
            out.hitPoint = h;
            out.direction = dx * k - dy * j;
        }
    }
    return best;
}

Int32 PickAlongRays(const PickableSplines& splines, Float x, Float y, Int32 limit,
                    PatchSide picks[4])
{
    assert(limit >= 1 && limit <= 4);
    const Vector cursor(x, y, 0.0);
    Int32 n = 0;
    for (Int32 ray = 0; ray < kRayCount; ++ray)
    {
        const Float angle = ray * kRayAngle;
        const Vector along(x + std::sin(angle), y - std::cos(angle), 0.0);
        PatchSide record{};
        PickSplineAlongRay(splines, nullptr, cursor, along, cursor, kRayLimit, false, record);
        if (!record.spline)
            continue;
        record.mode = 1;
        record.end = record.direction > 0.0 ? 1.0 : 0.0;
        PatchSide* same = std::find_if(
            picks, picks + n, [&](const PatchSide& pick) { return pick.spline == record.spline; });
        if (same != picks + n)
        {
            if (record.distance < same->distance)
                *same = record;
        }
        else if (n < limit)
            picks[n++] = record;
    }
    return n;
}

namespace
{

// Trace picking's state: the picks so far, their working records L[0] to L[4], and the length
// data of the walked spline.
class TraceWalk
{
  public:
    TraceWalk(const PickableSplines& splines, Float x, Float y, Int32 limit, PatchSide picks[4],
              SplineLengthData& length)
        : splines_(splines), cursor_(x, y, 0.0), limit_(limit), picks_(picks), length_(length)
    {
    }

    // Runs the walk; false when a walked spline cannot be measured. count_ is the number of
    // picks.
    Bool Run();
    Int32 Count() const { return count_; }

  private:
    enum class Outcome
    {
        kWalkOn,     // on along the same border
        kNextBorder, // a new border was found: walk it
        kFinished,
        kUnmeasurable,
    };

    // The first border: the spline just above the cursor.
    Bool FindFirstBorder();
    // Walks the last border found, piece by piece.
    Outcome WalkBorder();
    // What the crossing in records_[count_] means for the walk along the piece from piece
    // (the piece's start) to the parameter t, walked in steps of step.
    Outcome TakeCrossing(Float t, Float step, const Vector& piece);
    void CloseLoop();
    void AddBorder(Float t, Float step, const Vector& piece);

    const PickableSplines& splines_;
    const Vector cursor_;
    const Int32 limit_;
    PatchSide* picks_;
    SplineLengthData& length_;
    PatchSide records_[5] = {};
    Int32 count_ = 0;
    Float walkedLength_ = 0.0; // of the spline walked now
    Float firstLength_ = 0.0;  // of pick 0's spline, along which the closing crossing lies
};

Bool TraceWalk::Run()
{
    if (!FindFirstBorder())
        return true;
    while (true)
    {
        const Outcome outcome = WalkBorder();
        if (outcome == Outcome::kUnmeasurable)
        {
            count_ = 0;
            return false;
        }
        if (outcome != Outcome::kNextBorder)
            return true;
    }
}

Bool TraceWalk::FindFirstBorder()
{
    const Vector up(cursor_.x, cursor_.y - 1.0, 0.0);
    const Float found =
        PickSplineAlongRay(splines_, nullptr, cursor_, up, cursor_, kRayLimit, false, records_[0]);
    if (found < 0.0 || !records_[0].spline)
        return false;
    picks_[0] = records_[0];
    picks_[0].mode = 0;
    count_ = 1;
    return true;
}

TraceWalk::Outcome TraceWalk::WalkBorder()
{
    const PatchSide& border = records_[count_ - 1];
    SplineObject* spline = border.spline;
    const Matrix mg = spline->GetMg();
    if (!length_.Init(spline, 0, 0))
        return Outcome::kUnmeasurable;
    walkedLength_ = length_.GetLength();
    if (count_ == 1)
        firstLength_ = walkedLength_;

    const Bool forward = border.direction >= 0.0;
    const Float step = forward ? kWalkStep : -kWalkStep;
    Float t = forward ? border.start + 0.0101 : border.start - 0.0101;
    Vector p = GlobalSplinePoint(spline, &length_, mg, t);
    t += step;
    records_[count_].spline = nullptr;
    const Bool closed = spline->IsClosed();
    for (Int32 piece = 0; piece < kWalkPieces; ++piece)
    {
        if (closed)
            t = t < 0.0 ? t + 1.0 : (t > 1.0 ? t - 1.0 : t);
        else
            t = ClampUnit(t);
        const Vector w = GlobalSplinePoint(spline, &length_, mg, t);
        PickSplineAlongRay(splines_, spline, p, w, cursor_, kWalkLimit, true, records_[count_]);
        const Outcome outcome = TakeCrossing(t, step, p);
        if (outcome != Outcome::kWalkOn)
            return outcome;
        t += step;
        p = w;
    }
    return Outcome::kFinished;
}

TraceWalk::Outcome TraceWalk::TakeCrossing(Float t, Float step, const Vector& piece)
{
    // The record keeps what an earlier piece of this walk wrote into it.
    const SplineObject* crossed = records_[count_].spline;
    if (!crossed)
        return Outcome::kWalkOn;
    if (crossed == records_[0].spline && count_ > 2)
    {
        CloseLoop();
        return Outcome::kFinished;
    }
    if (count_ >= limit_)
        return Outcome::kFinished;
    const PatchSide* begin = records_;
    const PatchSide* end = begin + count_;
    if (std::find_if(begin, end, [&](const PatchSide& r) { return r.spline == crossed; }) != end)
        return Outcome::kWalkOn;
    AddBorder(t, step, piece);
    return Outcome::kNextBorder;
}

void TraceWalk::CloseLoop()
{
    const PatchSide& closing = records_[count_];
    const Float dist = (closing.hitPoint - records_[0].hitPoint).GetLength();
    const Float u = ClampUnit(dist / firstLength_);
    picks_[0].start = picks_[0].direction > 0.0 ? picks_[0].start - u : picks_[0].start + u;
    picks_[0].hitPoint = closing.hitPoint;
}

void TraceWalk::AddBorder(Float t, Float step, const Vector& piece)
{
    PatchSide& border = picks_[count_];
    border = records_[count_];
    border.end = border.direction > 0.0 ? 1.0 : 0.0;
    border.mode = 0;
    const Float along = (border.hitPoint - piece).GetLength() / walkedLength_;
    PatchSide& previous = picks_[count_ - 1];
    previous.end = ClampUnit(step > 0.0 ? t + along + 0.0101 : t - along - 0.0099);
    ++count_;
}

} // namespace

Bool PickByTracing(const PickableSplines& splines, Float x, Float y, Int32 limit,
                   PatchSide picks[4], Int32& count)
{
    assert(limit >= 3 && limit <= 4);
    count = 0;
    LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
        return false;
    TraceWalk walk(splines, x, y, limit, picks, *length);
    const Bool measured = walk.Run();
    count = walk.Count();
    return measured;
}
