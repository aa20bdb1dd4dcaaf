/*
 * Derives a cell's grid counts from its side lengths, or hands the settings' counts through
 * without the lower limit of 2.
 */
#include "cage/cage_subdivisions.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace
{

// floor(length * factor / L + 0.5), kept within [2, Int32 max] (NaN counts as 2) before
// the conversion.
Int32 CountFromLength(Float length, Float factor, Float segmentLength)
{
    // Sides of 10 and 16 with factor 0.5 and a segment length of 5 give floor(2.6 + 0.5) = 3.
    const Float count = std::floor(length * factor / segmentLength + 0.5);
    constexpr Float kMax = std::numeric_limits<Int32>::max();
    // The negated test also catches NaN, which fails every ordered comparison and must not reach
    // the cast.
    if (!(count >= 2.0))
        return 2;
    if (count >= kMax)
        return std::numeric_limits<Int32>::max();
    return static_cast<Int32>(count);
}

} // namespace

CageSubdivisions PatchSubdivisions(const CagePatch& patch, const CageSettings& settings)
{
    assert(patch.sides == 3 || patch.sides == 4);
    const Float segmentLength = settings.segmentLength;
    if (!settings.autoSubdiv || !std::isfinite(segmentLength) || segmentLength <= 0.0)
        return {settings.subdivU, settings.subdivV};
    const Float* len = patch.sideLength;
    if (patch.sides == 4)
        return {CountFromLength(len[0] + len[2], 0.5, segmentLength),
                CountFromLength(len[1] + len[3], 0.5, segmentLength)};
    return {CountFromLength(len[0] + len[1] + len[2], 0.3333, segmentLength), settings.subdivV};
}
