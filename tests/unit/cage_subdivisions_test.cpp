// The subdivisions of a cage cell from the settings or from its side lengths.
#include "cage/cage_subdivisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// 7 and 9 are chosen so that a result from the settings is easy to tell from one computed from the
// lengths in the table.
CageSettings Settings(Bool autoSubdiv, Float segmentLength)
{
    CageSettings settings = {};
    settings.subdivU = 7;
    settings.subdivV = 9;
    settings.autoSubdiv = autoSubdiv;
    settings.segmentLength = segmentLength;
    return settings;
}

// The lengths go in order round the cell, so a and c are opposite sides, as are b and d. A
// triangle leaves d at 0.
CagePatch Patch(Int32 sides, Float a, Float b, Float c, Float d)
{
    CagePatch patch = {};
    patch.sides = sides;
    patch.sideLength[0] = a;
    patch.sideLength[1] = b;
    patch.sideLength[2] = c;
    patch.sideLength[3] = d;
    return patch;
}

struct Case
{
    const char* what;
    CagePatch patch;
    CageSettings settings;
    CageSubdivisions expected;
};

} // namespace

TEST(CageSubdivisionsTest, FromSettingsOrSideLengths)
{
    // The upper limit of the clamp: 1e300 / 1e-300 overflows even a Float, so the quotient has to
    // be limited before it becomes an Int32.
    constexpr Int32 kMax = std::numeric_limits<Int32>::max();
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const Float inf = std::numeric_limits<Float>::infinity();
    // In a quad, U comes from a and c and V from b and d: (40 + 60) / 2 / 10 = 5, and (20 + 30) /
    // 2 / 10 = 2.5, which rounds to 3. A triangle computes U alone, (30 + 30 + 30) / 3 / 5 = 6,
    // and takes V from the settings. Computed counts do not go below 2, which is also where a NaN
    // side ends up.
    const Case cases[] = {
        {"off", Patch(4, 100, 100, 100, 100), Settings(false, 10.0), {7, 9}},
        {"quad mean of opposite sides", Patch(4, 40, 20, 60, 30), Settings(true, 10.0), {5, 3}},
        {"half rounds up", Patch(4, 25, 35, 0, 0), Settings(true, 10.0), {2, 2}},
        {"short sides still 2", Patch(4, 1, 1, 1, 1), Settings(true, 10.0), {2, 2}},
        {"triangle third of the sum, V kept", Patch(3, 30, 30, 30, 0), Settings(true, 5.0), {6, 9}},
        {"zero length: settings", Patch(4, 40, 40, 40, 40), Settings(true, 0.0), {7, 9}},
        {"negative length: settings", Patch(4, 40, 40, 40, 40), Settings(true, -1.0), {7, 9}},
        {"NaN length: settings", Patch(4, 40, 40, 40, 40), Settings(true, nan), {7, 9}},
        {"infinite length: settings", Patch(3, 40, 40, 40, 0), Settings(true, inf), {7, 9}},
        {"huge quotient clamped",
         Patch(4, 1e300, 1e300, 1e300, 1e300),
         Settings(true, 1e-300),
         {kMax, kMax}},
        {"NaN side counts as 2", Patch(4, nan, 10, nan, 10), Settings(true, 1.0), {2, 10}},
    };
    for (const Case& c : cases)
    {
        // One call gives both counts; they are compared one by one so a failure names the
        // direction as well as the case.
        const CageSubdivisions sub = PatchSubdivisions(c.patch, c.settings);
        EXPECT_EQ(sub.u, c.expected.u) << c.what;
        EXPECT_EQ(sub.v, c.expected.v) << c.what;
    }
}
