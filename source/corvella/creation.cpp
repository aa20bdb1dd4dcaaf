#include "corvella/creation.h"

#include "corvella/border_order.h"
#include "corvella/instances.h"
#include "corvella/naming.h"
#include "main/patch_tool_settings.h"

#include <cassert>
#include <memory>

namespace
{

constexpr Int32 kMaxBorders = 4;
constexpr Int32 kMinBorders = 3;
constexpr Float kPhongAngle = 1.0471975511965976; // 60 degrees

struct AtomArrayDeleter
{
    void operator()(AtomArray* array) const { AtomArray::Free(array); }
};
using AtomArrayPtr = std::unique_ptr<AtomArray, AtomArrayDeleter>;

// The first spline objects of the selection, at most four, in selection order; answers
// how many.
Int32 SelectedSplines(const AtomArray& active, SplineObject** splines)
{
    Int32 count = 0;
    for (Int32 i = 0; i < active.GetCount() && count < kMaxBorders; ++i)
    {
        C4DAtom* atom = active.GetIndex(i);
        if (atom && atom->GetType() == Ospline)
            splines[count++] = static_cast<SplineObject*>(atom);
    }
    return count;
}

// An Instance of each spline as the first children of patch, in list order; false when one
// cannot be made.
Bool InsertBorderInstances(BaseDocument* doc, BaseObject* patch, SplineObject* const* splines,
                           Int32 count)
{
    BaseObject* previous = nullptr;
    for (Int32 i = 0; i < count; ++i)
    {
        previous = CreateInstanceOf(doc, patch, previous, splines[i]);
        if (!previous)
            return false;
    }
    return true;
}

void NameAfterBorders(BaseObject* patch, SplineObject* const* splines, Int32 count)
{
    const BaseObject* objects[kMaxBorders];
    for (Int32 i = 0; i < count; ++i)
        objects[i] = splines[i];
    patch->SetName(BuildPatchName(objects, count));
}

} // namespace

void SetUpMenuCreatedPatch(BaseDocument* doc, BaseObject* patch)
{
    assert(patch);
    if (!doc)
        return;
    patch->SetPhong(true, true, kPhongAngle);

    const AtomArrayPtr active(AtomArray::Alloc());
    if (!active)
        return;
    doc->GetActiveObjects(*active, GETACTIVEOBJECTFLAGS_NONE);
    if (active->GetCount() < kMinBorders)
        return;
    SplineObject* splines[kMaxBorders];
    const Int32 count = SelectedSplines(*active, splines);
    if (count < kMinBorders)
        return;

    // Splines that cannot be measured keep the order they were selected in.
    OrderBorderSplines(splines, count);
    if (!InsertBorderInstances(doc, patch, splines, count))
        return;
    if (g_patchToolSettings.autoRename)
        NameAfterBorders(patch, splines, count);
}
