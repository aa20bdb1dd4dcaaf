#include "corvella/spacing.h"

#include "corvella/patch_settings.h"

#include <cassert>

namespace
{

void FillEvenSpacing(Int32 n, Float d, Float* values)
{
    values[0] = 0.0;
    for (Int32 i = 1; i < n; ++i)
        values[i] = values[i - 1] + d;
    values[n] = 1.0;
}

// g[j], the curve's value at x = j/n scaled from 0..100 to 0..0.5; answers false when the
// curve is flat at the samples.
Bool SampleCurve(const SplineData& curve, Int32 n, Float d, Float* g)
{
    g[0] = curve.GetPoint(0.0).y / 100.0 * 0.5;
    Float x = 0.0;
    Bool flat = true;
    for (Int32 j = 1; j <= n; ++j)
    {
        x += d;
        g[j] = curve.GetPoint(x * 100.0).y / 100.0 * 0.5;
        flat = flat && g[j] == g[j - 1];
    }
    return !flat;
}

// Each sample j pushes the values before it up and those after it down by g'_j * d, which
// shortens the intervals around high curve values; then the values are scaled back to 0..1.
void Redistribute(const Float* g, Bool mirrored, Int32 n, Float d, Float* values)
{
    for (Int32 j = 0; j <= n; ++j)
    {
        const Float shift = (mirrored ? g[n - j] : g[j]) * d;
        for (Int32 k = 0; k < j; ++k)
            values[k] += shift;
        for (Int32 k = j + 1; k <= n; ++k)
            values[k] -= shift;
    }
    const Float s0 = values[0];
    const Float f = 1.0 / (values[n] - values[0]);
    for (Int32 k = 0; k <= n; ++k)
        values[k] = (values[k] - s0) * f;
}

} // namespace

void BuildSpacing(const SpacingCurve& spacing, Int32 n, Float* values)
{
    assert(n >= 1 && values);
    const Float d = 1.0 / n;
    FillEvenSpacing(n, d, values);
    if (n > SPACING_MAX_CURVE_INTERVALS || !spacing.curve)
        return;

    Float g[SPACING_MAX_CURVE_INTERVALS + 1];
    if (SampleCurve(*spacing.curve, n, d, g))
        Redistribute(g, spacing.mirrored, n, d, values);
}

void BuildSpacing(const BaseContainer* bc, Int32 curveId, Int32 n, Float* values)
{
    BuildSpacing(bc ? ReadSpacingCurve(*bc, curveId) : SpacingCurve{}, n, values);
}
