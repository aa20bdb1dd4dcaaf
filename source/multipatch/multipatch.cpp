/*
 * Creates the generator object, gives a new one its starting parameters and registers it with the
 * host. The values go straight into the node's own container, where the description, enabling and
 * message code read them later, so they should already satisfy the corrections made after a
 * parameter is set. The state remembered in the object itself is then brought into line with them.
 */
#include "multipatch/multipatch.h"

#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/registration.h"
#include "main/resource_ids.h"
#include "multipatch/multipatch_ids.h"

namespace
{

// The initial values of a cut group: cut along the outline in the XY plane and disconnect.
void InitCutGroup(BaseContainer& bc, Int32 k)
{
    // The ids of neighbouring groups lie 20 apart, so the samples of group 2 are stored at 1081 +
    // 40 = 1121.
    bc.SetInt32(MultiPatchCutId(MULTIPATCH_CUT_SAMPLES, k), 20);
    bc.SetInt32(MultiPatchCutId(MULTIPATCH_CUT_PLANE, k), 1);
    bc.SetInt32(MultiPatchCutId(MULTIPATCH_CUT_MODE, k), 1);
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_DELETE, k), false);
    // Disconnect can start on only because delete starts off; with delete on, the next parameter
    // change would clear it.
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_DISCONNECT, k), true);
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_EXTRUDE, k), false);
    bc.SetFloat(MultiPatchCutId(MULTIPATCH_CUT_EXTRUDE_OFFSET, k), 1.0);
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_INNER_BEVEL, k), false);
    bc.SetFloat(MultiPatchCutId(MULTIPATCH_CUT_INNER_BEVEL_OFFSET, k), 0.5);
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_EDGE_BEVEL, k), false);
    bc.SetFloat(MultiPatchCutId(MULTIPATCH_CUT_EDGE_BEVEL_OFFSET, k), 0.5);
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_INVERT, k), false);
}

} // namespace

NodeData* MultiPatch::Alloc()
{
    return NewObjClear<MultiPatch>();
}

Bool MultiPatch::Init(GeListNode* node)
{
    BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    bc.SetString(MULTIPATCH_VERSION, kCorvellaVersionText);
    bc.SetBool(MULTIPATCH_WELD, true);
    bc.SetFloat(MULTIPATCH_WELD_TOLERANCE, 0.01);
    bc.SetBool(MULTIPATCH_OPTIMIZE, true);
    bc.SetFloat(MULTIPATCH_OPTIMIZE_TOLERANCE, 0.01);
    bc.SetBool(MULTIPATCH_TRIANGULATE, false);
    bc.SetBool(MULTIPATCH_UNTRIANGULATE, false);
    bc.SetBool(MULTIPATCH_UVW, false);
    bc.SetBool(MULTIPATCH_HOLES, true);
    bc.SetBool(MULTIPATCH_SEAMS, true);
    bc.SetBool(MULTIPATCH_CUTS, true);
    bc.SetBool(MULTIPATCH_SHOW_HOLES, true);
    bc.SetBool(MULTIPATCH_SHOW_SEAMS, true);
    bc.SetInt32(MULTIPATCH_SUBDIV_U, g_patchToolSettings.subdivU);
    bc.SetInt32(MULTIPATCH_SUBDIV_V, g_patchToolSettings.subdivV);
    bc.SetFloat(MULTIPATCH_SUBDIV_FACTOR, 1.0);
    bc.SetInt32(MULTIPATCH_CAP_MODE, 0);
    bc.SetFloat(MULTIPATCH_CAP_RIM, 0.0);
    bc.SetFloat(MULTIPATCH_CAP_SIZE, 1.0);
    bc.SetFloat(MULTIPATCH_CAP_OFFSET, 0.0);
    bc.SetFloat(MULTIPATCH_CAP_DEPTH, 0.0);
    // Must lie within 0 and 0.99 times the cap size, or the first parameter change would alter it.
    bc.SetFloat(MULTIPATCH_CAP_CHAMFER, 0.0);
    bc.SetBool(MULTIPATCH_CAP_ANGLE_LIMIT, true);
    // This literal, not the exact third of pi, as stored documents hold it.
    bc.SetFloat(MULTIPATCH_CAP_ANGLE, 1.0471975);
    bc.SetBool(MULTIPATCH_CAP_FLAT, false);
    bc.SetFloat(MULTIPATCH_CAP_PREFILL, 0.0);
    bc.SetInt32(MULTIPATCH_SEAM_MODE, 2);
    bc.SetFloat(MULTIPATCH_SEAM_BEVEL, 0.5);
    for (Int32 k = 0; k < MULTIPATCH_CUT_GROUP_COUNT; ++k)
        InitCutGroup(bc, k);
    // With both counts at zero, the description offers no hole or seam controls until a build has
    // recorded some.
    bc.SetInt32(MULTIPATCH_SEAM_COUNT, 0);
    bc.SetInt32(MULTIPATCH_HOLE_COUNT, 0);
    // Ids 3000 to 3009 are set before a hole exists, so that the first ten holes found start
    // enabled.
    for (Int32 i = 0; i < kMultiPatchInitialHoles; ++i)
        bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, i), true);

    for (Int32& dirty : lastCutDirty)
        dirty = -1;
    // Equal to the stored factor, so that the first change of some other parameter does not mark
    // the child patches dirty.
    lastSubdivFactor = bc.GetFloat(MULTIPATCH_SUBDIV_FACTOR);
    return true;
}

Bool RegisterMultiPatch()
{
    return RegisterObjectWithIcon(ID_MULTIPATCH_OBJECT, MenuName("#$4 ", IDS_MULTIPATCH_NAME),
                                  MultiPatch::Alloc, "Omultipatch", "icon_multipatch.tif");
}
