// SplineCage's description: the registered one with a checkbox per traced cell.
#include "cage/cage_ids.h"
#include "cage/spline_cage.h"
#include "main/plugin_ids.h"

#include <cassert>

namespace
{

// Patch i's checkbox, named by its number i + 1.
Bool AddPatchCheckbox(Description* description, Int32 i)
{
    BaseContainer settings;
    // The type's defaults come first, so that the settings below override them.
    settings.MergeContainer(GetCustomDataTypeDefault(DTYPE_BOOL));
    settings.SetString(DESC_NAME, String::IntToString(i + 1));
    settings.SetInt32(DESC_ANIMATE, 0);
    settings.SetBool(DESC_DEFAULT, true);
    return description->SetParameter(DescID(DescLevel(SplineCagePatchId(i), DTYPE_BOOL, 0)),
                                     settings, DescID(DescLevel(SPLINECAGE_GROUP_PATCHES, 0, 0)));
}

} // namespace

Bool SplineCage::GetDDescription(GeListNode* node, Description* description, Int32& flags)
{
    assert(node && description);
    if (!description->LoadDescription(ID_SPLINECAGE_OBJECT))
        return false;
    // One checkbox per cell in patches, so the list follows the last trace. The registered
    // description must be loaded by then, as the checkboxes are added to it, under its patches
    // group.
    for (Int32 i = 0; i < patches.GetCount(); ++i)
        if (!AddPatchCheckbox(description, i))
            return false;
    // Tells the base class that the description is already loaded.
    flags |= DESCFLAGS_DESC_LOADED;
    return NodeData::GetDDescription(node, description, flags);
}
