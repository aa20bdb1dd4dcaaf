/*
 * Checks that ClosestSplineParam walks from a start parameter along a spline to the parameter
 * nearest a global point, using Measured to give each test a fresh network, one spline and its
 * length data.
 */
#include "cage_network.h"

#include "cage/closest_spline_param.h"

#include "corvella/host_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct Measured
{
    CageNetwork net;
    SplineObject* spline = nullptr;
    LengthDataPtr length{SplineLengthData::Alloc()};

    explicit Measured(const std::vector<Vector>& points)
    {
        spline = net.Add(points);
        // EXPECT, because gtest's fatal ASSERT macros return and so cannot stand in a constructor.
        EXPECT_TRUE(length->Init(spline, 0));
    }
};

} // namespace

TEST(ClosestSplineParam, WalksForwardOrBackwardToTheNearestPoint)
{
    Measured m({{0, 0, 0}, {10, 0, 0}});
    m.net.cage->SetRelPos(Vector(0, 5, 0)); // the target is global
    struct Case
    {
        Float t0;
        Float expected;
    };
    for (const Case& c : {Case{0.1, 0.3}, Case{0.9, 0.3}, Case{0.3, 0.3}, Case{0.0, 0.3}})
        EXPECT_NEAR(ClosestSplineParam(m.spline, m.length.get(), Vector(3, 6, 0), c.t0), c.expected,
                    1e-9)
            << "t0 = " << c.t0;
}

TEST(ClosestSplineParam, StaysInsideTheUnitRange)
{
    Measured m({{0, 0, 0}, {10, 0, 0}});
    // The walk takes whole steps from the start and never a parameter below 0.
    const Float start = ClosestSplineParam(m.spline, m.length.get(), Vector(-4, 0, 0), 0.2);
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 0.001 + 1e-9);
    const Float end = ClosestSplineParam(m.spline, m.length.get(), Vector(14, 0, 0), 0.8);
    EXPECT_LE(end, 1.0);
    EXPECT_GT(end, 0.998);
}

TEST(ClosestSplineParam, StopsAtTheFirstLocalMinimum)
{
    // A zigzag: from t0 on the first leg the walk reaches the first leg's nearest point, not
    // the nearer third leg.
    Measured m({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Each leg is 10 long, so x = 5 on the first is 5 / 30, at distance 9; the third leg passes at
    // distance 1.
    const Float t = ClosestSplineParam(m.spline, m.length.get(), Vector(5, 9, 0), 0.1);
    EXPECT_NEAR(t, 5.0 / 30.0, 1e-3);
}

TEST(ClosestSplineParam, FarOrNonFiniteStartGivesTheStart)
{
    Measured m({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(ClosestSplineParam(m.spline, m.length.get(), Vector(0, 2e5, 0), 0.4), 0.4);
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    // NaN differs even from itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(ClosestSplineParam(m.spline, m.length.get(), Vector(1, 0, 0), nan)));
    EXPECT_EQ(ClosestSplineParam(m.spline, m.length.get(), Vector(1, 0, 0), 1e300), 1e300)
        << "a step too small to move the parameter ends the walk";
}
