/*
 * Both readers share one clamp, so neither count can exceed the common maximum.
 */
#include "multipatch/stored_counts.h"

#include "multipatch/multipatch_ids.h"

#include <algorithm>

namespace
{

Int32 ReadStoredCount(const BaseContainer& bc, Int32 id)
{
    // A stored -3 becomes 0, so loops bounded by it never run.
    return std::clamp(bc.GetInt32(id), 0, kMultiPatchMaxStoredCount);
}

} // namespace

Int32 ReadSeamCount(const BaseContainer& bc)
{
    return ReadStoredCount(bc, MULTIPATCH_SEAM_COUNT);
}

Int32 ReadHoleCount(const BaseContainer& bc)
{
    return ReadStoredCount(bc, MULTIPATCH_HOLE_COUNT);
}
