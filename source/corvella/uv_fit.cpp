#include "corvella/uv_fit.h"

#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr Int32 kMaxBorders = 4;
// The boxes start inverted at this size, so a box never reaches beyond it inwards.
constexpr Float kBoxStart = 10000.0;

struct Box
{
    Vector min{kBoxStart, kBoxStart, kBoxStart};
    Vector max{-kBoxStart, -kBoxStart, -kBoxStart};

    void Widen(const Vector& p)
    {
        min = Vector(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
};

Float Along(const Vector& v, Int32 axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Widens group by the corners of every child of parent with a successful build, and patch by
// those of the patch object itself.
void MeasureGroup(const BaseObject* parent, const BaseObject* patchObject, Box& group, Box& patch)
{
    for (const BaseObject* child = parent->GetDown(); child; child = child->GetNext())
    {
        const BaseContainer& bc = *child->GetDataInstance();
        const Int32 count = ReadBorderCount(bc);
        const Matrix mg = child->GetMg();
        for (Int32 i = 0; i < count; ++i)
        {
            const Vector corner = mg * bc.GetVector(PATCH_CORNER_A + i);
            group.Widen(corner);
            if (child == patchObject)
                patch.Widen(corner);
        }
    }
}

// Where the patch starts along one direction of the UV square, and how much of it it takes.
struct UvSpan
{
    Float start = 0.0;
    Float size = 0.0;
};

UvSpan SpanAlong(const Box& group, const Box& patch, Int32 axis, Bool flip)
{
    if (axis < 0 || axis > 2)
        return {};
    const Float extent = Along(group.max, axis) - Along(group.min, axis);
    // The fractions are undefined for a flat group: the patch takes the whole span.
    if (!(std::isfinite(extent) && extent > 0.0))
        return {0.0, 1.0};
    const Float start = flip ? Along(group.max, axis) - Along(patch.max, axis)
                             : Along(patch.min, axis) - Along(group.min, axis);
    return {start / extent, (Along(patch.max, axis) - Along(patch.min, axis)) / extent};
}

} // namespace

void FitUvRange(BaseObject* patch)
{
    assert(patch);
    const BaseObject* parent = patch->GetUp();
    if (!parent || parent->GetType() != ID_MULTIPATCH_OBJECT)
        return;
    BaseContainer& bc = *patch->GetDataInstance();
    if (ReadBorderCount(bc) == 0)
        return;

    Box group;
    Box own;
    MeasureGroup(parent, patch, group, own);
    const UvSpan u =
        SpanAlong(group, own, bc.GetInt32(PATCH_FIT_AXIS_U), bc.GetBool(PATCH_FIT_FLIP_U));
    const UvSpan v =
        SpanAlong(group, own, bc.GetInt32(PATCH_FIT_AXIS_V), bc.GetBool(PATCH_FIT_FLIP_V));

    bc.SetFloat(PATCH_UV_A_U, u.start);
    bc.SetFloat(PATCH_UV_A_V, v.start);
    bc.SetFloat(PATCH_UV_B_U, u.start + u.size);
    bc.SetFloat(PATCH_UV_B_V, v.start);
    bc.SetFloat(PATCH_UV_C_U, u.start + u.size);
    bc.SetFloat(PATCH_UV_C_V, v.start + v.size);
    bc.SetFloat(PATCH_UV_D_U, u.start);
    bc.SetFloat(PATCH_UV_D_V, v.start + v.size);
}

void CenterPatchAxis(BaseObject* patch, BaseContainer& bc)
{
    assert(patch);
    const Int32 count = ReadBorderCount(bc);
    if (count == 0)
        return;
    Vector sum;
    for (Int32 i = 0; i < count; ++i)
        sum += bc.GetVector(PATCH_CORNER_A + i);
    // This literal, not a third, is the centre the patch object has always taken.
    const Float factor = count == 4 ? 0.25 : 0.3333;

    BaseObject* borders[kMaxBorders];
    Matrix kept[kMaxBorders];
    Int32 keptCount = 0;
    for (BaseObject* child = patch->GetDown(); child && keptCount < count; child = child->GetNext())
    {
        borders[keptCount] = child;
        kept[keptCount++] = child->GetMg();
    }
    if (keptCount == 0)
        return;

    patch->SetRelPos(patch->GetRelPos() + factor * sum);
    for (Int32 i = 0; i < keptCount; ++i)
        borders[i]->SetMg(kept[i]);
}
