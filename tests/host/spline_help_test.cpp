// The spline helper: arc-length positions, global space and the outward side normal.
#include "host_ptrs.h"
#include "spline_through.h"
#include "vector_near.h"

#include "host/memory/memory.h"
#include "host/splines/spline_help.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// A test that stops at a failing ASSERT leaves its function early; the deleter still hands the
// helper back to SplineHelp::Free.
struct HelpDeleter
{
    void operator()(SplineHelp* help) const { SplineHelp::Free(help); }
};
using HelpPtr = std::unique_ptr<SplineHelp, HelpDeleter>;

// Positions and normals come back in global space unless a test drops the first flag, as the
// matrix test does for comparison.
constexpr Int32 kFlags = SPLINEHELPFLAGS_GLOBALSPACE | SPLINEHELPFLAGS_CONTINUECURVE;

// MSG_UPDATE follows the closing, so the first evaluation already sees a closed outline.
SplinePtr ClosedSpline(const std::vector<Vector>& points, SPLINETYPE type = SPLINETYPE::LINEAR)
{
    SplinePtr spline(AllocSplineThrough(points, type));
    spline->SetClosed(true);
    spline->Message(MSG_UPDATE);
    return spline;
}

// Takes its points by value and builds the result from the reverse iterators: the same outline,
// wound the other way and starting at the former last point.
std::vector<Vector> Reversed(std::vector<Vector> points)
{
    return std::vector<Vector>(points.rbegin(), points.rend());
}

// Evaluates segment 0, the one segment these outlines have.
Vector Position(const SplineHelp& help, Float t)
{
    return help.GetPosition(t, 0, false, false);
}

Vector Side(const SplineHelp& help, Float t)
{
    return help.GetSideNormal(t, 0, false, false);
}

// Counter-clockwise seen from +z, with sides of 2 and a perimeter of 8, so each side takes a
// quarter of t. The centre is (1, 1, 0).
const std::vector<Vector> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

} // namespace

TEST(SplineHelpTest, PositionsRunOnceAlongTheOutlineByLength)
{
    SplinePtr square = ClosedSpline(kSquare);
    HelpPtr help(SplineHelp::Alloc());
    ASSERT_TRUE(help->InitSplineWith(square.get(), kFlags));
    // Worked by length: t 0.125 is 1 of 8 units, half way along the bottom; 0.625 is 5 units, two
    // sides and half the top. The end of a closed outline is its start, and parameters out of
    // range or NaN land there too.
    const struct
    {
        Float t;
        Vector p;
    } cases[] = {{0.0, {0, 0, 0}},   {0.125, {1, 0, 0}},       {0.25, {2, 0, 0}},
                 {0.625, {1, 2, 0}}, {1.0, {0, 0, 0}},         {-1.0, {0, 0, 0}},
                 {2.0, {0, 0, 0}},   {std::nan(""), {0, 0, 0}}};
    for (const auto& c : cases)
        ExpectVectorNear(Position(*help, c.t), c.p, 1e-9, "t " + std::to_string(c.t));
    EXPECT_EQ(help->GetPosition(0.5, 1, false, false), Vector()) << "no segment 1";
}

TEST(SplineHelpTest, SideNormalsPointOutOfTheRegionWhicheverWayTheOutlineRuns)
{
    // Along the square's bottom side, whichever way round: outward is -y; on the right side +x.
    for (const Bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        SplinePtr square = ClosedSpline(reversed ? Reversed(kSquare) : kSquare);
        HelpPtr help(SplineHelp::Alloc());
        ASSERT_TRUE(help->InitSplineWith(square.get(), kFlags));
        // Starting at 0.01 with steps of 1/16 keeps the samples off the corners at multiples of
        // 0.25, where two sides would compete for the normal.
        for (Float t = 0.01; t < 1.0; t += 0.0625)
        {
            const Vector p = Position(*help, t);
            const Vector side = Side(*help, t);
            EXPECT_NEAR(side.GetLength(), 1.0, 1e-12);
            // The vector from the centre to the position points outward on any side, so a positive
            // dot product proves the direction without naming the side.
            EXPECT_GT(Dot(side, p - Vector(1, 1, 0)), 0.0) << "t " << t;
            EXPECT_EQ(side.z, 0.0);
        }
    }

    // A smooth circle: the normal is the radius, on either winding.
    std::vector<Vector> circle;
    // Twelve points, 30 degrees apart, on the unit circle about the origin.
    for (Int32 i = 0; i < 12; ++i)
        circle.emplace_back(std::cos(i * std::numbers::pi / 6), std::sin(i * std::numbers::pi / 6),
                            0);
    for (const Bool reversed : {false, true})
    {
        SplinePtr spline = ClosedSpline(reversed ? Reversed(circle) : circle, SPLINETYPE::CUBIC);
        HelpPtr help(SplineHelp::Alloc());
        ASSERT_TRUE(help->InitSplineWith(spline.get(), kFlags));
        // The circle is centred on the origin, so a normalized position is the outward radius. The
        // tolerance covers the cubic's deviation from a true circle.
        for (Float t = 0.0; t <= 1.0; t += 0.1)
            ExpectVectorNear(Side(*help, t), Position(*help, t).GetNormalized(), 0.03);
    }
}

TEST(SplineHelpTest, GlobalSpaceAppliesTheSplinesGlobalMatrix)
{
    ObjectPtr parent(BaseObject::Alloc(Onull));
    // Turned a quarter about x and moved: the square stands in the xz plane at y = 0.
    parent->SetMl(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0)));
    // The smart pointer gives the square up here, because it is about to hang under the parent and
    // must not be freed separately.
    SplineObject* square = ClosedSpline(kSquare).release();
    square->InsertUnder(parent.get());

    HelpPtr local(SplineHelp::Alloc());
    ASSERT_TRUE(local->InitSplineWith(square, SPLINEHELPFLAGS_CONTINUECURVE));
    ExpectVectorNear(Position(*local, 0.125), Vector(1, 0, 0));
    ExpectVectorNear(Side(*local, 0.125), Vector(0, -1, 0));

    HelpPtr global(SplineHelp::Alloc());
    ASSERT_TRUE(global->InitSplineWith(square, kFlags));
    // Local (1, 0, 0) keeps its x and gains the offset of 10. At 0.375 the local point (2, 1, 0)
    // becomes (12, 0, 1), since local y runs along global z; the normals turn likewise but take no
    // offset.
    ExpectVectorNear(Position(*global, 0.125), Vector(11, 0, 0));
    ExpectVectorNear(Position(*global, 0.375), Vector(12, 0, 1));
    ExpectVectorNear(Side(*global, 0.125), Vector(0, 0, -1));
    ExpectVectorNear(Side(*global, 0.375), Vector(1, 0, 0));
}

TEST(SplineHelpTest, CornersWithoutDirectionAndFlatOutlines)
{
    // Bezier spans without handles stand still at their points: the chord gives the direction.
    SplinePtr bezier = ClosedSpline(kSquare, SPLINETYPE::BEZIER);
    HelpPtr help(SplineHelp::Alloc());
    ASSERT_TRUE(help->InitSplineWith(bezier.get(), kFlags));
    // Either adjoining side's normal, -x or -y, or a blend of them has a positive dot product with
    // the diagonal, so the test does not fix which one is chosen.
    const Vector corner = Side(*help, 0.0);
    EXPECT_NEAR(corner.GetLength(), 1.0, 1e-9);
    EXPECT_GT(Dot(corner, Vector(-1, -1, 0)), 0.0) << "out of the corner";

    // A closed line back and forth encloses nothing: positions, but no side.
    SplinePtr flat = ClosedSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // The same helper is initialised again and must now answer for the new spline. Out and back is
    // 4 units, so 0.25 is 1 unit along.
    ASSERT_TRUE(help->InitSplineWith(flat.get(), kFlags));
    ExpectVectorNear(Position(*help, 0.25), Vector(1, 0, 0), 0.01);
    EXPECT_EQ(Side(*help, 0.25), Vector());
}

TEST(SplineHelpTest, RefusesWhatItCannotMeasureAndFailsCleanly)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    HelpPtr help(SplineHelp::Alloc());
    EXPECT_FALSE(help->InitSplineWith(nullptr, kFlags));
    SplinePtr empty(SplineObject::Alloc(0, SPLINETYPE::LINEAR));
    EXPECT_FALSE(help->InitSplineWith(empty.get(), kFlags));
    // One point has no length, even when closed.
    SplinePtr one = ClosedSpline({{1, 1, 1}});
    EXPECT_FALSE(help->InitSplineWith(one.get(), kFlags));
    SplinePtr notFinite = ClosedSpline({{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(help->InitSplineWith(notFinite.get(), kFlags));
    // The helper stays usable after a refusal: it answers with zero vectors.
    EXPECT_EQ(Position(*help, 0.5), Vector()) << "no spline after a failure";
    EXPECT_EQ(Side(*help, 0.5), Vector());

    SplinePtr square = ClosedSpline(kSquare);
    // Blocks the spline keeps for itself must exist before the count below, or they would look
    // like leaks.
    ASSERT_TRUE(help->InitSplineWith(square.get(), kFlags)); // the spline's own tables built
    help.reset();
    const Int64 live = HostLiveBlocks();
    // Fails the first allocation, then the second, and so on, until an attempt needs fewer than n
    // and succeeds. Each round must return to the same block count.
    for (Int64 n = 1;; ++n)
    {
        HostFailAllocationAt(n);
        SplineHelp* attempt = SplineHelp::Alloc();
        // The short circuit keeps a failed Alloc from being initialised.
        const Bool ok = attempt && attempt->InitSplineWith(square.get(), kFlags);
        HostFailAllocationAt(0);
        SplineHelp::Free(attempt);
        EXPECT_EQ(HostLiveBlocks(), live) << "allocation " << n;
        if (ok)
            break;
    }
}
