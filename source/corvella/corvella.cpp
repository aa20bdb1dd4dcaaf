/*
 * Gives a new patch object its starting state and registers its type with the host. Registration
 * passes Alloc as the factory, and Init fills the container of the node it is given. Subdivisions
 * and the triangle switch come from g_patchToolSettings, the other defaults from constants here.
 * One flat curve serves as the first spacing value of all four borders.
 */
#include "corvella/corvella.h"

#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/registration.h"
#include "main/resource_ids.h"

NodeData* Corvella::Alloc()
{
    return NewObjClear<Corvella>();
}

GeData MakeFlatSpacingCurve()
{
    GeData value = SplineData::MakeData();
    // The pointer edits the curve held inside value, so returning value carries the range and
    // knots along.
    SplineData* curve = value.GetCustomDataType<SplineData>();
    if (!curve)
        return GeData();
    curve->SetRange(0.0, 100.0, 1.0, 0.0, 100.0, 1.0);
    curve->InsertKnot(0.0, 50.0, FLAG_KNOT_LOCK);
    curve->InsertKnot(100.0, 50.0, FLAG_KNOT_LOCK);
    return value;
}

Bool Corvella::Init(GeListNode* node)
{
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    // Made before the first write, so a failed allocation leaves the container untouched.
    const GeData curve = MakeFlatSpacingCurve();
    if (curve.IsNil())
        return false;

    bc->SetString(PATCH_VERSION, kCorvellaVersionText);
    bc->SetInt32(PATCH_SUBDIV_U, g_patchToolSettings.subdivU);
    bc->SetInt32(PATCH_SUBDIV_V, g_patchToolSettings.subdivV);
    bc->SetBool(PATCH_TRIANGLE_QUADS, g_patchToolSettings.triangleQuads);
    bc->SetFloat(PATCH_CORNER_STEP, 0.1);
    bc->SetBool(PATCH_SNAP_INSTANCES, true);
    bc->SetBool(PATCH_USE_GROUP_SUBDIV, false);
    bc->SetBool(PATCH_SHOW_LETTERS, true);
    bc->SetBool(PATCH_SHOW_NORMAL, true);
    bc->SetBool(PATCH_SHOW_HANDLES, true);
    bc->SetFloat(PATCH_GUIDE_STRENGTH, 0.5);
    bc->SetFloat(PATCH_GUIDE_RADIUS, 25.0);
    bc->SetBool(PATCH_GUIDE_ONE_SIDED, false);
    bc->SetInt32(PATCH_GUIDE_NORMAL_MODE, 0);
    bc->SetInt32(PATCH_GUIDE_DIRECTION, 1);
    bc->SetBool(PATCH_GUIDE_LOCK_ROW_FIRST, false);
    bc->SetBool(PATCH_GUIDE_LOCK_COL_LAST, false);
    bc->SetBool(PATCH_GUIDE_LOCK_COL_FIRST, false);
    bc->SetBool(PATCH_GUIDE_LOCK_ROW_LAST, false);
    bc->SetBool(PATCH_SPACING_PAIRED, true);
    for (Int32 k = 0; k < 4; ++k)
        bc->SetData(PatchSpacingId(k), curve);

    constexpr Float kUvCorners[8] = {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    // Relies on the eight UV ids being consecutive, U before V for corners A to D: i = 5 writes
    // 1.0 to PATCH_UV_C_V (1075).
    for (Int32 i = 0; i < 8; ++i)
        bc->SetFloat(PATCH_UV_A_U + i, kUvCorners[i]);
    bc->SetBool(PATCH_UV_RECTANGULAR, false);
    bc->SetBool(PATCH_UV_SWAP, false);
    bc->SetBool(PATCH_UV_FLIP_U, false);
    bc->SetBool(PATCH_UV_FLIP_V, false);
    bc->SetInt32(PATCH_FIT_AXIS_U, 0);
    bc->SetBool(PATCH_FIT_FLIP_U, false);
    bc->SetInt32(PATCH_FIT_AXIS_V, 1);
    bc->SetBool(PATCH_FIT_FLIP_V, true);
    // All four ranges are set, whatever the border count; k = 3 writes ids 1166 and 1167, just
    // below PATCH_RANGE_RESET.
    for (Int32 k = 0; k < 4; ++k)
    {
        bc->SetFloat(PatchRangeStartId(k), 0.0);
        bc->SetFloat(PatchRangeEndId(k), 1.0);
    }
    bc->SetInt32(PATCH_SPLIT_INDEX, 1);

    // Alloc's zero fill is not enough here, since 0 could pass for a real dirty count.
    guideDirty = -1;
    return true;
}

Bool RegisterCorvella()
{
    return RegisterObjectWithIcon(ID_CORVELLA_OBJECT, MenuName("#$3 ", IDS_CORVELLA_NAME),
                                  Corvella::Alloc, "Ocorvella", "icon_corvella.tif");
}
