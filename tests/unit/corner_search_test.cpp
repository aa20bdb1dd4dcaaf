/*
 * Tests FindClosestApproach, which looks for the closest pair of points on two splines by scanning
 * coarsely and then ever more finely around the best pair. Expected results are either worked out
 * by hand or computed by PlainClosestApproach, a slow reference that fixes the scan order, the tie
 * rule and the refinement. A test builds splines with MakeSpline, fills in a Search and calls Run,
 * which returns the distance and the outputs in a SearchResult. Splines and length data are raw
 * pointers, so the tests or the fixture's TearDown free them.
 */
#include "spline_through.h"
#include "vector_near.h"

#include "corvella/corner_search.h"
#include "corvella/spline_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Float kInf = std::numeric_limits<Float>::infinity();
constexpr Float kLimit = 100000.0;

// The caller owns the spline and frees it with FreeSpline. It is inserted nowhere, so the local
// matrix set here is its global one too.
SplineObject* MakeSpline(const std::vector<Vector>& points, Bool closed = false,
                         SPLINETYPE type = SPLINETYPE::LINEAR, const Vector& offset = Vector())
{
    SplineObject* spline = AllocSplineThrough(points, type);
    spline->SetClosed(closed);
    spline->SetMl(Matrix(offset, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    spline->Message(MSG_UPDATE);
    return spline;
}

void FreeSpline(SplineObject* spline)
{
    // Free takes a BaseObject pointer by reference, to which a SplineObject pointer cannot bind,
    // hence the local. The caller's own pointer is left dangling.
    BaseObject* op = spline;
    BaseObject::Free(op);
}

// The outputs start at -42, which no search here can produce, so a test can tell whether a failed
// search wrote to them.
struct SearchResult
{
    Float distance;
    Float tA = -42.0;
    Float tB = -42.0;
    Vector midpoint{-42.0};
};

// The tests fill this by position, so the field order matters: both starts come first, then both
// ends (a0, b0, a1, b1). The defaults scan both splines whole; null length data leaves the
// parameters natural instead of uniform.
struct Search
{
    const SplineObject* a;
    const SplineObject* b;
    Float a0 = 0.0, b0 = 0.0, a1 = 1.0, b1 = 1.0;
    Float step = 0.1;
    Int32 mode = CORNER_SEARCH_RANGES;
    Float limit = kLimit;
    const SplineLengthData* lengthA = nullptr;
    const SplineLengthData* lengthB = nullptr;

    SearchResult Run() const
    {
        SearchResult r;
        // The limit comes before the step here, the reverse of the order of the fields.
        r.distance = FindClosestApproach(a, lengthA, b, lengthB, a0, b0, a1, b1, limit, step, r.tA,
                                         r.tB, r.midpoint, mode);
        return r;
    }
};

// The search as plainly written: accumulated while loops, every sample of B evaluated anew.
Float PlainClosestApproach(const Search& s, Float& tA, Float& tB, Vector& midpoint)
{
    Float a0 = s.a0, b0 = s.b0, a1 = s.a1, b1 = s.b1, limit = s.limit, step = s.step;
    Int32 mode = s.mode;
    auto at =
        [](const SplineObject* spline, const SplineLengthData* length, const Matrix& mg, Float t)
    {
        Vector local;
        return mg * GetSplinePointWrapped(local, spline, length, t, 0);
    };
    // One round is one pass: scan, store the best pair, then narrow both ranges around it. The
    // flag tells a search that found nothing at all from a later pass that merely found nothing
    // better.
    for (Bool first = true;; first = false)
    {
        const Matrix mgA = s.a->GetMg(), mgB = s.b->GetMg();
        // Samples lie a tenth of the step apart. A step of 0.1 scans every 0.01, and the next pass
        // covers 0.01 to either side of the best pair, every 0.001.
        const Float h = step * 0.1;
        Float best = limit, bestA = 0.0, bestB = 0.0, sA = 0.0, sB = 0.0;
        Vector bestMid;
        Bool found = false;
        auto consider = [&](Float ta, const Vector& pa, Float tb)
        {
            const Vector pb = at(s.b, s.lengthB, mgB, tb);
            const Float d = (pa - pb).GetLength();
            // Strictly less: a pair exactly at the limit does not count, the first of several
            // equal pairs wins, and a NaN distance is passed over because its comparison is false.
            if (d < best)
            {
                best = d, bestA = ta, bestB = tb, bestMid = (pa + pb) * 0.5, found = true;
            }
        };
        if (mode == CORNER_SEARCH_OUTWARD)
        {
            // Both signs point from the start toward the end, but the loop over B subtracts sB, so
            // A moves toward a1 while B moves away from b1.
            sA = a0 > a1 ? -h : h;
            sB = b0 > b1 ? -h : h;
            if (a0 >= 0.0)
                for (Float ta = a0; ta >= 0.0 && ta <= 1.0; ta += sA)
                {
                    const Vector pa = at(s.a, s.lengthA, mgA, ta);
                    if (b0 >= 0.0)
                        for (Float tb = b0; tb >= 0.0 && tb <= 1.0; tb -= sB)
                            consider(ta, pa, tb);
                }
        }
        else
        {
            sB = b0 < b1 ? h : -h;
            auto scanB = [&](Float ta)
            {
                const Vector pa = at(s.a, s.lengthA, mgA, ta);
                // Equal ends fall to the second loop, which takes the one sample at b0 and then
                // stops.
                if (b0 < b1)
                    for (Float tb = b0; tb <= b1; tb += h)
                        consider(ta, pa, tb);
                else
                    for (Float tb = b0; tb >= b1; tb -= h)
                        consider(ta, pa, tb);
            };
            // A is scanned backward, from a1 to a0. This decides which of several equally close
            // pairs is met first.
            sA = a1 > a0 ? h : -h;
            if (a1 > a0)
                for (Float ta = a1; ta >= a0; ta -= h)
                    scanB(ta);
            else
                for (Float ta = a1; ta <= a0; ta += h)
                    scanB(ta);
        }
        // A later pass without a closer pair returns the distance of the pass before, whose
        // parameters and midpoint are already in the outputs.
        if (!found)
            return first ? -1.0 : limit;
        tA = bestA, tB = bestB, midpoint = bestMid;
        if (step <= 0.001)
            return best;
        // The signed steps keep each range running in the direction of the first pass, and with it
        // the order in which ties are met.
        a0 = bestA - sA, a1 = bestA + sA, b0 = bestB - sB, b1 = bestB + sB;
        // A closed spline may leave 0 to 1 because its parameters wrap; on an open one that would
        // jump to the far end.
        if (!s.a->IsClosed())
            a0 = std::clamp(a0, 0.0, 1.0), a1 = std::clamp(a1, 0.0, 1.0);
        if (!s.b->IsClosed())
            b0 = std::clamp(b0, 0.0, 1.0), b1 = std::clamp(b1, 0.0, 1.0);
        // From here on only a strictly closer pair replaces the one found, and even an outward
        // search refines by ranges.
        limit = best, step = h, mode = CORNER_SEARCH_RANGES;
    }
}

// Where A (the x axis from 0 to 10) crosses B (a vertical line at x = 1.23456789).
constexpr Float kCrossingX = 1.23456789;

// B's points lie at local x = 0 and only its matrix moves it to the crossing. A search in local
// space would meet A at x = 0 instead of 1.23456789.
class CrossingLines : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        FreeSpline(a_);
        FreeSpline(b_);
    }
    SplineObject* a_ = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    SplineObject* b_ =
        MakeSpline({{0, -5, 0}, {0, 5, 0}}, false, SPLINETYPE::LINEAR, {kCrossingX, 0, 0});
};

// An open V whose two ends lie equally close to the point (0, 1, 0).
const std::vector<Vector> kV = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};

} // namespace

TEST_F(CrossingLines, TouchingSplinesGiveDistanceZeroAtTheTouchPointInGlobalSpace)
{
    const SearchResult r = Search{a_, b_}.Run();
    // The last pass samples every 0.00001, which is 0.0001 units on a spline 10 long, so the
    // tolerances are one sample wide.
    EXPECT_NEAR(r.distance, 0.0, 1e-4);
    ExpectVectorNear(r.midpoint, {kCrossingX, 0, 0}, 1e-4);
    EXPECT_NEAR(r.tA, kCrossingX / 10.0, 1e-5);
    EXPECT_NEAR(r.tB, 0.5, 1e-5);
}

TEST_F(CrossingLines, RefinementEndsAfterThePassWithAStepOf0_0001)
{
    // The final pass samples every 0.00001: from 0.1 that is the fourth pass (0.1 * 0.1 * 0.1
    // is just above 0.001), from 1.0 the fifth; a start step of 0.001 makes one pass of 0.0001.
    // Narrow ranges around the crossing keep the single fine pass short.
    const struct
    {
        // On a grid of 0.00001 the sample nearest 0.123456789 is 0.12346; on one of 0.0001 it is
        // 0.1235. Steps that are zero, negative or not finite must still end on the fine grid.
        Float step;
        Float tA;
    } cases[] = {{0.1, 0.12346},  {1.0, 0.12346},  {0.001, 0.1235}, {0.0, 0.12346},
                 {-1.0, 0.12346}, {kNaN, 0.12346}, {kInf, 0.12346}};
    for (const auto& c : cases)
    {
        Search search{a_, b_, 0.1, 0.49, 0.2, 0.51, c.step};
        EXPECT_NEAR(search.Run().tA, c.tA, 1e-9) << "step " << c.step;
    }
}

TEST(FindClosestApproach, TreatsParametersAsUniformWithLengthData)
{
    // Spans of lengths 1 and 9: x = 1.23456789 lies at uniform 0.123456789, natural 0.51303.
    SplineObject* a = MakeSpline({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
    SplineObject* b = MakeSpline({{kCrossingX, -5, 0}, {kCrossingX, 5, 0}});
    SplineLengthData* length = SplineLengthData::Alloc();
    ASSERT_TRUE(length->Init(a, 0, 0));
    Search search{a, b};
    // The second span covers natural 0.5 to 1, and the crossing lies 0.23456789 of its 9 units in.
    EXPECT_NEAR(search.Run().tA, 0.5 + 0.5 * (kCrossingX - 1.0) / 9.0, 1e-5);
    search.lengthA = length;
    EXPECT_NEAR(search.Run().tA, kCrossingX / 10.0, 1e-5);
    SplineLengthData::Free(length);
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, RangeModeScansAFromA1TowardA0AndTakesBOnceWhenB0EqualsB1)
{
    // One pass (step 0.001). B's single sample (0, 1, 0) at 0.5 is as far from either end of
    // the V, so the end sampled first wins; B's other samples would be closer.
    SplineObject* a = MakeSpline(kV);
    SplineObject* b = MakeSpline({{0, 2, 0}, {0, 0, 0}});
    const struct
    {
        // With a0 = 1 and a1 = 0 the scan begins at a1, so the end at parameter 0 wins the tie,
        // and the other way round.
        Float a0, a1, tA;
    } cases[] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 1.0}};
    for (const auto& c : cases)
    {
        Search search{a, b, c.a0, 0.5, c.a1, 0.5, 0.001};
        const SearchResult r = search.Run();
        EXPECT_EQ(r.tA, c.tA) << "a0 " << c.a0 << " a1 " << c.a1;
        EXPECT_EQ(r.tB, 0.5);
        EXPECT_DOUBLE_EQ(r.distance, std::sqrt(2.0));
        // The V's ends are (-1, 0, 0) and (1, 0, 0), so halfway to (0, 1, 0) x is -0.5 for
        // parameter 0 and 0.5 for parameter 1.
        ExpectVectorNear(r.midpoint, {c.tA - 0.5, 0.5, 0}, 1e-12);
    }
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, OutwardModeScansAFromA0TowardA1AndBAwayFromB1)
{
    // One pass. B runs from (0, 3, 0) to (0, 1, 0), so its closest samples lie at its end.
    SplineObject* a = MakeSpline(kV);
    SplineObject* b = MakeSpline({{0, 3, 0}, {0, 1, 0}});
    const struct
    {
        Float a0, a1, b0, b1;
        Float aNear; // the end of A the scan reaches
        Float tB;
    } cases[] = {
        {0.97, 1.0, 1.0, 0.0, 1.0, 1.0}, // B scans from its end upward: that one sample
        {0.03, 0.0, 1.0, 0.0, 0.0, 1.0},
        {0.97, 1.0, 0.03, 1.0, 1.0, 0.03}, // B scans from 0.03 down, away from its close end
    };
    for (const auto& c : cases)
    {
        Search search{a, b, c.a0, c.b0, c.a1, c.b1, 0.001, CORNER_SEARCH_OUTWARD};
        const SearchResult r = search.Run();
        // Steps of 0.0001 added up from 0.97 may end just short of 1, so A is only near its end,
        // while B's result is its exact start value.
        EXPECT_NEAR(r.tA, c.aNear, 1e-3) << "a1 " << c.a1 << " b1 " << c.b1;
        EXPECT_GE(r.tA, 0.0);
        EXPECT_LE(r.tA, 1.0);
        EXPECT_EQ(r.tB, c.tB);
    }
    Search search{a, b, 0.97, 0.97, 1.0, 0.0, 0.001, CORNER_SEARCH_OUTWARD};
    EXPECT_NEAR(search.Run().tB, 1.0, 1e-3); // from 0.97 upward, away from 0
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, NoPairInTheFirstPassGivesMinusOneAndLeavesTheOutputs)
{
    SplineObject* a = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    SplineObject* b = MakeSpline({{0, 1, 0}, {10, 1, 0}});
    // The splines run 1 apart, so a limit of 1.0 already rules out every pair. The huge ranges and
    // tiny steps must give up with -1 too, since steps that small could not move a parameter such
    // as 0.5.
    const struct
    {
        const char* name;
        Search search;
    } cases[] = {
        {"outward a0 = -1", {a, b, -1.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD}},
        {"outward a0 above 1", {a, b, 1.5, 0.0, 0.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD}},
        {"outward b0 below 0", {a, b, 0.0, -0.5, 1.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD}},
        {"limit below every distance", {a, b, 0.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_RANGES, 0.5}},
        {"limit equal to the distance", {a, b, 0.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_RANGES, 1.0}},
        {"NaN a0", {a, b, kNaN, 0.0, 1.0, 1.0}},
        {"NaN a1", {a, b, 0.0, 0.0, kNaN, 1.0}},
        {"NaN b1", {a, b, 0.0, 0.0, 1.0, kNaN}},
        {"infinite a1", {a, b, 0.0, 0.0, kInf, 1.0}},
        {"infinite b0", {a, b, 0.0, -kInf, 1.0, 1.0}},
        {"huge range", {a, b, -1e300, 0.0, 1e300, 1.0}},
        {"huge outward start", {a, b, 0.5, 0.0, 1.0, 1.0, 1e-300, CORNER_SEARCH_OUTWARD}},
        {"tiny step", {a, b, 0.0, 0.0, 1.0, 1.0, 1e-300}},
    };
    for (const auto& c : cases)
    {
        const SearchResult r = c.search.Run();
        EXPECT_EQ(r.distance, -1.0) << c.name;
        EXPECT_EQ(r.tA, -42.0) << c.name;
        EXPECT_EQ(r.tB, -42.0) << c.name;
        EXPECT_EQ(r.midpoint, Vector(-42.0)) << c.name;
    }
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, ClosedSplinesRefineAcrossTheWrapPointOpenOnesStayInside)
{
    // A square from (0, 0) through (10, 0), (10, 10), (0, 10); B a short line starting one
    // unit beside the square near its start point, just past or just before the wrap point.
    const struct
    {
        const char* name;
        Bool closed;
        Float a0, a1;
        Vector bStart, bAway;
        // Each side of the closed square spans 0.25, so 0.12 of a side's 10 units is 0.003: past
        // the start that reads 1.003, before it -0.003. The open spline's nearest points are its
        // very ends.
        Float tA;
    } cases[] = {
        {"closed, past 1", true, 0.5, 1.0, {0.12, -1, 0}, {0, -2, 0}, 1.003},
        {"closed, below 0", true, 0.5, 0.0, {-1, 0.12, 0}, {-2, 0, 0}, -0.003},
        {"open, end", false, 0.5, 1.0, {-0.5, 11, 0}, {-2, 0, 0}, 1.0},
        {"open, start", false, 0.5, 0.0, {-1, -1, 0}, {-2, 0, 0}, 0.0},
    };
    for (const auto& c : cases)
    {
        SplineObject* a = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, c.closed);
        SplineObject* b = MakeSpline({c.bStart, c.bStart + c.bAway});
        const SearchResult r = Search{a, b, c.a0, 0.0, c.a1, 1.0}.Run();
        EXPECT_NEAR(r.tA, c.tA, 1e-4) << c.name;
        // B leads away from A, so its first point stays the closest in every pass.
        EXPECT_EQ(r.tB, 0.0) << c.name;
        if (!c.closed)
        {
            // Clamping puts the end of the window at exactly 0 or 1, so here the result can be
            // compared exactly.
            EXPECT_EQ(r.tA, c.tA) << c.name;
        }
        FreeSpline(a);
        FreeSpline(b);
    }
}

TEST(FindClosestApproach, AnOpenSplinesRefinedWindowIsClampedToTheUnitRange)
{
    // A's end (0, 0.3) comes back beside its start and is closer to B than anything in the
    // scanned range 0 to 0.1, whose best sample is its last one, just above 0. A window one
    // step below it would wrap to A's end.
    SplineObject* a = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.3, 0}});
    SplineObject* b = MakeSpline({{-0.5, 0.25, 0}, {-3, 0.25, 0}});
    // B starts about 0.502 from A's end but 0.559 from A's start, so a window that wrapped would
    // prefer the end and give a parameter below 0.
    const SearchResult r = Search{a, b, 0.0, 0.0, 0.1, 1.0}.Run();
    EXPECT_GE(r.tA, 0.0);
    EXPECT_LT(r.tA, 0.01);
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, CubicBordersMeetingAtTheirEndsMeetExactlyAtThatPoint)
{
    const Vector corner(7.3, 1.9, 0.6);
    SplineObject* a =
        MakeSpline({{0, 0, 0}, {2, 1, 3}, {5, -1, 1}, corner}, false, SPLINETYPE::CUBIC);
    SplineObject* b = MakeSpline({corner, {8, 4, -1}, {9, 7, 2}}, false, SPLINETYPE::CUBIC);
    SplineLengthData* lengthA = SplineLengthData::Alloc();
    SplineLengthData* lengthB = SplineLengthData::Alloc();
    ASSERT_TRUE(lengthA->Init(a, 0, 0));
    ASSERT_TRUE(lengthB->Init(b, 0, 0));
    Search search{a, b};
    search.lengthA = lengthA;
    search.lengthB = lengthB;
    // The scan starts with A at 1 and B at 0, the shared corner. Nothing is strictly closer than
    // 0, so no later pair or pass can replace it and the results are exact.
    const SearchResult r = search.Run();
    EXPECT_EQ(r.distance, 0.0);
    EXPECT_EQ(r.tA, 1.0);
    EXPECT_EQ(r.tB, 0.0);
    EXPECT_EQ(r.midpoint, corner);
    SplineLengthData::Free(lengthA);
    SplineLengthData::Free(lengthB);
    FreeSpline(a);
    FreeSpline(b);
}

TEST(FindClosestApproach, MatchesThePlainScanBitForBit)
{
    SplineObject* arc = MakeSpline({{0, 0, 0}, {3, 2, 0}, {6, 1, 1}, {9, 3, 0}}, false,
                                   SPLINETYPE::CUBIC, {1, 2, 3});
    SplineObject* loop =
        MakeSpline({{2, -3, 1}, {4, 0, 0}, {5, 4, -1}, {7, 6, 0}}, true, SPLINETYPE::CUBIC);
    SplineObject* rail = MakeSpline({{0, 0, 0}, {8, 0, 0}}, false, SPLINETYPE::LINEAR);
    SplineObject* track = MakeSpline({{0, 2, 0}, {8, 2, 0}}, false, SPLINETYPE::LINEAR);
    // Seventeen points make 16 equal natural spans, and 1/16 is exact in binary. The last point
    // (2, 0, 0) and the second (0, 2, 0) both lie 2 from the origin.
    SplineObject* zigzag = MakeSpline({{9, 9, 0},
                                       {0, 2, 0},
                                       {3, 1, 0},
                                       {-3, 1, 0},
                                       {5, 5, 0},
                                       {5, 6, 0},
                                       {6, 5, 0},
                                       {6, 6, 0},
                                       {7, 7, 0},
                                       {10, 0, 0},
                                       {9, 0, 0},
                                       {8, 0, 0},
                                       {7, 0, 0},
                                       {6, 0, 0},
                                       {5, 0, 0},
                                       {4, 0, 0},
                                       {2, 0, 0}});
    SplineObject* origin = MakeSpline({{0, 0, 0}, {0, 0, 0}});
    // Spans whose differences overflow: some samples lie at infinity or are not a number.
    SplineObject* overflowing =
        MakeSpline({{1, 1, 0}, {1.7e308, 0, 0}, {-1.7e308, 2, 0}, {2, 3, 0}}, false);
    SplineObject* overflowingBack =
        MakeSpline({{3, 1, 0}, {-1.7e308, 0, 0}, {1.7e308, 2, 0}, {1, 3, 0}}, false);
    SplineLengthData* arcLength = SplineLengthData::Alloc();
    SplineLengthData* loopLength = SplineLengthData::Alloc();
    ASSERT_TRUE(arcLength->Init(arc, 0, 0));
    ASSERT_TRUE(loopLength->Init(loop, 0, 0));
    const Search cases[] = {
        {arc, loop},
        {loop, arc, 0.0, 0.0, 1.0, 1.0, 1.0, CORNER_SEARCH_RANGES, kLimit, loopLength, arcLength},
        {loop, arc, -0.2, 0.8, 0.2, 0.2, 0.1},
        {arc, loop, 0.6, 0.3, 0.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD},
        {loop, arc, 0.9, 0.4, 0.2, 0.0, 0.5, CORNER_SEARCH_OUTWARD, kLimit, loopLength, nullptr},
        // More samples of B than the cache holds.
        {arc, loop, 0.2, 0.3, 0.25, 0.35, 0.001},
        {arc, loop, 0.2, 0.6, 0.25, 0.05, 0.002},
        // Every pair across two parallel lines is a tie; the first in scan order wins.
        {rail, track},
        {rail, track, 0.7, 0.9, 0.1, 0.3, 0.1, CORNER_SEARCH_OUTWARD},
        // Steps of 1/16 land on the zigzag's points: the first sample (its last point) ties
        // with a point of a later block whose box lies closer to B.
        {zigzag, origin, 0.0, 0.0, 1.0, 1.0, 0.625},
        // Borders that meet at their first samples, with later pairs as close.
        {rail, arc, 0.0, 0.0, 0.0, 1.0},
        {arc, rail, 0.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD, kLimit, arcLength, nullptr},
        {rail, origin, 0.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_OUTWARD},
        {overflowing, rail},
        {overflowing, overflowingBack},
        {rail, overflowing, 0.0, 0.0, 1.0, 1.0, 0.1, CORNER_SEARCH_RANGES, kInf},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const SearchResult r = cases[i].Run();
        SearchResult plain;
        plain.distance = PlainClosestApproach(cases[i], plain.tA, plain.tB, plain.midpoint);
        // Makes sure each case finds a pair; two searches that both failed would agree without
        // comparing anything.
        EXPECT_GE(r.distance, 0.0) << "case " << i;
        // Exact equality also fixes how parameters are stepped: adding 0.1 ten times gives
        // slightly less than 1, while 10 * 0.1 gives 1.
        EXPECT_EQ(r.distance, plain.distance) << "case " << i;
        EXPECT_EQ(r.tA, plain.tA) << "case " << i;
        EXPECT_EQ(r.tB, plain.tB) << "case " << i;
        EXPECT_EQ(r.midpoint, plain.midpoint) << "case " << i;
    }
    SplineLengthData::Free(arcLength);
    SplineLengthData::Free(loopLength);
    FreeSpline(arc);
    FreeSpline(loop);
    FreeSpline(rail);
    FreeSpline(track);
    FreeSpline(zigzag);
    FreeSpline(origin);
    FreeSpline(overflowing);
    FreeSpline(overflowingBack);
}
