// The cap parameters as the hole fill reads them, and the profiles of the cap modes.
#include "multipatch/cap_profile.h"

#include "host_ptrs.h"
#include "spline_through.h"

#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Copies the points out, so the result outlives the profile. An empty profile, null with a count
// of 0, gives an empty vector.
std::vector<Vector> Points(const CapProfile& profile)
{
    return std::vector<Vector>(profile.points, profile.points + profile.count);
}

// The -1 values are ones no test expects, so an output that was never written shows up as a
// failure.
struct Built
{
    Int32 mode = -1;
    std::vector<Vector> points;
    Float chamfer = -1.0;
};

// Expects success even where no profile results: that is a valid answer, told by mode 0 and no
// points. The points are copied before the profile is freed.
Built Build(const CapParameters& cap, const BaseObject* spline = nullptr)
{
    Built built;
    CapProfile profile;
    EXPECT_TRUE(BuildCapProfile(built.mode, profile, built.chamfer, cap, spline));
    built.points = Points(profile);
    FreeCapProfile(profile);
    return built;
}

CapParameters Cap(Int32 mode, Float s, Float c, Float d, Float r, Bool flat = false)
{
    CapParameters cap;
    cap.mode = mode;
    cap.size = s;
    cap.chamfer = c;
    cap.depth = d;
    cap.rim = r;
    cap.flat = flat;
    return cap;
}

void ExpectPoints(const std::vector<Vector>& actual, const std::vector<Vector>& expected)
{
    // The loop indexes both vectors by the expected size. A fatal failure here leaves this helper,
    // while the calling test goes on to its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-12) << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-12) << k;
        EXPECT_EQ(actual[k].z, 0.0) << k;
    }
}

TEST(CapParametersTest, AbsentValuesReadZeroAndNonFiniteLengthsReadAsAbsent)
{
    BaseContainer bc;
    // An empty container must read as a cap that does nothing.
    const CapParameters absent = ReadCapParameters(bc);
    EXPECT_EQ(absent.mode, 0);
    EXPECT_EQ(absent.size, 0.0);
    EXPECT_FALSE(absent.flat);
    EXPECT_FALSE(absent.angleLimit);

    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const Float inf = std::numeric_limits<Float>::infinity();
    // Each length is given a value that is not finite, with both signs of infinity among them; all
    // but the pre-fill must come back as 0.
    bc.SetFloat(MULTIPATCH_CAP_SIZE, nan);
    bc.SetFloat(MULTIPATCH_CAP_OFFSET, inf);
    bc.SetFloat(MULTIPATCH_CAP_DEPTH, -inf);
    bc.SetFloat(MULTIPATCH_CAP_CHAMFER, nan);
    bc.SetFloat(MULTIPATCH_CAP_RIM, nan);
    bc.SetFloat(MULTIPATCH_CAP_PREFILL, nan);
    const CapParameters cap = ReadCapParameters(bc);
    EXPECT_EQ(cap.size, 0.0);
    EXPECT_EQ(cap.offset, 0.0);
    EXPECT_EQ(cap.depth, 0.0);
    EXPECT_EQ(cap.chamfer, 0.0);
    EXPECT_EQ(cap.rim, 0.0);
    EXPECT_TRUE(std::isnan(cap.prefill)); // a NaN pre-fill still sends the command
}

TEST(CapProfileTest, BuiltInModes)
{
    struct Case
    {
        const char* name;
        CapParameters cap;
        std::vector<Vector> points;
        Float chamfer;
    };
    // With size 1, chamfer 0.2 and depth 0.5, the wall starts at x = 1 - 0.2 = 0.8, is full width
    // at y = -0.2 and ends at -1 - 0.5 = -1.5. The lip goes one more size down to -2.5, turns in
    // through a second chamfer from y = -2.3, and passes x = 0 to end at minus the rim, -0.3. A
    // zero chamfer or depth leaves its points out, so no point is doubled. Flat caps keep one
    // point at the size.
    const std::vector<Case> cases = {
        {"wall with chamfer and depth",
         Cap(1, 1.0, 0.2, 0.5, 0.3),
         {{0.8, 0, 0}, {1, -0.2, 0}, {1, -1, 0}, {1, -1.5, 0}},
         0.2},
        {"plain wall", Cap(1, 2.0, 0.0, 0.0, 0.0), {{2, 0, 0}, {2, -2, 0}}, 0.0},
        {"wall and lip with chamfer, depth and rim",
         Cap(2, 1.0, 0.2, 0.5, 0.3),
         {{0.8, 0, 0},
          {1, -0.2, 0},
          {1, -1, 0},
          {1, -1.5, 0},
          {1, -2.3, 0},
          {0.8, -2.5, 0},
          {0, -2.5, 0},
          {-0.3, -2.5, 0}},
         0.2},
        {"plain wall and lip",
         Cap(2, 1.0, 0.0, 0.0, 0.0),
         {{1, 0, 0}, {1, -1, 0}, {1, -2, 0}, {0, -2, 0}},
         0.0},
        {"flat wall", Cap(1, 1.5, 0.2, 0.5, 0.3, true), {{1.5, 0, 0}}, 0.0},
        {"flat lip", Cap(2, 1.5, 0.2, 0.5, 0.3, true), {{1.5, 0, 0}}, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Built built = Build(c.cap);
        EXPECT_EQ(built.mode, c.cap.mode);
        // The chamfer comes back as used, not as asked for: the flat cases pass 0.2 and must get
        // 0.
        EXPECT_EQ(built.chamfer, c.chamfer);
        ExpectPoints(built.points, c.points);
    }
}

TEST(CapProfileTest, ModesWithoutProfileOnlyMoveTheBorder)
{
    // An unknown mode is turned into 0, so code after this has no other values to deal with.
    for (const Int32 mode : {0, 4, -1})
    {
        const Built built = Build(Cap(mode, 1.0, 0.2, 0.5, 0.3));
        EXPECT_EQ(built.mode, 0) << mode;
        EXPECT_TRUE(built.points.empty()) << mode;
        EXPECT_EQ(built.chamfer, 0.0) << mode;
    }
}

TEST(CapProfileTest, ProfileSpline)
{
    struct Case
    {
        const char* name;
        std::vector<Vector> spline;
        std::vector<Vector> points;
    };
    // Points are taken relative to the first, which is then dropped. In the first case the rest
    // become (4, 0), (4, -4) and (2, -8); the widest x, 4, must become the size 2, so all are
    // scaled by 0.5 to (2, 0), (2, -2) and (1, -4). Y is scaled along with x. In the last case x =
    // -2 is held at 0 while its y still becomes -2.
    const std::vector<Case> cases = {
        {"scaled so the widest x is s",
         {{10, 10, 5}, {14, 10, 5}, {14, 6, 5}, {12, 2, 5}},
         {{2, 0, 0}, {2, -2, 0}, {1, -4, 0}}},
        {"drawn in YZ: z serves as x", {{3, 0, 0}, {3, 0, 4}, {3, -4, 2}}, {{2, 0, 0}, {1, -2, 0}}},
        {"second point left of the first: mirrored",
         {{0, 0, 0}, {-4, 0, 0}, {-4, -4, 0}},
         {{2, 0, 0}, {2, -2, 0}}},
        {"points on the other side: x 0",
         {{0, 0, 0}, {4, 0, 0}, {-2, -4, 0}},
         {{2, 0, 0}, {0, -2, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SplinePtr spline(AllocSplineThrough(c.spline));
        ASSERT_TRUE(spline);
        // Flat and a chamfer of 0.5 are passed on purpose: neither may affect a profile taken from
        // a spline.
        const Built built = Build(Cap(3, 2.0, 0.5, 0.0, 0.0, true), spline.get());
        EXPECT_EQ(built.mode, 3);
        EXPECT_EQ(built.chamfer, 0.0); // no chamfer in mode 3
        ExpectPoints(built.points, c.points);
    }
}

TEST(CapProfileTest, ProfileSplinesThatGiveNoProfileMakeMode0)
{
    SplinePtr one(AllocSplineThrough({{0, 0, 0}}));
    // Its x and z both stay within 0.00005 of the first point, too narrow to be scaled up to the
    // size, however tall it is.
    SplinePtr flat(AllocSplineThrough({{0, 0, 0}, {0.00005, 3, 0.00005}, {0, -2, 0}}));
    MeshPtr mesh(PolygonObject::Alloc(3, 0));
    ASSERT_TRUE(one && flat && mesh);
    // No object, a spline with a single point, one without width, and an object that is not a
    // spline: each must fall back to mode 0 and not fail.
    const BaseObject* splines[] = {nullptr, one.get(), flat.get(), mesh.get()};
    for (const BaseObject* spline : splines)
    {
        const Built built = Build(Cap(3, 1.0, 0.0, 0.0, 0.0), spline);
        EXPECT_EQ(built.mode, 0);
        EXPECT_TRUE(built.points.empty());
    }
}

TEST(CapProfileTest, ShortMemoryAnswersFalseWithNoProfile)
{
    // A usable profile, so that mode 3 gets as far as its allocation and is not turned into mode 0
    // before it.
    SplinePtr spline(AllocSplineThrough({{0, 0, 0}, {1, 0, 0}, {1, -1, 0}}));
    ASSERT_TRUE(spline);
    // One built-in mode and the spline mode, since both need memory for their points.
    for (const CapParameters& cap : {Cap(1, 1.0, 0.0, 0.0, 0.0), Cap(3, 1.0, 0.0, 0.0, 0.0)})
    {
        const Int64 live = HostLiveBlocks();
        // Fails the very next allocation, so nothing may be allocated between this line and the
        // call.
        HostFailAllocationAt(1);
        Int32 mode = -1;
        Float chamfer = -1.0;
        CapProfile profile;
        EXPECT_FALSE(BuildCapProfile(mode, profile, chamfer, cap, spline.get()));
        HostFailAllocationAt(0);
        // The output must be left empty and not half filled, as the test does not free it after a
        // failure.
        EXPECT_EQ(profile.points, nullptr);
        EXPECT_EQ(profile.count, 0);
        EXPECT_EQ(HostLiveBlocks(), live);
    }
}

} // namespace
