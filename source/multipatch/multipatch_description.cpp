// MultiPatch's description: the registered one, with a checkbox per hole and the controls of
// each seam whose border child is still there.
#include "main/plugin_ids.h"
#include "main/resource_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/stored_counts.h"

#include <cassert>

namespace
{

// The percent unit (the four-character code 'fpct'): 0 to 1 shows as 0 to 100 %.
constexpr Int32 kPercentUnit = 1718641524;
// The slider step of a seam without a stored length of at least one point.
constexpr Float kStepWithoutLength = 0.1;

DescID ParameterId(Int32 id, Int32 type)
{
    return DescID(DescLevel(id, type, 0));
}

DescID GroupId(Int32 id)
{
    return DescID(DescLevel(id, 0, 0));
}

Bool AddHoleCheckbox(Description* description, Int32 i)
{
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_BOOL);
    settings.SetString(DESC_NAME, String::IntToString(i + 1));
    return description->SetParameter(
        ParameterId(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, i), DTYPE_BOOL), settings,
        GroupId(MULTIPATCH_GROUP_HOLES));
}

// (50 div n) hundredths for a welded range of n points: 0.5 for one point, 0 from 51 on.
Float SeamSliderStep(const BaseContainer& bc, Int32 s)
{
    const Int32 points = bc.GetInt32(MultiPatchSeamId(MULTIPATCH_SEAM_POINTS, s));
    return points >= 1 ? (50 / points) * 0.01 : kStepWithoutLength;
}

struct SliderRange
{
    Float min;
    Float max;
    Float initial;
};

Bool AddSeamSlider(Description* description, Int32 id, Int32 nameId, const SliderRange& range,
                   Float step)
{
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_REAL);
    settings.SetString(DESC_NAME, GeLoadString(nameId));
    settings.SetFloat(DESC_MIN, range.min);
    settings.SetFloat(DESC_MAX, range.max);
    settings.SetFloat(DESC_DEFAULT, range.initial);
    settings.SetFloat(DESC_STEP, step);
    settings.SetInt32(DESC_UNIT, kPercentUnit);
    settings.SetInt32(DESC_ANIMATE, 0);
    return description->SetParameter(ParameterId(id, DTYPE_REAL), settings,
                                     GroupId(MULTIPATCH_GROUP_SEAMS));
}

// Seam s's checkbox (named s + 1, off by default) and its start and end sliders.
Bool AddSeamControls(Description* description, const BaseContainer& bc, Int32 s)
{
    BaseContainer enable = GetCustomDataTypeDefault(DTYPE_BOOL);
    enable.SetString(DESC_NAME, String::IntToString(s + 1));
    enable.SetBool(DESC_DEFAULT, false);
    if (!description->SetParameter(
            ParameterId(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, s), DTYPE_BOOL), enable,
            GroupId(MULTIPATCH_GROUP_SEAMS)))
        return false;
    const Float step = SeamSliderStep(bc, s);
    return AddSeamSlider(description, MultiPatchSeamId(MULTIPATCH_SEAM_START, s), IDS_SEAM_START,
                         {0.0, 0.99, 0.0}, step) &&
           AddSeamSlider(description, MultiPatchSeamId(MULTIPATCH_SEAM_END, s), IDS_SEAM_END,
                         {0.01, 1.0, 1.0}, step);
}

} // namespace

Bool MultiPatch::GetDDescription(GeListNode* node, Description* description, Int32& flags)
{
    assert(node && description);
    if (!description->LoadDescription(ID_MULTIPATCH_OBJECT))
        return false;
    const BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    const Int32 holes = ReadHoleCount(bc);
    for (Int32 i = 0; i < holes; ++i)
        if (!AddHoleCheckbox(description, i))
            return false;
    // The seam's border link tells whether its first patch is still there.
    const BaseDocument* doc = GetActiveDocument();
    const Int32 seams = ReadSeamCount(bc);
    for (Int32 s = 0; s < seams; ++s)
        if (bc.GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, s), doc) &&
            !AddSeamControls(description, bc, s))
            return false;
    flags |= DESCFLAGS_DESC_LOADED;
    return NodeData::GetDDescription(node, description, flags);
}
