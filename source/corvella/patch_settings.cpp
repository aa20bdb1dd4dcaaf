#include "corvella/patch_settings.h"

#include "corvella/classify.h"
#include "corvella/corvella_ids.h"
#include "corvella/int32_conversion.h"
#include "multipatch/multipatch_ids.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace
{

constexpr Int32 kQuadBorders = 4;
// Taken for a stored step that is missing or not a finite number above 0.
constexpr Float kFallbackCornerStep = 0.1;
// Added to a four-border patch's group factor before rounding, so that 1.49995 counts as 2.
constexpr Float kQuadFactorNudge = 0.0001;
// The curve ids of borders 2 and 3, which pairing replaces by those of borders 0 and 1.
constexpr Int32 kOppositeCurveOffset = 2;

Float FiniteOr(Float value, Float absent)
{
    return std::isfinite(value) ? value : absent;
}

Float ReadCornerStep(const BaseContainer& bc)
{
    const Float step = bc.GetFloat(PATCH_CORNER_STEP, 0.0);
    return std::isfinite(step) && step > 0.0 ? step : kFallbackCornerStep;
}

// The hints of borders 0 to count - 1: start and end (rounded to 0.001 when
// roundToThousandths), direction and mode.
void ReadBorderHints(const BaseContainer& bc, Int32 count, Bool roundToThousandths,
                     BorderHint* hints)
{
    const BorderHint none;
    for (Int32 k = 0; k < count; ++k)
    {
        Float start = bc.GetFloat(PatchHintId(PATCH_HINT_START, k), none.start);
        Float end = bc.GetFloat(PatchHintId(PATCH_HINT_END, k), none.end);
        if (roundToThousandths)
        {
            start = RoundToThousandth(start);
            end = RoundToThousandth(end);
        }
        hints[k].start = FiniteOr(start, none.start);
        hints[k].end = FiniteOr(end, none.end);
        hints[k].direction = FiniteOr(
            bc.GetFloat(PatchHintId(PATCH_HINT_DIRECTION, k), none.direction), none.direction);
        hints[k].mode = bc.GetInt32(PatchHintId(PATCH_HINT_MODE, k), none.mode);
    }
}

// The container of the patch object's MultiPatch parent, or null without one.
const BaseContainer* GetGroupSettings(const BaseObject& patch)
{
    const BaseObject* group = GetGroupParent(&patch);
    return group ? group->GetDataInstance() : nullptr;
}

// The subdivisions before a group's factor: the patch object's own, or those of its
// MultiPatch group (group, null without one) when it takes the group's.
void ReadOwnOrGroupSubdivisions(const BaseContainer& bc, const BaseContainer* group, Int64& u,
                                Int64& v)
{
    if (group && bc.GetBool(PATCH_USE_GROUP_SUBDIV))
    {
        u = group->GetInt32(MULTIPATCH_SUBDIV_U);
        v = group->GetInt32(MULTIPATCH_SUBDIV_V);
        return;
    }
    u = bc.GetInt32(PATCH_SUBDIV_U);
    v = bc.GetInt32(PATCH_SUBDIV_V);
}

// The group's factor rounded to a whole number, nudge added first.
Int64 GroupFactor(const BaseContainer& group, Float nudge)
{
    return TruncateToInt32(group.GetFloat(MULTIPATCH_SUBDIV_FACTOR) + nudge + 0.5);
}

// The subdivisions times the group's factor rounded to the nearest whole number (nudged up
// by 0.0001), each at least 1.
void ReadQuadSubdivisions(const BaseObject& patch, const BaseContainer& bc, PatchSettings& settings)
{
    const BaseContainer* group = GetGroupSettings(patch);
    Int64 u = 0;
    Int64 v = 0;
    ReadOwnOrGroupSubdivisions(bc, group, u, v);
    if (group)
    {
        const Int64 factor = GroupFactor(*group, kQuadFactorNudge);
        u = std::max<Int64>(1, u * factor);
        v = std::max<Int64>(1, v * factor);
    }
    settings.u = ClampToInt32(u);
    settings.v = ClampToInt32(v);
}

// n, the U subdivisions times the group's factor rounded to the nearest whole number (below
// 1: 1 without three quads); the three-quad layout needs an even n.
void ReadTriangleLayout(const BaseObject& patch, const BaseContainer& bc, PatchSettings& settings)
{
    const BaseContainer* group = GetGroupSettings(patch);
    Int64 n = 0;
    Int64 unusedV = 0;
    ReadOwnOrGroupSubdivisions(bc, group, n, unusedV);
    Bool threeQuads = bc.GetBool(PATCH_TRIANGLE_QUADS);
    if (group)
    {
        n *= GroupFactor(*group, 0.0);
        if (n < 1)
        {
            n = 1;
            threeQuads = false;
        }
    }
    if (n % 2 != 0)
        threeQuads = false;
    settings.u = ClampToInt32(n);
    settings.v = settings.u;
    settings.threeQuads = threeQuads;
}

// The UV corners A to D (1070 to 1077, u and v each defaulting to 0), with the flip of u,
// the flip of v and the swap of u and v applied in that order.
void ReadUvCorners(const BaseContainer& bc, Vector corners[4])
{
    for (Int32 i = 0; i < 4; ++i)
        corners[i] =
            Vector(bc.GetFloat(PATCH_UV_A_U + 2 * i), bc.GetFloat(PATCH_UV_A_V + 2 * i), 0.0);
    Vector& a = corners[0];
    Vector& b = corners[1];
    Vector& c = corners[2];
    Vector& d = corners[3];
    if (bc.GetBool(PATCH_UV_FLIP_U))
    {
        std::swap(a.x, b.x);
        std::swap(c.x, d.x);
    }
    if (bc.GetBool(PATCH_UV_FLIP_V))
    {
        std::swap(a.y, d.y);
        std::swap(b.y, c.y);
    }
    if (bc.GetBool(PATCH_UV_SWAP))
        for (Int32 i = 0; i < 4; ++i)
            std::swap(corners[i].x, corners[i].y);
}

} // namespace

ParamRange ReadBorderRange(const BaseContainer& bc, Int32 k)
{
    assert(k >= 0 && k < kQuadBorders);
    const Float start = bc.GetFloat(PatchRangeStartId(k), 0.0);
    const Float end = bc.GetFloat(PatchRangeEndId(k), 0.0);
    return {FiniteOr(start, 0.0), FiniteOr(end, 0.0)};
}

SpacingCurve ReadSpacingCurve(const BaseContainer& bc, Int32 curveId)
{
    SpacingCurve spacing;
    Int32 id = curveId;
    if (bc.GetBool(PATCH_SPACING_PAIRED, false) &&
        (curveId == PatchSpacingId(2) || curveId == PatchSpacingId(3)))
    {
        id = curveId - kOppositeCurveOffset;
        spacing.mirrored = true;
    }
    if (const GeData* stored = bc.GetDataPointer(id))
        spacing.curve = stored->GetCustomDataType<SplineData>();
    return spacing;
}

GridSettings ReadGridSettings(const BaseContainer* bc)
{
    GridSettings settings;
    if (!bc)
        return settings;
    settings.cornerStep = ReadCornerStep(*bc);
    for (Int32 k = 0; k < kQuadBorders; ++k)
    {
        settings.ranges[k] = ReadBorderRange(*bc, k);
        settings.spacing[k] = ReadSpacingCurve(*bc, PatchSpacingId(k));
    }
    return settings;
}

PatchSettings ReadPatchSettings(const BaseObject& patch, Int32 borderCount)
{
    assert(borderCount == 3 || borderCount == kQuadBorders);
    const BaseContainer& bc = *patch.GetDataInstance();
    PatchSettings settings;
    settings.grid = ReadGridSettings(&bc);
    const Bool quad = borderCount == kQuadBorders;
    ReadBorderHints(bc, borderCount, quad, settings.hints);
    if (quad)
        ReadQuadSubdivisions(patch, bc, settings);
    else
        ReadTriangleLayout(patch, bc, settings);
    ReadUvCorners(bc, settings.uvCorners);
    settings.guide = ReadGuideSettings(bc);
    return settings;
}
