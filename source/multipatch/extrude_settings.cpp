/*
 * Fills a caller's container with fixed extrude options, overwriting what it held under these ids
 * and leaving its other entries, such as the offset, as they are.
 */
#include "multipatch/extrude_settings.h"

namespace
{

enum : Int32
{
    KEY_EXTRUDE_GROUP = 2032,
    KEY_EXTRUDE_ANGLE = 2034,
    KEY_EXTRUDE_VARIANCE = 2035,
    KEY_EXTRUDE_PRESERVE_GROUPS = 2139,
    KEY_EXTRUDE_SUBDIVISION = 2161,
    KEY_EXTRUDE_NGONS = 2168,
    KEY_EXTRUDE_BEVEL_VARIANCE = 2169,
    KEY_EXTRUDE_BEVEL_INSET = 2170,
    KEY_EXTRUDE_KEEP_CAPS = 2171,
};

// About 0.0003 less than pi / 2.
constexpr Float kExtrudeAngle = 1.5704821675295375;

} // namespace

void WriteExtrudeSettings(BaseContainer& settings, Bool preserveGroups)
{
    settings.SetBool(KEY_EXTRUDE_GROUP, true);
    settings.SetFloat(KEY_EXTRUDE_VARIANCE, 0.0);
    settings.SetFloat(KEY_EXTRUDE_BEVEL_VARIANCE, 0.0);
    settings.SetFloat(KEY_EXTRUDE_BEVEL_INSET, 0.0);
    settings.SetFloat(KEY_EXTRUDE_ANGLE, kExtrudeAngle);
    // The one entry that varies between calls; the others are constants.
    settings.SetBool(KEY_EXTRUDE_PRESERVE_GROUPS, preserveGroups);
    settings.SetInt32(KEY_EXTRUDE_SUBDIVISION, 0);
    settings.SetBool(KEY_EXTRUDE_NGONS, false);
    settings.SetBool(KEY_EXTRUDE_KEEP_CAPS, false);
}
