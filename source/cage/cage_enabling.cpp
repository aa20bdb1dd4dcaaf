// Which of SplineCage's parameters apply to the object as it is.
#include "cage/cage_ids.h"
#include "cage/spline_cage.h"

#include <cassert>

Bool SplineCage::GetDEnabling(GeListNode* node, const DescID& id, const GeData&, Int32,
                              const BaseContainer*)
{
    assert(node);
    const BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    switch (id[0].id)
    {
    case SPLINECAGE_ADDPOINTS:
        return !joints.IsEmpty();
    case SPLINECAGE_SUBDIV_U:
    case SPLINECAGE_SUBDIV_V:
        // The fixed counts and the segment length exclude each other: automatic subdivision
        // enables the length and disables U and V.
        return !bc.GetBool(SPLINECAGE_AUTOSUBDIV);
    case SPLINECAGE_SEGMENTLENGTH:
        return bc.GetBool(SPLINECAGE_AUTOSUBDIV);
    case SPLINECAGE_CREATE:
    case SPLINECAGE_MULTIPATCH:
    case SPLINECAGE_FLIP:
        // These need traced cells; joints alone are not enough.
        return !patches.IsEmpty();
    default:
        // Ids not listed above, the patch checkboxes among them, stay enabled.
        return true;
    }
}
