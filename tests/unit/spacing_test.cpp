/*
 * Checks how BuildSpacing fills n + 1 values rising from 0 to 1, evenly or shaped by a curve
 * stored in a container. MakeCurve builds the curves, Spacing runs the function into a fresh
 * vector, and EvenSpacing computes the even result that unusable input must match bit for bit. The
 * last test covers the paired mode, in which the curves of borders 0 and 1 also serve borders 2
 * and 3, read from the other end.
 */
#include "corvella/corvella_ids.h"
#include "corvella/spacing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// A 0..100 curve through the knots, straight between them.
GeData MakeCurve(const std::vector<std::pair<Float, Float>>& knots)
{
    GeData value = SplineData::MakeData();
    // The pointer refers to data held by value, so the range and knots set through it travel with
    // the returned GeData.
    SplineData* curve = value.GetCustomDataType<SplineData>();
    curve->SetRange(0.0, 100.0, 1.0, 0.0, 100.0, 1.0);
    for (const auto& [x, y] : knots)
        curve->SetKnotInterpolation(curve->InsertKnot(x, y), CUSTOMSPLINE_KNOT_INTERPOL_LINEAR);
    return value;
}

std::vector<Float> Spacing(const BaseContainer* bc, Int32 curveId, Int32 n)
{
    // Results lie in 0 to 1, so an entry that BuildSpacing leaves unwritten shows up as -1.
    std::vector<Float> values(static_cast<size_t>(n) + 1, -1.0);
    BuildSpacing(bc, curveId, n, values.data());
    return values;
}

std::vector<Float> EvenSpacing(Int32 n)
{
    std::vector<Float> values(static_cast<size_t>(n) + 1);
    // Adds 1 / n step by step instead of computing i / n, because the two round differently and
    // the tests compare exactly. The end is set to 1.0 afterwards, so it carries no rounding
    // error.
    for (Int32 i = 1; i < n; ++i)
        values[i] = values[i - 1] + 1.0 / n;
    values[n] = 1.0;
    return values;
}

// 100 at x = 25 and x = 50, falling to 0 at both ends: for n = 4 the interval between the
// samples 1 and 2 has no length.
const std::vector<std::pair<Float, Float>> kPeak = {{0, 0}, {25, 100}, {50, 100}, {100, 0}};
const std::vector<std::pair<Float, Float>> kRamp = {{0, 10}, {100, 90}};

} // namespace

TEST(BuildSpacing, IsEvenWithAccumulatedSumsAndAnExactEnd)
{
    const std::vector<Float> values = Spacing(nullptr, PATCH_SPACING_1, 10);
    EXPECT_EQ(values, EvenSpacing(10));
    EXPECT_EQ(values[9], 0.8999999999999999); // nine sums of 0.1, not 0.9
    EXPECT_EQ(values[10], 1.0);
}

TEST(BuildSpacing, StaysEvenWithoutAUsableCurve)
{
    // A flat curve shortens every interval by the same amount, so scaling to full length makes the
    // spacing even again.
    BaseContainer flat50, flat80, notACurve, withCurve;
    flat50.SetData(PATCH_SPACING_1, MakeCurve({{0, 50}, {100, 50}}));
    flat80.SetData(PATCH_SPACING_1, MakeCurve({{0, 80}, {100, 80}}));
    notACurve.SetFloat(PATCH_SPACING_1, 3.0);
    withCurve.SetData(PATCH_SPACING_1, MakeCurve(kPeak));
    const struct
    {
        const char* name;
        const BaseContainer* bc;
        Int32 curveId;
        Int32 n;
    } cases[] = {
        {"no container", nullptr, PATCH_SPACING_1, 7},
        {"flat at 50", &flat50, PATCH_SPACING_1, 7},
        {"flat at 80", &flat80, PATCH_SPACING_1, 7},
        {"no curve under the id", &withCurve, PATCH_SPACING_1 + 1, 7},
        {"not a curve", &notACurve, PATCH_SPACING_1, 7},
        {"one interval", &withCurve, PATCH_SPACING_1, 1},
        {"more than 500 intervals", &withCurve, PATCH_SPACING_1, 501},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spacing(c.bc, c.curveId, c.n), EvenSpacing(c.n)) << c.name;
    // The same container does shape 500 intervals, so the even results for 501 intervals, one
    // interval and the wrong id are not due to a bad curve.
    EXPECT_NE(Spacing(&withCurve, PATCH_SPACING_1, 500), EvenSpacing(500));
}

TEST(BuildSpacing, HighCurveValuesShortenTheIntervalsAroundThem)
{
    BaseContainer bc;
    bc.SetData(PATCH_SPACING_1, MakeCurve(kPeak));
    // Interval k has the length (1 - g_k - g_k+1) / 4 with g = 0, 0.5, 0.5, 0.25, 0:
    // 1/8, 0, 1/16, 3/16, scaled by 1 / (3/8).
    const std::vector<Float> values = Spacing(&bc, PATCH_SPACING_1, 4);
    // The scaled lengths are 1/3, 0, 1/6 and 1/2, and their running sums give these values. The
    // interval without length repeats 1/3.
    const Float expected[] = {0.0, 1.0 / 3.0, 1.0 / 3.0, 0.5, 1.0};
    EXPECT_EQ(values[0], 0.0);
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(values[k], expected[k], 1e-12) << "k = " << k;
}

TEST(BuildSpacing, PairingReadsBorder0And1CurvesBackwardsForBorders2And3)
{
    BaseContainer bc;
    bc.SetData(PatchSpacingId(0), MakeCurve(kPeak));
    bc.SetData(PatchSpacingId(1), MakeCurve(kRamp));
    bc.SetData(PatchSpacingId(2), MakeCurve(kRamp));
    bc.SetData(PatchSpacingId(3), MakeCurve(kPeak));
    BaseContainer own; // each curve under border 0's id, where it is read as it is
    const Int32 n = 6;

    // Unpaired, each border reads its own curve forwards, borders 2 and 3 included.
    bc.SetBool(PATCH_SPACING_PAIRED, false);
    for (Int32 k = 0; k < 4; ++k)
    {
        own.SetData(PatchSpacingId(0), *bc.GetDataPointer(PatchSpacingId(k)));
        EXPECT_EQ(Spacing(&bc, PatchSpacingId(k), n), Spacing(&own, PatchSpacingId(0), n))
            << "border " << k;
    }

    // Borders 2 and 3 hold the other curve than their partners 0 and 1, so reading their own curve
    // here would fail the comparison.
    bc.SetBool(PATCH_SPACING_PAIRED, true);
    for (Int32 k = 0; k < 2; ++k)
    {
        own.SetData(PatchSpacingId(0), *bc.GetDataPointer(PatchSpacingId(k)));
        const std::vector<Float> forward = Spacing(&bc, PatchSpacingId(k), n);
        const std::vector<Float> opposite = Spacing(&bc, PatchSpacingId(k + 2), n);
        EXPECT_EQ(forward, Spacing(&own, PatchSpacingId(0), n)) << "border " << k;
        // Mirrored spacing: with kPeak and n = 4, forward 0, 1/3, 1/3, 1/2, 1 becomes 0, 1/2, 2/3,
        // 2/3, 1. The sums run from the other end and may round differently, hence the tolerance.
        for (Int32 i = 0; i <= n; ++i)
            EXPECT_NEAR(opposite[i], 1.0 - forward[n - i], 1e-12)
                << "border " << k + 2 << ", i = " << i;
    }
}
