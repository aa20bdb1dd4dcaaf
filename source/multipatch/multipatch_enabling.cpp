// Which of MultiPatch's parameters apply to the object as it is.
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <cassert>

namespace
{

constexpr Int32 kFirstCutId = MULTIPATCH_CUT_LINK;
constexpr Int32 kCutIdsEnd = MultiPatchCutId(MULTIPATCH_CUT_LINK, MULTIPATCH_CUT_GROUP_COUNT);

// An id of a cut group past its link: nothing applies without a linked object (in the active
// document); the samples need an interpolated spline, each offset its switch.
Bool CutParameterEnabled(const BaseContainer& bc, Int32 id)
{
    const Int32 offset = (id - kFirstCutId) % MULTIPATCH_CUT_STRIDE;
    const Int32 link = id - offset;
    const BaseObject* linked = bc.GetObjectLink(link, GetActiveDocument());
    if (!linked)
        return false;
    switch (offset + kFirstCutId)
    {
    case MULTIPATCH_CUT_SAMPLES:
        // Any linked object answers; one that is no spline counts as linear.
        return linked->GetInterpolationType() != SPLINETYPE::LINEAR;
    case MULTIPATCH_CUT_EXTRUDE_OFFSET:
    case MULTIPATCH_CUT_INNER_BEVEL_OFFSET:
    case MULTIPATCH_CUT_EDGE_BEVEL_OFFSET:
        // Each offset follows the switch just before it.
        return bc.GetBool(id - 1);
    default:
        return true;
    }
}

} // namespace

Bool MultiPatch::GetDEnabling(GeListNode* node, const DescID& id, const GeData&, Int32,
                              const BaseContainer*)
{
    assert(node);
    const BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    const Int32 element = id[0].id;
    const Int32 capMode = bc.GetInt32(MULTIPATCH_CAP_MODE);
    const Bool flatCap = bc.GetBool(MULTIPATCH_CAP_FLAT);
    switch (element)
    {
    case MULTIPATCH_WELD_TOLERANCE:
        return bc.GetBool(MULTIPATCH_WELD);
    case MULTIPATCH_OPTIMIZE_TOLERANCE:
        return bc.GetBool(MULTIPATCH_OPTIMIZE);
    case MULTIPATCH_CAP_RIM:
        return capMode == 2;
    case MULTIPATCH_CAP_SIZE:
    case MULTIPATCH_CAP_ANGLE_LIMIT:
        return capMode != 0;
    case MULTIPATCH_CAP_DEPTH:
        return capMode != 3 && (flatCap || capMode != 0);
    case MULTIPATCH_CAP_CHAMFER:
        return capMode != 0 && capMode != 3 && !flatCap;
    case MULTIPATCH_CAP_ANGLE:
        return capMode != 0 && bc.GetBool(MULTIPATCH_CAP_ANGLE_LIMIT);
    case MULTIPATCH_CAP_PROFILE:
        return capMode == 3;
    case MULTIPATCH_CAP_FLAT:
        return capMode != 3;
    case MULTIPATCH_SEAM_BEVEL:
        return bc.GetInt32(MULTIPATCH_SEAM_MODE) == 3;
    default:
        break;
    }
    const Bool inCutGroup = element > kFirstCutId && element < kCutIdsEnd &&
                            (element - kFirstCutId) % MULTIPATCH_CUT_STRIDE != 0;
    return !inCutGroup || CutParameterEnabled(bc, element);
}
