/*
 * Checks the builders that fill quad and triangle patch grids from border splines. Tests wrap line
 * splines as patch sides and pass them, with optional stored settings, to a run helper that sizes
 * the buffers from the count functions, calls the builder and puts any written mesh through the
 * fault check. They then compare points, polygon indices and the start and end parameters found on
 * each side. Refused counts, unusable settings, degenerate borders and failing allocations are
 * covered too; there a result of 0 polygons means that nothing was built.
 */
#include "mesh_validator.h"
#include "spline_through.h"
#include "vector_near.h"

#include "corvella/corner_search.h"
#include "corvella/corvella_ids.h"
#include "corvella/grid.h"
#include "corvella/spacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Float kInf = std::numeric_limits<Float>::infinity();

// A linear spline through the points, its evaluator and remembered length table already
// built so that a build's allocations are its own.
SplineObject* MakeLine(const std::vector<Vector>& points, Bool closed = false)
{
    SplineObject* spline = AllocSplineThrough(points);
    spline->SetClosed(closed);
    // The update has to follow SetClosed and precede the length data, so that both are built for
    // the spline in its final form.
    spline->Message(MSG_UPDATE);
    // The length object is only a means to fill the table the spline remembers. If the first build
    // had to fill it, that build would raise the live block count and look like a leak in the
    // allocation test.
    SplineLengthData* length = SplineLengthData::Alloc();
    length->Init(spline);
    SplineLengthData::Free(length);
    return spline;
}

// Border splines, each as a side without hints.
class Borders
{
  public:
    // Takes ownership of the splines, at most four of them. With three, sides[3] keeps its zeroed
    // state and a null spline.
    explicit Borders(const std::vector<SplineObject*>& splines) : splines_(splines)
    {
        // A start and end of -1 and a direction of 0 stand for no hint; tests overwrite single
        // fields afterwards.
        for (size_t k = 0; k < splines_.size(); ++k)
            sides[k] = {splines_[k], -1.0, -1.0, 0.0, 0.0, CORNER_SEARCH_RANGES, Vector()};
    }
    ~Borders()
    {
        for (SplineObject* spline : splines_)
        {
            BaseObject* op = spline;
            BaseObject::Free(op);
        }
    }
    // A copy would free the same splines a second time.
    Borders(const Borders&) = delete;
    Borders& operator=(const Borders&) = delete;

    PatchSide sides[4] = {};

  private:
    // Kept apart from sides, so a test can set a side's spline to null and the spline is still
    // freed.
    std::vector<SplineObject*> splines_;
};

// A = (0, 0), B = (10, 0), C = (10, 10), D = (0, 10); border k runs along the square from
// corner k to corner k + 1.
std::vector<SplineObject*> SquareBorders()
{
    return {MakeLine({{0, 0, 0}, {10, 0, 0}}), MakeLine({{10, 0, 0}, {10, 10, 0}}),
            MakeLine({{10, 10, 0}, {0, 10, 0}}), MakeLine({{0, 10, 0}, {0, 0, 0}})};
}

// A closed loop of eight spans of length 7.5 through (0, 0) and (10, 0), starting at (5, 0)
// between them: (10, 0) lies at uniform 5/60, (0, 0) at 55/60 and (5, -15) at 0.5.
SplineObject* LoopThroughAB()
{
    // The perimeter is 8 * 7.5 = 60, and since all spans are equally long, a share of the spans is
    // also a share of the length. Rounded to thousandths, the two corners lie at 0.083 and 0.917.
    return MakeLine({{5, 0, 0},
                     {12.5, 0, 0},
                     {12.5, -7.5, 0},
                     {12.5, -15, 0},
                     {5, -15, 0},
                     {-2.5, -15, 0},
                     {-2.5, -7.5, 0},
                     {-2.5, 0, 0}},
                    true);
}

std::vector<SplineObject*> TriangleBorders(const Vector& a, const Vector& b, const Vector& c)
{
    return {MakeLine({a, b}), MakeLine({b, c}), MakeLine({c, a})};
}

// Holds both layouts' results; for a triangle the fourth start and end stay 0.
struct GridResult
{
    Int32 written = -1;
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
    Float starts[4] = {};
    Float ends[4] = {};
};

// A grid that was written has no faults; it has no UVs.
void ExpectSoundGrid(const GridResult& r)
{
    // After a refusal the buffers hold no mesh, so there is nothing to check.
    if (r.written <= 0)
        return;
    const MeshView view{r.points.data(), static_cast<Int32>(r.points.size()), r.polygons.data(),
                        r.written};
    EXPECT_EQ(MeshFaults(view, false), std::vector<std::string>());
}

GridResult RunQuad(PatchSide* sides, const BaseContainer* bc, Int32 u, Int32 v)
{
    GridResult r;
    // A 3 x 2 grid needs 4 * 3 = 12 points and 6 polygons. Both counts must be positive here, as a
    // negative one would become a huge size; refused counts are therefore tested by calling the
    // builder directly.
    r.points.resize(static_cast<size_t>(QuadGridPointCount(u, v)));
    r.polygons.resize(static_cast<size_t>(u) * v);
    r.written =
        BuildQuadGrid(sides, r.points.data(), r.polygons.data(), bc, u, v, r.starts, r.ends);
    ExpectSoundGrid(r);
    return r;
}

GridResult RunTriangle(PatchSide* sides, const BaseContainer* bc, Int32 n, Bool threeQuads)
{
    GridResult r;
    // The flag changes both sizes: 8 intervals give 45 points and 64 triangles, or 61 points and
    // 48 quads with threeQuads.
    r.points.resize(static_cast<size_t>(TriangleGridPointCount(n, threeQuads)));
    r.polygons.resize(static_cast<size_t>(TriangleGridPolygonCount(n, threeQuads)));
    r.written = BuildTriangleGrid(sides, r.points.data(), r.polygons.data(), bc, n, r.starts,
                                  r.ends, threeQuads);
    ExpectSoundGrid(r);
    return r;
}

// The patch object's stored values that the builders read: step 0.1, full ranges.
BaseContainer PatchContainer()
{
    BaseContainer bc;
    bc.SetFloat(PATCH_CORNER_STEP, 0.1);
    for (Int32 k = 0; k < 4; ++k)
    {
        bc.SetFloat(PatchRangeStartId(k), 0.0);
        bc.SetFloat(PatchRangeEndId(k), 1.0);
    }
    return bc;
}

Float Thousandths(Int32 n)
{
    // The tests compare these values exactly, and n / 1000.0 can differ from n * 0.001 in the last
    // bit, so the form of the product matters.
    return n * 0.001;
}

} // namespace

TEST(GridCounts, AreThoseOfTheLayoutsIn64BitsAndZeroForRefusedLayouts)
{
    EXPECT_EQ(QuadGridPointCount(1, 1), 4);
    EXPECT_EQ(QuadGridPointCount(4, 3), 20);
    // 65536 * 65536 is 2^32, which 32-bit arithmetic would wrap to 0.
    EXPECT_EQ(QuadGridPointCount(65535, 65535), Int64(1) << 32);
    EXPECT_EQ(QuadGridPointCount(0, 3), 0);
    EXPECT_EQ(QuadGridPointCount(3, -1), 0);
    // The triangle layout has (n + 1)(n + 2) / 2 points and n * n polygons: 36 and 49 for 7. With
    // h = n / 2, the three-quad layout has 3h(h + 1) + 1 points and 3h * h polygons: 61 and 48 for
    // 8. An odd n cannot be halved and gives 0.
    const struct
    {
        Int64 n;
        Bool threeQuads;
        Int64 points, polygons;
    } cases[] = {{1, false, 3, 1}, {7, false, 36, 49},
                 {2, true, 7, 3},  {8, true, 61, 48},
                 {0, false, 0, 0}, {-2, true, 0, 0},
                 {3, true, 0, 0},  {65536, false, Int64(65537) * 65538 / 2, Int64(1) << 32}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TriangleGridPointCount(c.n, c.threeQuads), c.points)
            << c.n << " " << c.threeQuads;
        EXPECT_EQ(TriangleGridPolygonCount(c.n, c.threeQuads), c.polygons)
            << c.n << " " << c.threeQuads;
    }
}

TEST(BuildQuadGrid, FourStraightBordersGiveTheEvenGrid)
{
    Borders borders(SquareBorders());
    const GridResult r = RunQuad(borders.sides, nullptr, 4, 3);
    ASSERT_EQ(r.written, 12);
    // Points are stored row by row with u + 1 = 5 to a row, so i = 2, j = 1 is point 7 at (5,
    // 3.33). Border 2 runs from C to D, against the row direction, yet the last row must still run
    // from D to C.
    for (Int32 j = 0; j <= 3; ++j)
        for (Int32 i = 0; i <= 4; ++i)
            ExpectVectorNear(r.points[static_cast<size_t>(j * 5 + i)], {2.5 * i, 10.0 / 3.0 * j, 0},
                             1e-9);
    for (Int32 k = 0; k < 4; ++k)
    {
        EXPECT_EQ(r.starts[k], 0.0);
        EXPECT_EQ(r.ends[k], 1.0);
    }
    EXPECT_EQ(r.polygons[0], CPolygon(0, 1, 6, 5));
    // The last cell has i = 3 and j = 2, so it starts at point 2 * 5 + 3 = 13 and takes its upper
    // two points from the next row.
    EXPECT_EQ(r.polygons[11], CPolygon(13, 14, 19, 18));
}

TEST(BuildQuadGrid, OneByOneIsTheFourCornersAndOneQuad)
{
    Borders borders(SquareBorders());
    const GridResult r = RunQuad(borders.sides, nullptr, 1, 1);
    ASSERT_EQ(r.written, 1);
    // Row order puts D before C, which is why the quad that goes round the square is 0, 1, 3, 2.
    const Vector corners[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    for (size_t i = 0; i < 4; ++i)
        ExpectVectorNear(r.points[i], corners[i], 1e-12);
    EXPECT_EQ(r.polygons[0], CPolygon(0, 1, 3, 2));
}

TEST(BuildQuadGrid, RefusesCountsBelowOneOrBeyondInt32)
{
    Borders borders(SquareBorders());
    Float starts[4], ends[4];
    const struct
    {
        Int32 u, v;
    } cases[] = {{0, 3}, {3, 0}, {-2, 4}, {70000, 70000}};
    // The null buffers show that the refusal comes before anything is written. 70000 x 70000 would
    // need about 4.9e9 points, above the Int32 maximum of 2147483647.
    for (const auto& c : cases)
        EXPECT_EQ(BuildQuadGrid(borders.sides, nullptr, nullptr, nullptr, c.u, c.v, starts, ends),
                  0)
            << c.u << " x " << c.v;
}

TEST(BuildTriangleGrid, RefusesCountsBelowOneOddThreeQuadCountsAndCountsBeyondInt32)
{
    Borders borders(TriangleBorders({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    Float starts[3], ends[3];
    const struct
    {
        Int32 n;
        // For 50000 the roughly 1.25e9 points would still fit in an Int32; it is the 2.5e9
        // polygons that do not.
        Bool threeQuads;
    } cases[] = {{0, false}, {-1, false},    {0, true},    {1, true},
                 {7, true},  {50000, false}, {70000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(BuildTriangleGrid(borders.sides, nullptr, nullptr, nullptr, c.n, starts, ends,
                                    c.threeQuads),
                  0)
            << c.n << " " << c.threeQuads;
}

TEST(PatchGrids, QuadCornerParametersAreRoundedToThousandthsTriangleOnesAreNot)
{
    // Border 0 runs past B, so corner B lies at its parameter 10 / 10.123456 = 0.98780...
    const Float exact = 10.0 / 10.123456;
    // Corner B is where border 1 starts, so border 0 is used only up to that point and not to its
    // own end.
    Borders quad({MakeLine({{0, 0, 0}, {10.123456, 0, 0}}), MakeLine({{10, 0, 0}, {10, 10, 0}}),
                  MakeLine({{10, 10, 0}, {0, 10, 0}}), MakeLine({{0, 10, 0}, {0, 0, 0}})});
    const GridResult q = RunQuad(quad.sides, nullptr, 3, 3);
    ASSERT_EQ(q.written, 9);
    EXPECT_EQ(q.ends[0], Thousandths(988));

    Borders triangle({MakeLine({{0, 0, 0}, {10.123456, 0, 0}}), MakeLine({{10, 0, 0}, {0, 10, 0}}),
                      MakeLine({{0, 10, 0}, {0, 0, 0}})});
    const GridResult t = RunTriangle(triangle.sides, nullptr, 3, false);
    ASSERT_EQ(t.written, 9);
    // The exact value is about 0.987805, some 0.0002 away from 0.988, so a tolerance of 2e-5 tells
    // an unrounded parameter from a rounded one.
    EXPECT_NEAR(t.ends[0], exact, 2e-5);
    EXPECT_NE(t.ends[0], Thousandths(988));
}

TEST(BuildQuadGrid, AStoredRangeThatWrapsThroughZeroIsSearchedFromBelowZero)
{
    // Range 0.8 to 0.2 becomes -0.2 to 0.2: the corners at uniform -5/60 and 5/60 are found
    // there, and border 0's row runs between them through the loop's start point.
    Borders borders({LoopThroughAB(), MakeLine({{10, 0, 0}, {10, 10, 0}}),
                     MakeLine({{10, 10, 0}, {0, 10, 0}}), MakeLine({{0, 10, 0}, {0, 0, 0}})});
    BaseContainer bc = PatchContainer();
    bc.SetFloat(PatchRangeStartId(0), 0.8);
    bc.SetFloat(PatchRangeEndId(0), 0.2);
    const GridResult r = RunQuad(borders.sides, &bc, 4, 2);
    ASSERT_EQ(r.written, 8);
    EXPECT_EQ(r.starts[0], Thousandths(-83));
    EXPECT_EQ(r.ends[0], Thousandths(83));
    // The rounded parameters lie 0.083 * 60 = 4.98 to either side of the loop's start at x = 5.
    // The row thus runs from 0.02 to 9.98, a length of 9.96, and not exactly from 0 to 10.
    for (Int32 i = 1; i < 4; ++i)
        ExpectVectorNear(r.points[static_cast<size_t>(i)], {0.02 + 9.96 * i / 4.0, 0, 0}, 1e-6);
}

TEST(BuildQuadGrid, TheDirectionDecidesWhichWayABorderRunsAroundAClosedSpline)
{
    // Going from 0.917 down to 0.083 passes 0.5 at the bottom of the loop, while going up to 1.083
    // passes 1.0, the start point on top. In the fourth row the search begins at the hint 0.9 and
    // reaches 1.083 itself, so no 1 is added. In the last, the open line's end 1 becomes 1 - 1 =
    // 0.
    const struct
    {
        const char* name;
        Bool closed;
        Float start, direction;
        Float expectedStart, expectedEnd;
        Float rowY; // y of border 0's middle point: 0 along the top, -15 the long way round
    } cases[] = {
        {"direction 0 keeps the found parameters", true, -1.0, 0.0, Thousandths(917),
         Thousandths(83), -15.0},
        {"positive direction, end below start: end + 1", true, -1.0, 1.0, Thousandths(917),
         Thousandths(83) + 1.0, 0.0},
        {"negative direction, end below start: kept", true, -1.0, -1.0, Thousandths(917),
         Thousandths(83), -15.0},
        {"a hint start reaches 0.6 along a closed spline", true, 0.9, 1.0, Thousandths(917),
         Thousandths(1083), 0.0},
        {"negative direction, end above start: end - 1", false, -1.0, -1.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        Borders borders({c.closed ? LoopThroughAB() : MakeLine({{0, 0, 0}, {10, 0, 0}}),
                         MakeLine({{10, 0, 0}, {10, 10, 0}}), MakeLine({{10, 10, 0}, {0, 10, 0}}),
                         MakeLine({{0, 10, 0}, {0, 0, 0}})});
        borders.sides[0].start = c.start;
        borders.sides[0].direction = c.direction;
        const BaseContainer bc = PatchContainer();
        const GridResult r = RunQuad(borders.sides, &bc, 2, 2);
        ASSERT_EQ(r.written, 4) << c.name;
        EXPECT_EQ(r.starts[0], c.expectedStart) << c.name;
        EXPECT_EQ(r.ends[0], c.expectedEnd) << c.name;
        // With u = 2, point 1 is the middle of the first row, and its y alone tells which way
        // round the border went.
        EXPECT_NEAR(r.points[1].y, c.rowY, 1e-9) << c.name;
    }
}

TEST(BuildQuadGrid, NonFiniteOrMissingStoredValuesAndHintsCountAsAbsent)
{
    // Border 0 is the loop, so its range, hint and step change what the search finds.
    struct Hint
    {
        Float start, end, direction;
    };
    // Each call makes new borders because the builder gets the sides as non-const, so no row can
    // inherit changes from another.
    auto build = [](const BaseContainer& bc, const Hint& hint)
    {
        Borders borders({LoopThroughAB(), MakeLine({{10, 0, 0}, {10, 10, 0}}),
                         MakeLine({{10, 10, 0}, {0, 10, 0}}), MakeLine({{0, 10, 0}, {0, 0, 0}})});
        borders.sides[0].start = hint.start;
        borders.sides[0].end = hint.end;
        borders.sides[0].direction = hint.direction;
        return RunQuad(borders.sides, &bc, 3, 2);
    };
    const Hint none{-1.0, -1.0, 0.0};
    BaseContainer noStep = PatchContainer();
    noStep.RemoveData(PATCH_CORNER_STEP);
    BaseContainer nanStep = PatchContainer();
    nanStep.SetFloat(PATCH_CORNER_STEP, kNaN);
    BaseContainer nonFiniteRange = PatchContainer();
    nonFiniteRange.SetFloat(PatchRangeStartId(0), kNaN);
    nonFiniteRange.SetFloat(PatchRangeEndId(0), kInf);
    BaseContainer absentRange = PatchContainer();
    absentRange.RemoveData(PatchRangeStartId(0));
    absentRange.RemoveData(PatchRangeEndId(0));
    const BaseContainer plain = PatchContainer();
    // The rows hold references, so the containers above must outlive the table. Each row pairs a
    // bad value with the input it must be equivalent to, and both are built.
    const struct
    {
        const char* name;
        const BaseContainer& bc;
        Hint hint;
        const BaseContainer& sameBc;
        Hint sameAs;
    } cases[] = {
        {"missing step: 0.1", noStep, none, plain, none},
        {"NaN step: 0.1", nanStep, none, plain, none},
        {"non-finite range: absent", nonFiniteRange, none, absentRange, none},
        {"infinite hint start: none", plain, {kInf, -1.0, 0.0}, plain, none},
        {"infinite hint end: none", plain, {0.9, kInf, 1.0}, plain, {0.9, -1.0, 1.0}},
        {"NaN direction: 0", plain, {0.9, -1.0, kNaN}, plain, {0.9, -1.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        const GridResult expected = build(c.sameBc, c.sameAs);
        const GridResult r = build(c.bc, c.hint);
        // Without this, two builds that both failed would agree and the row would pass.
        ASSERT_EQ(expected.written, 6) << c.name;
        EXPECT_EQ(r.written, expected.written) << c.name;
        EXPECT_EQ(r.starts[0], expected.starts[0]) << c.name;
        EXPECT_EQ(r.ends[0], expected.ends[0]) << c.name;
        // Exact equality is intended: an ignored value must lead to the same calculation, not just
        // to a similar grid.
        EXPECT_EQ(r.points, expected.points) << c.name;
    }
}

TEST(BuildQuadGrid, PlacesBorderPointsByTheSpacingCurve)
{
    Borders borders(SquareBorders());
    BaseContainer bc = PatchContainer();
    GeData value = SplineData::MakeData();
    SplineData* curve = value.GetCustomDataType<SplineData>();
    curve->SetRange(0.0, 100.0, 1.0, 0.0, 100.0, 1.0);
    curve->SetKnotInterpolation(curve->InsertKnot(0.0, 0.0), CUSTOMSPLINE_KNOT_INTERPOL_LINEAR);
    curve->InsertKnot(100.0, 100.0);
    bc.SetData(PATCH_SPACING_1, value);
    // With pairing off the curve applies to border 0 alone, and the opposite border keeps its even
    // spacing, as the loop below checks.
    bc.SetBool(PATCH_SPACING_PAIRED, false);

    // Five intervals have six values, both ends included.
    Float values[6];
    BuildSpacing(&bc, PATCH_SPACING_1, 5, values);
    const GridResult r = RunQuad(borders.sides, &bc, 5, 2);
    ASSERT_EQ(r.written, 10);
    for (Int32 i = 1; i < 5; ++i)
    {
        // Makes sure that the curve's values differ from even spacing; otherwise a builder that
        // ignored the curve would pass.
        EXPECT_NE(values[i], i / 5.0);
        ExpectVectorNear(r.points[static_cast<size_t>(i)], {10.0 * values[i], 0, 0}, 1e-9);
        // border 2: even
        ExpectVectorNear(r.points[static_cast<size_t>(12 + i)], {2.0 * i, 10, 0}, 1e-9);
    }
}

TEST(BuildTriangleGrid, ThreeQuadLayoutWithTwoIntervalsIsCornersMiddlesAndCentre)
{
    Borders borders(TriangleBorders({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    const GridResult r = RunTriangle(borders.sides, nullptr, 2, true);
    ASSERT_EQ(r.written, 3);
    ASSERT_EQ(r.points.size(), 7u);
    // Corners 0, 2, 4 (A, B, C); middles of borders 0, 1, 2 at 3, 5, 1; the centre last.
    const Vector expected[] = {{0, 0, 0}, {0, 5, 0}, {10, 0, 0}, {5, 0, 0}, {0, 10, 0}, {5, 5, 0}};
    for (size_t i = 0; i < 6; ++i)
        ExpectVectorNear(r.points[i], expected[i], 1e-9);
    // The centre from corners c_k and middles m_k alone, as the mean of the three seam ends.
    const Vector c[] = {r.points[0], r.points[2], r.points[4]};
    const Vector m[] = {r.points[3], r.points[5], r.points[1]};
    Vector sum;
    // Each pass blends one border's middle, shifted by the mean offset of its neighbours' middles
    // from the corners, half and half with the mean of those two middles. Here the passes give
    // (2.5, 5), (2.5, 2.5) and (5, 2.5), which sum to (10, 10), and a third of that is the centre.
    for (Int32 k = 0; k < 3; ++k)
    {
        const Vector& before = m[(k + 2) % 3];
        const Vector& after = m[(k + 1) % 3];
        sum += (m[k] + ((before - c[k]) + (after - c[(k + 1) % 3])) * 0.5) * 0.5 +
               (before + after) * 0.5 * 0.5;
    }
    // This comparison is exact, so the order of the operations above and the digits of the factor
    // must match the builder's; rearranging either can change the last bit.
    EXPECT_EQ(r.points[6], sum * 0.3333333333333333);
    ExpectVectorNear(r.points[6], {10.0 / 3.0, 10.0 / 3.0, 0}, 1e-9);
    // Each quad goes from its corner to the middle of the next border, the centre and the middle
    // of the previous border.
    EXPECT_EQ(r.polygons[0], CPolygon(0, 3, 6, 1));
    EXPECT_EQ(r.polygons[1], CPolygon(2, 5, 6, 3));
    EXPECT_EQ(r.polygons[2], CPolygon(4, 1, 6, 5));
}

TEST(BuildTriangleGrid, ThreeQuadLayoutWithEightIntervalsMeetsAtTheCentrePoint)
{
    Borders borders(TriangleBorders({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    const GridResult r = RunTriangle(borders.sides, nullptr, 8, true);
    ASSERT_EQ(r.written, 48);
    ASSERT_EQ(r.points.size(), 61u);
    // Each of the three regions has 4 * 4 quads, and the shared centre is the last point, 60.
    ExpectVectorNear(r.points[60], {10.0 / 3.0, 10.0 / 3.0, 0}, 1e-9);
    std::set<Int32> used;
    Int32 atCentre = 0;
    for (const CPolygon& p : r.polygons)
    {
        for (Int32 index : {p.a, p.b, p.c, p.d})
        {
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 61);
            used.insert(index);
        }
        atCentre += p.c == 60;
    }
    // All 61 indices occur, so no point is left without a polygon.
    EXPECT_EQ(used.size(), 61u);
    EXPECT_EQ(atCentre, 3); // each region's last quad
    // Every point must stay in the plane and inside the triangle x >= 0, y >= 0, x + y <= 10, give
    // or take rounding.
    for (const Vector& p : r.points)
    {
        EXPECT_EQ(p.z, 0.0);
        EXPECT_GE(p.x, -1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.x + p.y, 10.0 + 1e-9);
    }
}

TEST(BuildTriangleGrid, TriangleLayoutBlendsSixTermsWithTheFactor0_3333333)
{
    // For straight borders the six terms sum to three times the linear interpolation, so the
    // interior lies at 0.9999999 of it; far from the origin that is visible.
    const Vector a(1000, 0, 0), b(1010, 0, 0), c(1000, 10, 0);
    Borders borders(TriangleBorders(a, b, c));
    const GridResult r = RunTriangle(borders.sides, nullptr, 7, false);
    ASSERT_EQ(r.written, 49);
    ASSERT_EQ(r.points.size(), 36u);
    for (const CPolygon& p : r.polygons)
        EXPECT_TRUE(p.IsTriangle());
    // Row 0 holds points 0 to 7, so 8 starts row 1. The first triangle has its base on row 0; the
    // second fills the gap beside it with its base on row 1.
    EXPECT_EQ(r.polygons[0], CPolygon(0, 1, 8));
    EXPECT_EQ(r.polygons[1], CPolygon(1, 9, 8));
    const Int32 n = 7;
    for (Int32 row = 0; row <= n; ++row)
    {
        for (Int32 col = 0; col <= n - row; ++col)
        {
            const Vector linear = a + (b - a) * (static_cast<Float>(col) / n) +
                                  (c - a) * (static_cast<Float>(row) / n);
            const Bool border = row == 0 || col == 0 || row + col == n;
            // Each row is one point shorter than the last, which the subtracted term accounts for:
            // row 2 starts at 2 * 8 - 1 = 15, after rows of 8 and 7.
            const Vector& p =
                r.points[static_cast<size_t>(row * (n + 1) - row * (row - 1) / 2 + col)];
            // Border points come from the splines and carry no factor. At x = 1000 the factor
            // moves an interior point by about 0.0001, far more than the tolerance of 1e-8.
            ExpectVectorNear(p, border ? linear : linear * 0.9999999, 1e-8);
        }
    }
}

TEST(PatchGrids, DegenerateBordersFailOrGiveFinitePoints)
{
    const Vector nanPoint(kNaN, 0, 0);
    const Vector infPoint(kInf, 0, 0);
    const struct
    {
        const char* name;
        std::vector<Vector> border0;
        // False does not demand success: those rows may give 0 polygons, but any grid they do give
        // must be complete and finite.
        Bool mustFail;
    } cases[] = {
        {"zero-length border", {{0, 0, 0}, {0, 0, 0}}, true},
        {"NaN coordinate", {{0, 0, 0}, nanPoint, {10, 0, 0}}, true},
        {"infinite coordinate", {{0, 0, 0}, infPoint}, true},
        {"border far beyond the search limit", {{0, 1e6, 0}, {10, 1e6, 0}}, true},
        {"border on top of another", {{10, 0, 0}, {10, 10, 0}}, false},
        {"corners all in one point", {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}}, false},
    };
    for (const auto& c : cases)
    {
        Borders quad({MakeLine(c.border0), MakeLine({{10, 0, 0}, {10, 10, 0}}),
                      MakeLine({{10, 10, 0}, {0, 10, 0}}), MakeLine({{0, 10, 0}, {0, 0, 0}})});
        Borders triangle({MakeLine(c.border0), MakeLine({{10, 0, 0}, {0, 10, 0}}),
                          MakeLine({{0, 10, 0}, {0, 0, 0}})});
        const GridResult results[] = {RunQuad(quad.sides, nullptr, 3, 2),
                                      RunTriangle(triangle.sides, nullptr, 4, false),
                                      RunTriangle(triangle.sides, nullptr, 4, true)};
        for (const GridResult& r : results)
        {
            if (c.mustFail)
            {
                EXPECT_EQ(r.written, 0) << c.name;
            }
            if (r.written == 0)
                continue;
            // A build is all or nothing, so a count between 0 and the full layout would be an
            // error.
            EXPECT_EQ(static_cast<size_t>(r.written), r.polygons.size()) << c.name;
            for (const Vector& p : r.points)
                EXPECT_TRUE(IsFinite(p)) << c.name;
        }
    }
    Borders missing(SquareBorders());
    // A side without a spline must make the whole build give 0.
    missing.sides[2].spline = nullptr;
    EXPECT_EQ(RunQuad(missing.sides, nullptr, 2, 2).written, 0);
}

TEST(PatchGrids, EveryFailedAllocationGivesZeroAndLeaksNothing)
{
    Borders quad(SquareBorders());
    Borders triangle(TriangleBorders({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    const BaseContainer bc = PatchContainer();
    const struct
    {
        const char* name;
        std::function<Int32()> build;
    } cases[] = {
        {"quad", [&] { return RunQuad(quad.sides, &bc, 3, 2).written; }},
        {"triangle", [&] { return RunTriangle(triangle.sides, &bc, 5, false).written; }},
        {"three quads", [&] { return RunTriangle(triangle.sides, nullptr, 6, true).written; }},
    };
    for (const auto& c : cases)
    {
        // Taken after the borders are built and once per builder, so each failed attempt as well
        // as the final success must return to the same number of live blocks.
        const Int64 live = HostLiveBlocks();
        Int64 failAt = 1;
        // The failure moves one allocation further each time until a build gets past it. A
        // non-zero count ends the loop, so every earlier attempt returned 0.
        for (;; ++failAt)
        {
            HostFailAllocationAt(failAt);
            const Int32 written = c.build();
            // Disarmed before the checks, so that a failure still pending cannot hit an allocation
            // outside the build.
            HostFailAllocationAt(0);
            EXPECT_EQ(HostLiveBlocks(), live) << c.name << ", allocation " << failAt;
            if (written != 0)
                break;
        }
        // failAt stops one above the number of failed builds, so this asks for at least eight of
        // them.
        EXPECT_GT(failAt, 8) << c.name; // length data, buffers and maps were all reached
    }
}
