// The patch object's description: the registered one, with the update button's caption and the
// range sliders of its borders.
#include "corvella/build_results.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"
#include "updater/update_caption.h"

#include <cassert>

namespace
{

// The slider gadget, and the percent unit (the four-character code 'fpct'): 0 to 1 shows
// as 0 to 100 %.
constexpr Int32 kSliderGui = 1000489;
constexpr Int32 kPercentUnit = 1718641524;
constexpr Float kSliderStep = 0.01;

// Whether the last build found border k running toward decreasing parameter of its spline.
Bool RunsBackward(const BaseContainer& bc, Int32 k)
{
    return bc.GetFloat(PatchBorderId(PATCH_BORDER_END, k), 0.0) -
               bc.GetFloat(PatchBorderId(PATCH_BORDER_START, k), 0.0) <
           0.0;
}

// Describes the range parameter id as a slider named letter in the ranges group. settings
// is shared by all sliders and keeps what the one before set.
Bool AddRangeSlider(Description* description, BaseContainer& settings, Int32 id,
                    const String& letter)
{
    settings.MergeContainer(GetCustomDataTypeDefault(DTYPE_REAL));
    settings.SetInt32(DESC_CUSTOMGUI, kSliderGui);
    settings.SetString(DESC_NAME, letter);
    settings.SetFloat(DESC_MIN, 0.0);
    settings.SetFloat(DESC_MAX, 1.0);
    settings.SetFloat(DESC_STEP, kSliderStep);
    settings.SetInt32(DESC_UNIT, kPercentUnit);
    settings.SetInt32(DESC_ANIMATE, 0);
    settings.SetBool(DESC_SCALEH, true);
    return description->SetParameter(DescID(DescLevel(id, DTYPE_REAL, 0)), settings,
                                     DescID(DescLevel(PATCH_GROUP_RANGES, 0, 0)));
}

// Two sliders per border, each named after the corner at which its value lies: normally the
// start at the border's first corner and the end at the next; swapped on a border that runs
// backward.
Bool AddRangeSliders(Description* description, const BaseContainer& bc, Int32 borderCount)
{
    // The corner letters in loop order, the first repeated at the end.
    const String letters(borderCount == 4 ? "ABCDA" : "ABCA");
    BaseContainer settings;
    for (Int32 k = 0; k < borderCount; ++k)
    {
        const Bool backward = RunsBackward(bc, k);
        const Int32 first = backward ? PatchRangeEndId(k) : PatchRangeStartId(k);
        const Int32 second = backward ? PatchRangeStartId(k) : PatchRangeEndId(k);
        if (!AddRangeSlider(description, settings, first, letters.SubStr(k, 1)) ||
            !AddRangeSlider(description, settings, second, letters.SubStr(k + 1, 1)))
            return false;
    }
    return true;
}

} // namespace

Bool Corvella::GetDDescription(GeListNode* node, Description* description, Int32& flags)
{
    assert(node && description);
    if (!description->LoadDescription(ID_CORVELLA_OBJECT))
        return false;
    if (BaseContainer* update = description->GetParameterI(DescID(PATCH_UPDATE)))
        SetUpdateCaption(*update);
    flags |= DESCFLAGS_DESC_LOADED;

    const BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    const Int32 borderCount = ReadBorderCount(bc);
    if (borderCount >= 3 && !AddRangeSliders(description, bc, borderCount))
        return false;
    return NodeData::GetDDescription(node, description, flags);
}
