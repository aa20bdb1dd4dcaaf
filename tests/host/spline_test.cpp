/*
 * Checks how splines are evaluated, stored, measured by arc length and turned into line objects.
 * Most tests build a spline with MakeSpline and compare it with values worked out by hand or with
 * a separate reference. SplineLengthData is initialised from a spline and then maps between
 * uniform parameters, which are shares of the length, and the natural ones that GetSplinePoint
 * takes; the line tests check their records against the same mapping. After editing points,
 * tangents or segment records a test sends MSG_UPDATE before it evaluates. The memory tests use a
 * host-wide switch: HostFailAllocationAt(n) makes the n-th allocation fail, and 0 turns that off
 * again.
 */
#include "host_ptrs.h"
#include "spline_through.h"
#include "vector_near.h"

#include "host/memory/memory.h"
#include "host/splines/line_object.h"
#include "host/splines/spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// Returns the data through SplineLengthData::Free even when an ASSERT ends a test early. Tests
// that count live blocks also rely on reset() freeing it at a known moment.
struct LengthDeleter
{
    void operator()(SplineLengthData* data) const { SplineLengthData::Free(data); }
};
using LengthPtr = std::unique_ptr<SplineLengthData, LengthDeleter>;

// Gives null when the spline cannot be allocated, which the callers assert on. An empty point list
// is allowed and gives a spline without points. The update goes last, after the closed state is
// set.
SplinePtr MakeSpline(SPLINETYPE type, const std::vector<Vector>& points, Bool closed = false)
{
    SplinePtr spline(AllocSplineThrough(points, type));
    if (!spline)
        return nullptr;
    spline->SetClosed(closed);
    spline->Message(MSG_UPDATE);
    return spline;
}

// The evaluations' tolerance where a test names none.
constexpr Float kTolerance = 1e-12;

// Unevenly spaced and not in one plane, so an error in any coordinate shows. Open it has 4 spans,
// closed 5.
const std::vector<Vector> kZigzag = {
    {0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 1, 0}, {6, 0, -2},
};

// The Bernstein form, as a reference for Bezier spans. b1 and b2 are positions, whereas a spline's
// tangents are offsets from their points.
Vector CubicBezier(const Vector& b0, const Vector& b1, const Vector& b2, const Vector& b3, Float t)
{
    const Float s = 1.0 - t;
    return b0 * (s * s * s) + b1 * (3 * s * s * t) + b2 * (3 * s * t * t) + b3 * (t * t * t);
}

struct TypeCase
{
    const char* name;
    SPLINETYPE type;
};

// The B-spline is missing because it only passes near its inner control points.
const TypeCase kInterpolatingTypes[] = {
    {"linear", SPLINETYPE::LINEAR},
    {"cubic", SPLINETYPE::CUBIC},
    {"akima", SPLINETYPE::AKIMA},
    {"bezier", SPLINETYPE::BEZIER},
};

const TypeCase kAllTypes[] = {
    {"linear", SPLINETYPE::LINEAR},   {"cubic", SPLINETYPE::CUBIC},   {"akima", SPLINETYPE::AKIMA},
    {"bspline", SPLINETYPE::BSPLINE}, {"bezier", SPLINETYPE::BEZIER},
};

} // namespace

TEST(SplineEvaluation, InterpolatingTypesPassThroughEveryControlPoint)
{
    for (const TypeCase& c : kInterpolatingTypes)
        for (const Bool closed : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (closed ? " closed" : " open"));
            const SplinePtr spline = MakeSpline(c.type, kZigzag, closed);
            ASSERT_TRUE(spline);
            const Int32 n = static_cast<Int32>(kZigzag.size());
            // Closing adds a span from the last point back to the first, and the parameter is
            // shared evenly among the spans. Vertex 1 therefore lies at 1/4 on the open zigzag and
            // at 1/5 on the closed one.
            const Int32 spans = closed ? n : n - 1;
            for (Int32 k = 0; k < n; ++k)
                ExpectVectorNear(spline->GetSplinePoint(static_cast<Float>(k) / spans), kZigzag[k],
                                 kTolerance);
        }
}

// With 4 spans, t 0.25 is the knot at point 1. The blend there is (p0 + 4 p1 + p2) / 6 = (7/6,
// 7/6, 1/6), well away from the point (1, 2, 0) itself.
TEST(SplineEvaluation, OpenBSplineRunsFromFirstToLastPointButApproximatesInterior)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::BSPLINE, kZigzag);
    ASSERT_TRUE(spline);
    ExpectVectorNear(spline->GetSplinePoint(0.0), kZigzag.front(), kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(1.0), kZigzag.back(), kTolerance);
    // At a knot the uniform B-spline sits at (p[k-1] + 4 p[k] + p[k+1]) / 6.
    ExpectVectorNear(spline->GetSplinePoint(0.25),
                     (kZigzag[0] + kZigzag[1] * 4.0 + kZigzag[2]) / 6.0, kTolerance);
}

// Exactly, not within a tolerance: borders that share an end point must meet there.
TEST(SplineEvaluation, EveryTypeEndsExactlyOnItsEndPoint)
{
    for (const TypeCase& c : kAllTypes)
        for (const Bool closed : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (closed ? " closed" : " open"));
            const SplinePtr spline = MakeSpline(c.type, kZigzag, closed);
            ASSERT_TRUE(spline);
            // A closed B-spline does not pass through its first control point, so the closed
            // curves are compared with their own start instead.
            const Vector end = closed ? spline->GetSplinePoint(0.0) : kZigzag.back();
            EXPECT_EQ(spline->GetSplinePoint(1.0), end);
            // The same points handed in by the caller must end just as exactly as the stored ones.
            EXPECT_EQ(spline->GetSplinePoint(1.0, 0, kZigzag.data()), end);
        }
}

TEST(SplineEvaluation, EvenlySpacedStraightLineIsLinearInT)
{
    for (const TypeCase& c : kAllTypes)
    {
        if (c.type == SPLINETYPE::BEZIER)
            continue; // zero tangents ease in and out of every point
        SCOPED_TRACE(c.name);
        const SplinePtr spline = MakeSpline(c.type, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        ASSERT_TRUE(spline);
        // Three points make two spans, so t 0.25 is half way along the first, at x 0.5, which is
        // 2t.
        for (const Float t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0})
            ExpectVectorNear(spline->GetSplinePoint(t), {2 * t, 0, 0}, kTolerance);
        // The tangent is the derivative by the whole parameter t: the line covers 2 units while t
        // goes from 0 to 1, although each span is only 1 long.
        ExpectVectorNear(spline->GetSplineTangent(0.3), {2, 0, 0}, kTolerance);
    }
}

TEST(SplineEvaluation, ClosedSplinesArePeriodic)
{
    for (const TypeCase& c : kAllTypes)
    {
        SCOPED_TRACE(c.name);
        const SplinePtr spline = MakeSpline(c.type, kZigzag, true);
        ASSERT_TRUE(spline);
        ExpectVectorNear(spline->GetSplinePoint(1.0), spline->GetSplinePoint(0.0), kTolerance);
        if (c.type != SPLINETYPE::LINEAR) // the others turn smoothly through the first point
            ExpectVectorNear(spline->GetSplineTangent(1.0), spline->GetSplineTangent(0.0), 1e-9);
        // A closed B-spline starts at a blend of its last, first and second points, so only its
        // periodicity can be checked, not the point it starts on.
        if (c.type != SPLINETYPE::BSPLINE)
            ExpectVectorNear(spline->GetSplinePoint(1.0), kZigzag.front(), kTolerance);
    }
}

TEST(SplineEvaluation, ClosedLinearSplineUsesTheClosingSpan)
{
    const SplinePtr spline =
        MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    ASSERT_TRUE(spline);
    // Closed, the four points have four spans: 0.875 * 4 = 3.5, half way from (0, 1, 0) back to
    // (0, 0, 0).
    ExpectVectorNear(spline->GetSplinePoint(0.875), {0, 0.5, 0}, kTolerance);
}

TEST(SplineEvaluation, BezierSpansFollowTheirTangents)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::BEZIER, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    ASSERT_TRUE(spline);
    Tangent* tangents = spline->GetTangentW();
    // Tangents are offsets from their own point: vr leaves it into the next span, vl reaches back
    // into the previous one. The first span's inner control points are (0, 0, 0) + (1, 2, 0) and
    // (4, 0, 0) + (-1, 1, 0) = (3, 1, 0); the second's are (5, 0, 1) and (4, 2, 0).
    tangents[0].vr = {1, 2, 0};
    tangents[1].vl = {-1, 1, 0};
    tangents[1].vr = {1, 0, 1};
    tangents[2].vl = {0, -2, 0};
    spline->Message(MSG_UPDATE);
    // u runs within one span. The first span fills t from 0 to 0.5 and the second the rest, so u =
    // 1 in one and u = 0 in the other both test the shared point (4, 0, 0).
    for (const Float u : {0.0, 0.3, 0.5, 0.9, 1.0})
    {
        ExpectVectorNear(spline->GetSplinePoint(0.5 * u),
                         CubicBezier({0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 0, 0}, u), kTolerance);
        ExpectVectorNear(spline->GetSplinePoint(0.5 + 0.5 * u),
                         CubicBezier({4, 0, 0}, {5, 0, 1}, {4, 2, 0}, {4, 4, 0}, u), kTolerance);
    }
}

TEST(SplineEvaluation, BezierWithoutTangentsStaysOnThePolyline)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::BEZIER, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    ASSERT_TRUE(spline);
    // With zero tangents the inner control points coincide with the ends, so the curve stays on
    // the chord but eases along it as 3u^2 - 2u^3. At t 0.1, u is 0.2 and x is 4 * 0.104 = 0.416,
    // not 0.8; hence the test checks only the range of x.
    for (const Float t : {0.1, 0.3, 0.45})
    {
        const Vector p = spline->GetSplinePoint(t);
        EXPECT_EQ(p.y, 0.0);
        EXPECT_GT(p.x, 0.0);
        EXPECT_LT(p.x, 4.0);
    }
    // Half way through the second span, where x is 4 at both ends and must not drift.
    EXPECT_EQ(spline->GetSplinePoint(0.75).x, 4.0);
}

TEST(SplineEvaluation, SegmentsUseTheirOwnPoints)
{
    SplinePtr spline =
        MakeSpline(SPLINETYPE::LINEAR,
                   {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 5, 0}, {0, 6, 0}, {1, 6, 0}, {1, 7, 0}});
    ASSERT_TRUE(spline);
    // Asks for two segment records. The records split the points in order, so the first takes
    // points 0 to 2 and the second points 3 to 6.
    ASSERT_TRUE(spline->ResizeObject(7, 2));
    spline->GetSegmentW()[0] = {3, false};
    spline->GetSegmentW()[1] = {4, true};
    spline->Message(MSG_UPDATE);
    EXPECT_EQ(spline->GetTagDataCount(Tsegment), 2);

    ExpectVectorNear(spline->GetSplinePoint(1.0, 0), {2, 0, 0}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.0, 1), {0, 5, 0}, kTolerance);
    // Segment 1 is closed and has four spans, so 0.5 falls on its third point. At 0.875 it is half
    // way from (1, 7, 0) back to (0, 5, 0), the segment's own first point rather than the
    // spline's.
    ExpectVectorNear(spline->GetSplinePoint(0.5, 1), {1, 6, 0}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.875, 1), {0.5, 6, 0},
                     kTolerance); // its own closing span
    // A segment number outside the records gives the zero vector.
    ExpectVectorNear(spline->GetSplinePoint(0.5, 2), {}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.5, -1), {}, kTolerance);
}

TEST(SplineEvaluation, SegmentRecordsClaimingTooManyPointsAreCutShort)
{
    SplinePtr spline = MakeSpline(SPLINETYPE::CUBIC, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ASSERT_TRUE(spline);
    ASSERT_TRUE(spline->ResizeObject(3, 3));
    // Three points are shared out in order: the first record takes two, the claim of 50 is cut to
    // the one left, and the negative count gives an empty segment. Segment 1 then stands still on
    // (2, 0, 0), and segment 2 evaluates to zero like a missing one.
    spline->GetSegmentW()[0] = {2, false};
    spline->GetSegmentW()[1] = {50, false};
    spline->GetSegmentW()[2] = {-4, false};
    spline->Message(MSG_UPDATE);
    ExpectVectorNear(spline->GetSplinePoint(0.5, 0), {0.5, 0, 0}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.5, 1), {2, 0, 0}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.5, 2), {}, kTolerance);
}

TEST(SplineEvaluation, DegenerateInputsGiveDefinedPoints)
{
    const SplinePtr empty = MakeSpline(SPLINETYPE::CUBIC, {});
    // A single point stays where it is for any t and has a zero tangent, even when the spline is
    // closed.
    const SplinePtr single = MakeSpline(SPLINETYPE::AKIMA, {{1, 2, 3}}, true);
    const SplinePtr line = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {2, 0, 0}});
    ASSERT_TRUE(empty && single && line);
    const Float nan = std::numeric_limits<Float>::quiet_NaN();

    ExpectVectorNear(empty->GetSplinePoint(0.5), {}, kTolerance);
    ExpectVectorNear(empty->GetSplineTangent(0.5), {}, kTolerance);
    ExpectVectorNear(single->GetSplinePoint(0.7), {1, 2, 3}, kTolerance);
    ExpectVectorNear(single->GetSplineTangent(0.7), {}, kTolerance);
    // Parameters are clamped to 0..1, infinity included, and NaN counts as 0, so no input leaves
    // the curve.
    ExpectVectorNear(line->GetSplinePoint(nan), {0, 0, 0}, kTolerance);
    ExpectVectorNear(line->GetSplinePoint(-3.0), {0, 0, 0}, kTolerance);
    ExpectVectorNear(line->GetSplinePoint(7.0), {2, 0, 0}, kTolerance);
    ExpectVectorNear(line->GetSplinePoint(std::numeric_limits<Float>::infinity()), {2, 0, 0},
                     kTolerance);
}

TEST(SplineEvaluation, GivenPointsReplaceTheControlPoints)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {2, 0, 0}});
    ASSERT_TRUE(spline);
    // The array must hold as many points as the spline has, two here. It replaces them for this
    // one call: the evaluation after it gives the stored line's middle again.
    const Vector moved[] = {{0, 0, 0}, {0, 4, 0}};
    ExpectVectorNear(spline->GetSplinePoint(0.5, 0, moved), {0, 2, 0}, kTolerance);
    ExpectVectorNear(spline->GetSplinePoint(0.5), {1, 0, 0}, kTolerance);
}

TEST(SplineEvaluation, ChangesReachTheNextEvaluation)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::CUBIC, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ASSERT_TRUE(spline);
    // This first evaluation matters: anything the spline builds from the old points exists now,
    // and the changes below must displace it.
    ExpectVectorNear(spline->GetSplinePoint(0.5), {1, 0, 0}, kTolerance);

    spline->GetPointW()[1] = {1, 3, 0};
    spline->Message(MSG_UPDATE);
    ExpectVectorNear(spline->GetSplinePoint(0.5), {1, 3, 0}, kTolerance);

    // Unlike writing through GetPointW, the setters need no MSG_UPDATE from the caller. Linear
    // through (0, 0, 0) and (1, 3, 0), t 0.25 is half way along the first of two spans.
    spline->SetInterpolationType(SPLINETYPE::LINEAR);
    ExpectVectorNear(spline->GetSplinePoint(0.25), {0.5, 1.5, 0}, kTolerance);

    // Closing makes three spans: 5/6 * 3 = 2.5, half way from (2, 0, 0) back to the start.
    spline->SetClosed(true);
    ExpectVectorNear(spline->GetSplinePoint(5.0 / 6.0), {1, 0, 0}, kTolerance);
}

TEST(SplineEvaluation, EvaluatesWithoutItsCacheWhenMemoryIsShort)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::AKIMA, kZigzag);
    ASSERT_TRUE(spline);
    // The expected point is taken while memory is plentiful; each round below must reproduce it.
    const Vector expected = spline->GetSplinePoint(0.6);
    for (Int64 failAt : {1, 2, 3})
    {
        SCOPED_TRACE(failAt);
        // Without this update the evaluation could reuse what the previous round built and never
        // reach the failing allocation.
        spline->Message(MSG_UPDATE);
        HostFailAllocationAt(failAt);
        ExpectVectorNear(spline->GetSplinePoint(0.6), expected, kTolerance);
        // Switched off before the next round, so that no other allocation can meet the failure.
        HostFailAllocationAt(0);
    }
}

TEST(SplineObjectData, AllocGivesZeroPointsAndTangentsInOneOpenSegmentRecord)
{
    // Every test value here is read before anything is written, so the zeros come from Alloc
    // itself.
    SplinePtr spline(SplineObject::Alloc(3, SPLINETYPE::BEZIER));
    ASSERT_TRUE(spline);
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::BEZIER);
    EXPECT_FALSE(spline->IsClosed());
    ASSERT_EQ(spline->GetTagDataCount(Tsegment), 1);
    EXPECT_EQ(spline->GetSegmentR()[0].cnt, 3);
    EXPECT_FALSE(spline->GetSegmentR()[0].closed);
    for (Int32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(spline->GetPointR()[i], Vector()) << i;
        EXPECT_EQ(spline->GetTangentR()[i].vl, Vector()) << i;
        EXPECT_EQ(spline->GetTangentR()[i].vr, Vector()) << i;
    }

    // The record is the caller's to write: closed there, the segment closes.
    spline->GetPointW()[1] = {1, 0, 0};
    spline->GetPointW()[2] = {1, 1, 0};
    // The segment's record decides here, without SetClosed. Three spans result, and t 5/6 is half
    // way from (1, 1, 0) back to the origin.
    spline->GetSegmentW()[0].closed = true;
    spline->Message(MSG_UPDATE);
    ExpectVectorNear(spline->GetSplinePoint(5.0 / 6.0), {0.5, 0.5, 0}, kTolerance);

    SplinePtr empty(SplineObject::Alloc(0, SPLINETYPE::LINEAR));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetTagDataCount(Tsegment), 0) << "no points, no segment";
    // A negative count is refused with null, while zero points is a valid empty spline.
    EXPECT_EQ(SplineObject::Alloc(-1, SPLINETYPE::LINEAR), nullptr);
}

TEST(SplineObjectData, ResizeKeepsPointsAndTangentsAndZeroesNewOnes)
{
    SplinePtr spline = MakeSpline(SPLINETYPE::BEZIER, {{1, 1, 1}, {2, 2, 2}});
    ASSERT_TRUE(spline);
    // Set so that the resize has a tangent to preserve as well as the points.
    spline->GetTangentW()[1].vl = {0, 1, 0};
    // Growing from two points to four keeps entries 0 and 1 and adds zeroed ones. Asking for 0
    // segments drops the record that Alloc made.
    ASSERT_TRUE(spline->ResizeObject(4, 0));
    EXPECT_EQ(spline->GetPointCount(), 4);
    EXPECT_EQ(spline->GetTagDataCount(Tsegment), 0);
    ExpectVectorNear(spline->GetPointR()[1], {2, 2, 2}, kTolerance);
    ExpectVectorNear(spline->GetTangentR()[1].vl, {0, 1, 0}, kTolerance);
    ExpectVectorNear(spline->GetPointR()[3], {}, kTolerance);
    ExpectVectorNear(spline->GetTangentR()[3].vr, {}, kTolerance);

    EXPECT_FALSE(spline->ResizeObject(-1, 0));
    EXPECT_FALSE(spline->ResizeObject(4, -2));
    // A resize must succeed as a whole or change nothing. It fails at each of the first three
    // allocations, after which the counts are still 4 points and 0 segments and no block is left
    // over.
    for (Int64 failAt : {1, 2, 3})
    {
        SCOPED_TRACE(failAt);
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(failAt);
        EXPECT_FALSE(spline->ResizeObject(9, 2));
        HostFailAllocationAt(0);
        EXPECT_EQ(HostLiveBlocks(), live);
        EXPECT_EQ(spline->GetPointCount(), 4);
        EXPECT_EQ(spline->GetSegmentCount(), 0);
    }
}

TEST(SplineObjectData, IsASplineAndClonesWithTangentsAndSegments)
{
    SplinePtr spline = MakeSpline(SPLINETYPE::BEZIER, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, true);
    ASSERT_TRUE(spline);
    ASSERT_TRUE(spline->ResizeObject(3, 1));
    // The record says open while the spline's own closed state, set by MakeSpline, stays true. The
    // clone has to carry both, and the comparison of evaluated points shows that it reads them in
    // the same way.
    spline->GetSegmentW()[0] = {3, false};
    spline->GetTangentW()[0].vr = {1, 1, 0};
    spline->Message(MSG_UPDATE);
    EXPECT_NE(spline->GetInfo() & OBJECT_ISSPLINE, 0);
    EXPECT_EQ(spline->GetRealSpline(), spline.get());

    SplinePtr copy(static_cast<SplineObject*>(spline->GetClone(COPYFLAGS_NONE)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetInterpolationType(), SPLINETYPE::BEZIER);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_EQ(copy->GetTagDataCount(Tpoint), 3);
    EXPECT_EQ(copy->GetTagDataCount(Tsegment), 1);
    ExpectVectorNear(copy->GetTangentR()[0].vr, {1, 1, 0}, kTolerance);
    // Equal curves at several parameters cover what the field checks do not: that the copied
    // points, tangents and records work together.
    for (const Float t : {0.1, 0.5, 0.95})
        ExpectVectorNear(copy->GetSplinePoint(t), spline->GetSplinePoint(t), kTolerance);
}

TEST(SplineLength, MeasuresLengths)
{
    std::vector<Vector> circle;
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen points, 22.5 degrees apart, on the unit circle.
        const Float a = 2 * std::numbers::pi * i / 16;
        circle.push_back({std::cos(a), std::sin(a), 0});
    }
    // The square measures 4 only if the closing span is counted; its open outline would be 3. The
    // circle has a wider tolerance because the cubic through 16 points only approximates it.
    const struct
    {
        const char* name;
        SplinePtr spline;
        Float length;
        Float tolerance;
    } cases[] = {
        {"straight line", MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {3, 0, 0}, {10, 0, 0}}), 10.0,
         1e-9},
        {"closed square",
         MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true), 4.0,
         1e-9},
        {"circle", MakeSpline(SPLINETYPE::CUBIC, circle, true), 2 * std::numbers::pi, 5e-3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.spline);
        const LengthPtr data(SplineLengthData::Alloc());
        ASSERT_TRUE(data);
        ASSERT_TRUE(data->Init(c.spline.get()));
        EXPECT_NEAR(data->GetLength(), c.length, c.tolerance);
    }
}

TEST(SplineLength, MeasuresTheCurveItselfNotItsControlPolygon)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::AKIMA, kZigzag, true);
    ASSERT_TRUE(spline);
    // The reference adds up 200000 short chords. Chords never exceed the curve they cut, but at
    // this step the shortfall is far below the relative tolerance. The Akima curve bulges beyond
    // the straight lines between its points, so measuring those alone would fail.
    Float reference = 0.0;
    const int steps = 200000;
    for (int i = 0; i < steps; ++i)
        reference +=
            (spline->GetSplinePoint((i + 1.0) / steps) - spline->GetSplinePoint(Float(i) / steps))
                .GetLength();
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(data && data->Init(spline.get()));
    EXPECT_NEAR(data->GetLength(), reference, 1e-6 * reference);
}

TEST(SplineLength, MapsUniformToNaturalParameters)
{
    // Spans of 1 and 9 units make the two parameters differ clearly: vertex 1 is at natural 0.5
    // but at uniform 0.1.
    const SplinePtr spline = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(spline && data && data->Init(spline.get()));

    ExpectVectorNear(spline->GetSplinePoint(0.5), {1, 0, 0}, kTolerance);
    EXPECT_NEAR(data->UniformToNatural(0.1), 0.5, 1e-12);
    EXPECT_NEAR(data->NaturalToUniform(0.5), 0.1, 1e-12);
    for (const Float u : {0.05, 0.3, 0.77, 0.9999})
    {
        SCOPED_TRACE(u);
        // The line starts at x 0 and runs straight for 10 units, so the point at share u must have
        // x 10u. For u 0.3 that is 3, which is 2 units into the second span, at natural 0.5 + 0.5
        // * 2/9.
        ExpectVectorNear(spline->GetSplinePoint(data->UniformToNatural(u)), {10 * u, 0, 0}, 1e-9);
        EXPECT_NEAR(data->NaturalToUniform(data->UniformToNatural(u)), u, 1e-12);
    }

    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    // The ends are compared exactly and in both directions. Values out of range are clamped, and
    // NaN maps to 0.
    const struct
    {
        Float uniform, natural;
    } ends[] = {{0.0, 0.0}, {1.0, 1.0}, {-0.5, 0.0}, {1.5, 1.0}, {nan, 0.0}};
    for (const auto& e : ends)
    {
        EXPECT_EQ(data->UniformToNatural(e.uniform), e.natural);
        EXPECT_EQ(data->NaturalToUniform(e.uniform), e.natural);
    }
}

// The arc length from natural parameter 0 to each span start, and within a span, by
// Gauss-Legendre quadrature of the curve's speed: a reference that shares nothing with the
// length table.
class ArcLengths
{
  public:
    // starts_ gets spans + 1 entries: entry k is the length up to span k, and the last is the
    // total. The spline is held by reference and must outlive this object.
    ArcLengths(const SplineObject& spline, Int32 spans) : spline_(spline), spans_(spans)
    {
        starts_.push_back(0.0);
        for (Int32 k = 0; k < spans; ++k)
            starts_.push_back(starts_.back() + Between(Float(k) / spans, Float(k + 1) / spans));
    }
    Float Total() const { return starts_.back(); }
    Float At(Float t) const
    {
        // At t 1 the product equals the number of spans, which is one past the last index; the
        // minimum puts the end into the last span. With 4 spans, t 1 gives 4, cut to 3.
        const Int32 k = std::min(static_cast<Int32>(t * spans_), spans_ - 1);
        return starts_[static_cast<size_t>(k)] + Between(Float(k) / spans_, t);
    }

  private:
    // A five-point rule on each quarter of [a, b], within one span: a cubic's speed is
    // smooth, though it changes fast where a span starts slowly.
    Float Between(Float a, Float b) const
    {
        // Nodes on -1..1, paired by index with the weights below, so the two lists must keep the
        // same order. The weights add up to 2, the width of that interval.
        static constexpr Float kNodes[] = {0.0, -0.5384693101056831, 0.5384693101056831,
                                           -0.9061798459386640, 0.9061798459386640};
        static constexpr Float kWeights[] = {0.5688888888888889, 0.4786286704993665,
                                             0.4786286704993665, 0.2369268850561891,
                                             0.2369268850561891};
        Float sum = 0.0;
        for (const Float quarter : {0.0, 0.25, 0.5, 0.75})
        {
            const Float lo = a + (b - a) * quarter;
            // Half the width of a quarter. lo + radius * (1 + node) carries -1..1 onto the
            // quarter, and multiplying the weight by radius scales the sum to the same width.
            const Float radius = (b - a) * 0.125;
            for (Int32 i = 0; i < 5; ++i)
                sum += kWeights[i] * radius *
                       spline_.GetSplineTangent(lo + radius * (1.0 + kNodes[i])).GetLength();
        }
        return sum;
    }

    const SplineObject& spline_;
    Int32 spans_;
    std::vector<Float> starts_;
};

TEST(SplineLength, LongSplinesMapUniformParametersFarFinerThanTheCornerSearchSteps)
{
    // Tens of thousands of B-spline spans along a wavy helix, of lengths that vary by a factor
    // of 40 from one span to the next, and the same with one span that is most of the length.
    // The corner search steps by 0.0001 of the length at last; a long span's mapping is as
    // fine as 64 samples per span make it.
    constexpr Int32 kPoints = 20000;
    // longStep 0 stands for no long span. Otherwise one step in the middle is replaced by it, and
    // the looser tolerance allows for the coarser samples on that span.
    const struct
    {
        const char* name;
        Float longStep;
        Float tolerance;
    } cases[] = {{"alike spans", 0.0, 1e-6}, {"one long span", 20000.0, 2e-5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector> points;
        Float a = 0.0;
        for (Int32 i = 0; i < kPoints; ++i)
        {
            // The ordinary step swings between 0.01 and 0.39, which makes neighbouring spans so
            // unequal. The sum a is the position along the helix and only grows.
            a += i == kPoints / 2 && c.longStep > 0.0 ? c.longStep : 0.2 + 0.19 * std::sin(i * 0.7);
            points.push_back(
                {100 * std::cos(a * 0.01), 100 * std::sin(a * 0.01), 0.3 * a + 5 * std::sin(a)});
        }
        const SplinePtr spline = MakeSpline(SPLINETYPE::BSPLINE, points);
        const LengthPtr data(SplineLengthData::Alloc());
        ASSERT_TRUE(spline && data && data->Init(spline.get()));
        // An open spline has one span fewer than it has points.
        const ArcLengths reference(*spline, kPoints - 1);
        EXPECT_NEAR(data->GetLength(), reference.Total(), 1e-6 * reference.Total());
        Float worst = 0.0;
        // Collects the worst error over all samples before the check, so that a failure reports
        // one number rather than thousands of lines.
        for (Int32 q = 1; q < 2000; ++q)
        {
            // The sine moves each sample by up to 0.00017, less than half the 0.0005 between them,
            // so they stay in order and inside 0..1 but do not fall on a regular grid.
            const Float u = q / 2000.0 + 0.00017 * std::sin(q * 1.3);
            // Goes round through the tested mapping and back through the reference: the natural
            // parameter for u must lie at share u of the independently measured length.
            worst = std::max(
                worst, std::fabs(reference.At(data->UniformToNatural(u)) / reference.Total() - u));
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

// A length of zero or one that is not finite leaves nothing to divide by, so Init refuses it. The
// cases cover missing points, coinciding points, bad coordinates and a segment number past the
// last.
TEST(SplineLength, RejectsSegmentsWithoutMeasurableLength)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const Float inf = std::numeric_limits<Float>::infinity();
    const struct
    {
        const char* name;
        SplinePtr spline;
        Int32 segment;
    } cases[] = {
        {"no points", MakeSpline(SPLINETYPE::LINEAR, {}), 0},
        {"one point", MakeSpline(SPLINETYPE::CUBIC, {{1, 2, 3}}), 0},
        {"all points equal", MakeSpline(SPLINETYPE::AKIMA, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true),
         0},
        {"NaN coordinate", MakeSpline(SPLINETYPE::CUBIC, {{0, 0, 0}, {nan, 0, 0}, {2, 0, 0}}), 0},
        {"infinite coordinate", MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {inf, 0, 0}}), 0},
        {"no such segment", MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}}), 1},
    };
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->Init(nullptr));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.spline);
        EXPECT_FALSE(data->Init(c.spline.get(), c.segment));
        // The data is reused from case to case, and after a refusal it must read as empty.
        EXPECT_EQ(data->GetLength(), 0.0);
    }
}

TEST(SplineLength, ReInitReplacesTheTableAndFailedInitLeaksNothing)
{
    const SplinePtr line = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {10, 0, 0}});
    const SplinePtr shorter = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {0, 5, 0}});
    LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(line && shorter && data);
    // Builds the evaluators and remembered tables of both before the blocks are counted.
    ASSERT_TRUE(data->Init(shorter.get()));
    ASSERT_TRUE(data->Init(line.get()));
    const Int64 live = HostLiveBlocks();
    // Replacing a table frees the old one, so the block count stays the same although the contents
    // change.
    ASSERT_TRUE(data->Init(shorter.get()));
    EXPECT_NEAR(data->GetLength(), 5.0, 1e-12);
    EXPECT_EQ(HostLiveBlocks(), live);

    // The table is now the first allocation Init makes, because both splines already keep what
    // they need.
    HostFailAllocationAt(1);
    EXPECT_FALSE(data->Init(line.get()));
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), live - 1); // the old table went, no new one came

    // The data object itself is the second block to go; its table went with the failed Init.
    data.reset();
    EXPECT_EQ(HostLiveBlocks(), live - 2);
    HostFailAllocationAt(1);
    EXPECT_EQ(SplineLengthData::Alloc(), nullptr);
    HostFailAllocationAt(0);
}

TEST(SplineLength, RemeasuresAChangedSplineAndCopiesTheTableOfAnUnchangedOne)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::AKIMA, kZigzag);
    const LengthPtr first(SplineLengthData::Alloc());
    const LengthPtr second(SplineLengthData::Alloc());
    ASSERT_TRUE(spline && first && second);
    ASSERT_TRUE(first->Init(spline.get()));
    ASSERT_TRUE(second->Init(spline.get()));
    // Compared exactly, not within a tolerance: an unchanged spline must give the second object
    // the very same table.
    EXPECT_EQ(second->GetLength(), first->GetLength());
    for (const Float u : {0.1, 0.37, 0.8})
        EXPECT_EQ(second->UniformToNatural(u), first->UniformToNatural(u));

    // Moves the last point from x 6 to x 16. Only second is initialised again, so first still
    // holds the old length to compare with.
    spline->GetPointW()[4] = {16, 0, -2};
    spline->Message(MSG_UPDATE);
    ASSERT_TRUE(second->Init(spline.get()));
    EXPECT_GT(second->GetLength(), first->GetLength() + 5.0);

    // Straight lines between the same points are shorter than the curve through them, so a table
    // left over from the Akima type would fail here.
    spline->SetInterpolationType(SPLINETYPE::LINEAR);
    ASSERT_TRUE(first->Init(spline.get()));
    EXPECT_LT(first->GetLength(), second->GetLength());
}

// Copies share what they measure with the spline they were copied from, whichever of them
// measures first; a change to one of them must reach that one only.
TEST(SplineLength, CopiesMeasureLikeTheirOriginalUntilEitherChanges)
{
    const SplinePtr original = MakeSpline(SPLINETYPE::AKIMA, kZigzag);
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(original && data);
    // GetClone returns an object the caller owns, hence the wrapping.
    const auto copyOf = [](const SplinePtr& spline)
    { return SplinePtr(static_cast<SplineObject*>(spline->GetClone(COPYFLAGS_NONE))); };
    // Every measurement goes through the same data object. A failed one gives -1, which cannot
    // pass for a real length.
    const auto lengthOf = [&](const SplinePtr& spline)
    { return data->Init(spline.get()) ? data->GetLength() : -1.0; };
    // Moves the last of the five points; the update makes the change count for the next
    // measurement.
    const auto movePoint = [](const SplinePtr& spline, const Vector& to)
    {
        spline->GetPointW()[4] = to;
        spline->Message(MSG_UPDATE);
    };

    // The copy is a temporary and is gone after this statement, so the original must still measure
    // correctly once the copy that measured first has been freed.
    const Float length = lengthOf(copyOf(original)); // measured by a copy first
    EXPECT_GT(length, 0.0);
    EXPECT_EQ(lengthOf(original), length);

    // Taken after the original was measured, so the copy starts out sharing that result; moving
    // its point must not disturb the original's.
    const SplinePtr changedCopy = copyOf(original);
    movePoint(changedCopy, {16, 0, -2});
    const Float longer = lengthOf(changedCopy);
    EXPECT_GT(longer, length + 5.0);
    EXPECT_EQ(lengthOf(original), length);

    // Copies of a changed original that was not evaluated since: each of them, and then the
    // original, changes again before the copy measures.
    const SplinePtr earlier = copyOf(original);
    movePoint(original, {16, 0, -2});
    const SplinePtr copy = copyOf(original);
    const SplinePtr copyChangedBack = copyOf(original);
    // Back at the first coordinates it must measure exactly the first length, although it was
    // copied from the moved original.
    movePoint(copyChangedBack, kZigzag[4]);
    EXPECT_EQ(lengthOf(copyChangedBack), length);
    EXPECT_EQ(lengthOf(original), longer);
    // The copy has not been measured yet, so it must not pick up the original's new type when it
    // is.
    original->SetInterpolationType(SPLINETYPE::LINEAR);
    EXPECT_EQ(lengthOf(copy), longer);
    EXPECT_LT(lengthOf(original), longer);
    EXPECT_EQ(lengthOf(earlier), length);
}

TEST(SplineLength, MeasuresAllTheSameWhenMemoryIsShort)
{
    const SplinePtr reference = MakeSpline(SPLINETYPE::CUBIC, kZigzag, true);
    const LengthPtr expected(SplineLengthData::Alloc());
    ASSERT_TRUE(reference && expected && expected->Init(reference.get()));
    // Counts the rounds in which Init itself failed; in the others a failed allocation must only
    // cost speed, not the result.
    Int32 failedMeasurements = 0;
    for (Int64 failAt = 1; failAt <= 6; ++failAt)
    {
        SCOPED_TRACE(failAt);
        // The inner block frees the spline and its data before the count is compared.
        const Int64 live = HostLiveBlocks();
        {
            // A new spline each round has nothing built yet, so the failure can hit any of the
            // allocations of a first measurement.
            const SplinePtr spline = MakeSpline(SPLINETYPE::CUBIC, kZigzag, true);
            const LengthPtr data(SplineLengthData::Alloc());
            ASSERT_TRUE(spline && data);
            HostFailAllocationAt(failAt);
            const Bool measured = data->Init(spline.get());
            HostFailAllocationAt(0);
            // A measurement either gives the exact expected length or fails and leaves the data
            // empty.
            EXPECT_EQ(data->GetLength(), measured ? expected->GetLength() : 0.0);
            failedMeasurements += measured ? 0 : 1;
            // With memory back, the same spline must measure correctly, so the failed attempt left
            // nothing half built behind.
            ASSERT_TRUE(data->Init(spline.get()));
            EXPECT_EQ(data->GetLength(), expected->GetLength());
        }
        EXPECT_EQ(HostLiveBlocks(), live);
    }
    // The table is the one block a measurement cannot do without.
    EXPECT_EQ(failedMeasurements, 1);
}

TEST(SplineLength, SegmentLengthFromTheFirstVertexIsTheVertexsUniformParameter)
{
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(data);
    // Spans of 1 and 3 units: vertex 1 lies at a quarter of the length.
    const SplinePtr open = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    ASSERT_TRUE(open && data->Init(open.get()));
    // The result is a share of the whole length, not a distance: from vertex 1 to vertex 2 it is 3
    // of 4 units, 0.75.
    EXPECT_EQ(data->GetSegmentLength(0, 0), 0.0);
    EXPECT_NEAR(data->GetSegmentLength(0, 1), 0.25, 1e-12);
    EXPECT_EQ(data->GetSegmentLength(0, 2), 1.0) << "the end of an open spline, exactly";
    EXPECT_NEAR(data->GetSegmentLength(1, 2), 0.75, 1e-12);
    // Vertex numbers out of range are clamped, -3 to the first vertex and 99 to the end.
    EXPECT_EQ(data->GetSegmentLength(0, -3), 0.0);
    EXPECT_EQ(data->GetSegmentLength(0, 99), 1.0);

    // A closed square: the closing span counts, so the last vertex lies at 3/4 and the first
    // again, as vertex 4, at 1.
    const SplinePtr square =
        MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    ASSERT_TRUE(square && data->Init(square.get()));
    for (Int32 j = 0; j <= 4; ++j)
        EXPECT_NEAR(data->GetSegmentLength(0, j), j * 0.25, 1e-12) << j;
    EXPECT_EQ(data->GetSegmentLength(0, 4), 1.0);

    const SplinePtr single = MakeSpline(SPLINETYPE::LINEAR, {{1, 2, 3}});
    ASSERT_TRUE(single);
    // The data still held the square's table, which a failed Init must drop; otherwise the old
    // shares would be returned below.
    EXPECT_FALSE(data->Init(single.get()));
    EXPECT_EQ(data->GetSegmentLength(0, 0), 0.0);
    EXPECT_EQ(data->GetSegmentLength(0, 1), 0.0) << "empty data has no length to share";
}

TEST(SplineLength, AVertexsUniformParameterMapsBackOntoTheVertex)
{
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(data);
    for (const TypeCase& type : kInterpolatingTypes)
        for (const Bool closed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << type.name << (closed ? " closed" : " open"));
            const SplinePtr spline = MakeSpline(type.type, kZigzag, closed);
            ASSERT_TRUE(spline && data->Init(spline.get()));
            // Starts below 0 so that the first vertex, whose parameter is 0, passes the strict
            // comparison too.
            Float last = -1.0;
            for (Int32 j = 0; j < static_cast<Int32>(kZigzag.size()); ++j)
            {
                const Float u = data->GetSegmentLength(0, j);
                EXPECT_GT(u, last) << "vertices follow each other along the length";
                last = u;
                // Takes the vertex's share of the length to its natural parameter and evaluates
                // there. Coming back to the vertex shows that the vertex lengths and the mapping
                // agree, on curved and closed splines as well.
                ExpectVectorNear(spline->GetSplinePoint(data->UniformToNatural(u)), kZigzag[j],
                                 1e-9);
            }
        }
}

namespace
{

// Lines that GetLineObject returns belong to the caller, who frees them with LineObject::Free.
struct LineDeleter
{
    void operator()(LineObject* line) const { LineObject::Free(line); }
};
using LinePtr = std::unique_ptr<LineObject, LineDeleter>;

// The natural parameters of the line's points.
std::vector<Float> NaturalParameters(const LineObject& line)
{
    std::vector<Float> t;
    for (Int32 i = 0; i < line.GetPointCount(); ++i)
        t.push_back(line.GetParameterR()[i].natural);
    return t;
}

} // namespace

TEST(SplineLine, AStraightSplinesLineHoldsItsVerticesAndTheirParameters)
{
    const SplinePtr open = MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(open && data && data->Init(open.get()));
    const LinePtr line(open->GetLineObject(nullptr, 1.0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetType(), Oline);
    ASSERT_EQ(line->GetTagDataCount(Tpoint), 3);
    ASSERT_EQ(line->GetTagDataCount(Tline), 3);
    // Reads the points and records through their tags, which hand out untyped memory; the casts
    // must match what each tag stores.
    const auto* points = static_cast<const Vector*>(line->GetTagDataR(Tpoint));
    const auto* records = static_cast<const LineParameter*>(line->GetTagDataR(Tline));
    for (Int32 j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        ExpectVectorNear(points[j], open->GetPointR()[j], 1e-12);
        // Two spans put the vertices at natural 0, 0.5 and 1, while their uniform parameters are
        // 0, 0.25 and 1. Both are compared exactly, so the line must use the same table as the
        // data object.
        EXPECT_EQ(records[j].natural, j * 0.5);
        EXPECT_EQ(records[j].uniform, data->GetSegmentLength(0, j));
    }
    EXPECT_EQ(line->GetSegmentCount(), open->GetSegmentCount());
}

TEST(SplineLine, AClosedSplinesLineEndsAtItsStartAndCoversTheClosingSpan)
{
    const SplinePtr square =
        MakeSpline(SPLINETYPE::LINEAR, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    ASSERT_TRUE(square);
    const LinePtr line(square->GetLineObject(nullptr, 1.0));
    ASSERT_TRUE(line);
    // Four vertices and the start once more. The repeated point carries parameter 1 rather than 0,
    // so the parameters keep growing over the closing span.
    ASSERT_EQ(line->GetPointCount(), 5);
    ExpectVectorNear(line->GetPointR()[4], Vector(0, 0, 0), 1e-12);
    EXPECT_EQ(line->GetParameterR()[4].natural, 1.0);
    EXPECT_EQ(line->GetParameterR()[4].uniform, 1.0);
    EXPECT_NEAR(line->GetParameterR()[3].uniform, 0.75, 1e-12);
}

TEST(SplineLine, CurvedSpansGetPointsByHowFarTheyTurn)
{
    // A quarter circle as a cubic Bezier span, and a straight cubic span after it.
    SplinePtr arc(AllocSplineThrough({{1, 0, 0}, {0, 1, 0}, {-2, 1, 0}}, SPLINETYPE::BEZIER));
    ASSERT_TRUE(arc);
    // The handle length with which a cubic Bezier span closely follows a quarter of the unit
    // circle.
    const Float k = 0.5522847498307936;
    arc->GetTangentW()[0].vr = Vector(0, k, 0);
    arc->GetTangentW()[1].vl = Vector(k, 0, 0);
    // Both handles of the second span lie on the line from (0, 1, 0) to (-2, 1, 0), so that span
    // has no turn to divide.
    arc->GetTangentW()[1].vr = Vector(-k, 0, 0);
    arc->GetTangentW()[2].vl = Vector(k, 0, 0);
    arc->Message(MSG_UPDATE);
    const LengthPtr data(SplineLengthData::Alloc());
    ASSERT_TRUE(data && data->Init(arc.get()));

    const LinePtr line(arc->GetLineObject(nullptr, 1.0));
    ASSERT_TRUE(line);
    const std::vector<Float> t = NaturalParameters(*line);
    // 90 degrees at one point per 5: about 18 pieces on the arc, one on the straight span.
    const auto vertex = std::find(t.begin(), t.end(), 0.5);
    ASSERT_NE(vertex, t.end()) << "vertex 1 is a line point";
    // The line starts at t 0, so the index of vertex 1 equals the number of pieces before it.
    const Int32 arcPieces = static_cast<Int32>(vertex - t.begin());
    EXPECT_GE(arcPieces, 18);
    EXPECT_LE(arcPieces, 20);
    // The arc's pieces have one more point than their number, and the straight span adds just its
    // end.
    ASSERT_EQ(t.size(), static_cast<size_t>(arcPieces) + 2) << "the straight span is one piece";
    EXPECT_EQ(line->GetParameterR()[arcPieces].uniform, data->GetSegmentLength(0, 1));
    const LineParameter* records = line->GetParameterR();
    const Vector* points = line->GetPointR();
    for (size_t i = 0; i < t.size(); ++i)
    {
        // Each line point must lie on the curve at its own natural parameter, and its uniform one
        // must agree with the length table.
        SCOPED_TRACE(i);
        ExpectVectorNear(points[i], arc->GetSplinePoint(t[i]), 1e-12);
        EXPECT_NEAR(records[i].uniform, data->NaturalToUniform(t[i]), 1e-15);
        if (i > 0)
        {
            EXPECT_GT(t[i], t[i - 1]);
        }
        // From the third point on there are two chords to compare, and the upper limit keeps both
        // of them on the arc.
        if (i >= 2 && static_cast<Int32>(i) <= arcPieces)
        {
            const Vector a = points[i - 1] - points[i - 2], b = points[i] - points[i - 1];
            // The angle between neighbouring chords, from their dot product. The limit of 5.5
            // degrees leaves a little room above the 5 aimed at.
            const Float angle = std::acos(Dot(a, b) / (a.GetLength() * b.GetLength()));
            EXPECT_LT(angle, 5.5 * std::numbers::pi / 180.0);
        }
    }

    const LinePtr finer(arc->GetLineObject(nullptr, 2.0));
    ASSERT_TRUE(finer);
    // Twice the detail gives about twice the pieces on the arc, give or take 2. The other 2 are
    // the arc's extra point and the end of the straight span, which is not divided further.
    EXPECT_GE(finer->GetPointCount(), 2 * arcPieces - 2 + 2);
    EXPECT_LE(finer->GetPointCount(), 2 * arcPieces + 2 + 2);
}

TEST(SplineLine, EverySegmentIsLinedWithItsOwnParameters)
{
    SplinePtr spline(AllocSplineThrough({{0, 0, 0}, {2, 0, 0}, {5, 5, 5}, {6, 5, 5}, {7, 0, 0}}));
    ASSERT_TRUE(spline && spline->ResizeObject(5, 3));
    // Two segments of two points and one of a single point, five points in all.
    spline->GetSegmentW()[0] = {2, false};
    spline->GetSegmentW()[1] = {2, false};
    spline->GetSegmentW()[2] = {1, false};
    spline->Message(MSG_UPDATE);
    const LinePtr line(spline->GetLineObject(nullptr, 1.0));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->GetSegmentCount(), 3);
    EXPECT_EQ(line->GetSegmentR()[0], 2);
    EXPECT_EQ(line->GetSegmentR()[1], 2);
    EXPECT_EQ(line->GetSegmentR()[2], 1);
    ASSERT_EQ(line->GetPointCount(), 5);
    const LineParameter* records = line->GetParameterR();
    // Parameters start again at 0 in each segment. The single point has no length but still gets a
    // place in the line, with parameter 0.
    const Float uniform[] = {0, 1, 0, 1, 0};
    for (Int32 i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(line->GetPointR()[i], spline->GetPointR()[i], 1e-12);
        EXPECT_EQ(records[i].natural, uniform[i]);
        EXPECT_EQ(records[i].uniform, uniform[i]);
    }

    // Two points in one place have no length to share out, and unlike the single point above, such
    // a segment makes the whole call return null.
    spline->GetPointW()[3] = spline->GetPointR()[2]; // segment 1 shrinks to one place
    spline->Message(MSG_UPDATE);
    // Wrapped so that a line returned against expectation is freed.
    EXPECT_EQ(LinePtr(spline->GetLineObject(nullptr, 1.0)), nullptr);
}

TEST(SplineLine, BadDetailAndShortMemoryGiveNoLine)
{
    const SplinePtr spline = MakeSpline(SPLINETYPE::CUBIC, kZigzag);
    ASSERT_TRUE(spline);
    // The detail must be positive and finite.
    for (const Float lod : {0.0, -1.0, std::numeric_limits<Float>::quiet_NaN(),
                            std::numeric_limits<Float>::infinity()})
        EXPECT_EQ(spline->GetLineObject(nullptr, lod), nullptr) << lod;

    // Kept alive during the loop, so its blocks are part of the count on both sides of the
    // comparison.
    const LinePtr first(spline->GetLineObject(nullptr, 1.0)); // the evaluator and its lengths
    ASSERT_TRUE(first);
    const Int64 live = HostLiveBlocks();
    // Fails one allocation later each round until the line comes through whole. In each failing
    // round the call returns null and must have freed whatever it had already made.
    for (Int64 failing = 1;; ++failing)
    {
        SCOPED_TRACE(failing);
        HostFailAllocationAt(failing);
        LinePtr line(spline->GetLineObject(nullptr, 1.0));
        HostFailAllocationAt(0);
        if (line)
            break;
        EXPECT_EQ(HostLiveBlocks(), live);
    }
}
