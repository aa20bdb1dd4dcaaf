// Which of the patch object's parameters apply to the patch as it is.
#include "corvella/build_results.h"
#include "corvella/classify.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"

namespace
{

// The guide linked in the active document (not the node's own), or null.
BaseObject* LinkedGuide(const BaseContainer& bc)
{
    return bc.GetObjectLink(PATCH_GUIDE, GetActiveDocument());
}

Bool IsGuideKind(const BaseContainer& bc, Int32 kind)
{
    BaseObject* guide = LinkedGuide(bc);
    return guide && ClassifyGuide(GetActiveDocument(), guide) == kind;
}

// Splitting needs two subdivisions across the split direction; other directions pass.
Bool CanSplit(const BaseContainer& bc)
{
    // Direction 0 looks at U and 1 at V, each needing at least 2: with U = 1 and V = 4, direction
    // 0 fails and direction 1 passes.
    const Int32 direction = bc.GetInt32(PATCH_SPLIT_DIRECTION);
    if (direction == 0)
        return bc.GetInt32(PATCH_SUBDIV_U) >= 2;
    if (direction == 1)
        return bc.GetInt32(PATCH_SUBDIV_V) >= 2;
    return true;
}

} // namespace

// Answers by the first level of the id alone. The early returns run in order: the update button, a
// missing node, too few borders, and only then the rules for single parameters.
Bool Corvella::GetDEnabling(GeListNode* node, const DescID& id, const GeData&, Int32,
                            const BaseContainer*)
{
    const Int32 element = id[0].id;
    // Tested before the node and the border count, so the button stays enabled even when
    // everything else is off.
    if (element == PATCH_UPDATE)
        return true;
    if (!node)
        return false;
    const BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    const Int32 borderCount = ReadBorderCount(bc);
    if (borderCount < 3)
        return false;
    // Only exactly four borders count here; the rules for the fourth border and for V depend on
    // it.
    const Bool four = borderCount == 4;
    const Bool ownSubdivisions = !bc.GetBool(PATCH_USE_GROUP_SUBDIV);
    const Bool ownSpacing = !bc.GetBool(PATCH_SPACING_PAIRED);

    switch (element)
    {
    case PATCH_SUBDIV_U:
        return ownSubdivisions;
    case PATCH_SUBDIV_V:
        return four && ownSubdivisions;
    case PATCH_TRIANGLE_QUADS:
        // Three quads meet at the middle of each border, so U must be even: 6 gives halves of 3,
        // while 5 is refused by the grid's count check too.
        return borderCount == 3 && bc.GetInt32(PATCH_SUBDIV_U) % 2 == 0;
    case PATCH_USE_GROUP_SUBDIV:
        return GetGroupParent(static_cast<BaseObject*>(node)) != nullptr;
    case PATCH_GUIDE_STRENGTH:
    case PATCH_GUIDE_NORMAL_MODE:
        return LinkedGuide(bc) != nullptr;
    case PATCH_GUIDE_RADIUS:
        return IsGuideKind(bc, GUIDE_KIND_SPLINE);
    case PATCH_GUIDE_ONE_SIDED:
        return IsGuideKind(bc, GUIDE_KIND_POLYGON);
    // Border indices count from 0, so index 3 is the fourth border, which a three-sided patch
    // lacks.
    case PATCH_GUIDE_LOCK_ROW_LAST:
    case PatchRangeStartId(3):
    case PatchRangeEndId(3):
    case PATCH_SELECT_BORDER_1 + 3:
        return four;
    // Index 2 is the third border, present in both layouts, so only the pairing matters; the
    // fourth below needs four borders as well.
    case PATCH_SPACING_RESET_1 + 2:
    case PatchSpacingId(2):
        return ownSpacing;
    case PATCH_SPACING_RESET_1 + 3:
    case PatchSpacingId(3):
        return four && ownSpacing;
    case PATCH_SPLIT:
        return four && CanSplit(bc);
    default:
        return true;
    }
}
