#include "cage/patch_creation.h"

#include "cage/cage_settings.h"
#include "cage/cage_subdivisions.h"
#include "cage/patch_orientation.h"
#include "corvella/corvella_ids.h"
#include "corvella/instances.h"
#include "main/plugin_ids.h"

#include <cassert>
#include <cmath>

namespace
{

constexpr Float kPhongAngle = 1.0471975511965976; // 60 degrees

struct Parent
{
    BaseObject* object = nullptr; // null: the top level
    Matrix inverse;               // of its global matrix
};

// The parent of the new patches; false when a new MultiPatch cannot be allocated.
Bool ChooseParent(BaseDocument* doc, const CageSettings& settings, Parent& parent)
{
    if (settings.multiPatch)
    {
        BaseObject* multiPatch = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
        if (!multiPatch)
            return false;
        doc->InsertObject(multiPatch, nullptr, nullptr, false);
        doc->AddUndo(UNDOTYPE_NEWOBJ, multiPatch);
        multiPatch->SetPhong(true, true, kPhongAngle);
        parent.object = multiPatch;
    }
    else
    {
        BaseObject* active = doc->GetActiveObject();
        if (active && active->GetType() == ID_MULTIPATCH_OBJECT)
            parent.object = active;
    }
    if (parent.object)
        parent.inverse = InvertMatrix(parent.object->GetMg());
    return true;
}

void SetEnableFlags(const BaseContainer& bc, CagePatchArray& patches)
{
    for (Int32 i = 0; i < patches.GetCount(); ++i)
        patches[i].flags = PatchEnabled(bc, i) ? 0 : CAGEPATCH_DISABLED;
}

// An Instance of every side's spline under patch, side by side (backward for a reversed
// patch), each with its border hints; false when a side's spline is gone. A failed
// Instance goes unnoticed: the next one then takes the first place.
Bool AddBorders(BaseDocument* doc, BaseObject* patch, const CagePatch& cell,
                const CageSplineArray& splines)
{
    const Bool reversed = (cell.flags & CAGEPATCH_REVERSED) != 0;
    BaseContainer& data = *patch->GetDataInstance();
    BaseObject* previous = nullptr;
    for (Int32 m = 0; m < cell.sides; ++m)
    {
        const Int32 k = reversed ? cell.sides - 1 - m : m;
        assert(cell.sideSpline[k] >= 0 && cell.sideSpline[k] < splines.GetCount());
        SplineObject* spline = splines[cell.sideSpline[k]].spline;
        if (!spline)
            return false;
        previous = CreateInstanceOf(doc, patch, previous, spline);
        const Float direction = static_cast<Float>(cell.sideDir[k]);
        data.SetFloat(PatchHintId(PATCH_HINT_START, m),
                      reversed ? cell.sideEnd[k] : cell.sideStart[k]);
        data.SetFloat(PatchHintId(PATCH_HINT_END, m),
                      reversed ? cell.sideStart[k] : cell.sideEnd[k]);
        data.SetFloat(PatchHintId(PATCH_HINT_DIRECTION, m), reversed ? -direction : direction);
        data.SetInt32(PatchHintId(PATCH_HINT_MODE, m), 0);
    }
    return true;
}

Bool AutomaticSubdivisions(const CageSettings& settings)
{
    return settings.autoSubdiv && std::isfinite(settings.segmentLength) &&
           settings.segmentLength > 0.0;
}

// The cage's U and V, or the counts from the side lengths: swapped for a reversed
// four-sided cell; for a three-sided one with the three-quad layout, U made even and the
// layout switched on in the patch.
void SetSubdivisions(BaseObject* patch, const CagePatch& cell, const CageSettings& settings)
{
    BaseContainer& data = *patch->GetDataInstance();
    CageSubdivisions counts = PatchSubdivisions(cell, settings);
    if (AutomaticSubdivisions(settings))
    {
        if (cell.sides == 4 && (cell.flags & CAGEPATCH_REVERSED))
            counts = {counts.v, counts.u};
        else if (cell.sides == 3 && settings.triangleQuads)
        {
            counts.u &= ~1;
            data.SetBool(PATCH_TRIANGLE_QUADS, true);
        }
    }
    data.SetInt32(PATCH_SUBDIV_U, counts.u);
    data.SetInt32(PATCH_SUBDIV_V, counts.v);
}

// Patch i of the cage as a new patch object after previous under the parent; null when it
// cannot be allocated or a side's spline is gone (an object made stays).
BaseObject* CreatePatchObject(BaseDocument* doc, const Parent& parent, BaseObject* previous,
                              const Matrix& cageMatrix, const CagePatch& cell, Int32 i,
                              const CageSplineArray& splines, const CageSettings& settings)
{
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    if (!patch)
        return nullptr;
    doc->InsertObject(patch, parent.object, previous, true);
    doc->AddUndo(UNDOTYPE_NEWOBJ, patch);
    patch->SetRelPos(parent.inverse * (cageMatrix * cell.centre));
    patch->SetPhong(true, true, kPhongAngle);
    if (!AddBorders(doc, patch, cell, splines))
        return nullptr;
    SetSubdivisions(patch, cell, settings);
    patch->SetName(String("Patch ") + String::IntToString(i + 1));
    return patch;
}

} // namespace

Bool CreatePatchObjects(BaseDocument* doc, BaseObject* op, const CageSplineArray& splines,
                        CagePatchArray& patches)
{
    assert(doc && op);
    const BaseContainer& bc = *op->GetDataInstance();
    const CageSettings settings = ReadCageSettings(bc);
    const Matrix cageMatrix = op->GetMg();

    Parent parent;
    if (!ChooseParent(doc, settings, parent))
        return false;
    SetEnableFlags(bc, patches);
    if (!OrientPatches(patches, settings.flip))
        return false;

    BaseObject* previous = nullptr;
    for (Int32 i = 0; i < patches.GetCount(); ++i)
    {
        if (patches[i].flags & CAGEPATCH_DISABLED)
            continue;
        previous =
            CreatePatchObject(doc, parent, previous, cageMatrix, patches[i], i, splines, settings);
        if (!previous)
            return false;
    }
    return true;
}
