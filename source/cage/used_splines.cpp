/*
 * Builds the spline list of a cage from its children and finds an object's place in it. Each
 * collection starts anew, so indices and stamps taken from an earlier one need not hold
 * afterwards.
 */
#include "cage/used_splines.h"

#include "corvella/host_blocks.h"

#include <cassert>
#include <cstdint>

namespace
{

constexpr Int32 kStampId = 2000;

Bool IsUsedSpline(const BaseObject* child)
{
    return child->GetType() == Ospline && child->GetDeformMode();
}

Int32 StampOf(const BaseObject* child)
{
    // The step through UInt32 keeps the low 32 bits: address 0x180000010 gives 0x80000010, a
    // negative stamp.
    return static_cast<Int32>(static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(child)));
}

} // namespace

Bool CollectSplines(BaseObject* cage, CageSplineArray& splines)
{
    assert(cage);
    splines.Clear();
    LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
        return false;
    for (BaseObject* child = cage->GetDown(); child; child = child->GetNext())
    {
        if (!IsUsedSpline(child))
            continue;
        SplineObject* spline = static_cast<SplineObject*>(child);
        CageSpline* record = splines.AppendNew();
        if (!record)
            return false;
        record->spline = spline;
        record->stamp = StampOf(child);
        // The one length object is set up again for each spline, so its length must be read before
        // the next child.
        record->length = length->Init(spline, 0) ? length->GetLength() : 0.0;
        record->closed = spline->IsClosed();
        child->GetDataInstance()->SetInt32(kStampId, record->stamp);
    }
    return !splines.IsEmpty();
}

Int32 FindSplineIndex(const CageSplineArray& splines, const BaseObject* object)
{
    // A new record is zero-filled, so null could otherwise match one whose spline is not set.
    if (!object)
        return -1;
    for (Int32 i = 0; i < splines.GetCount(); ++i)
        if (splines[i].spline == object)
            return i;
    return -1;
}
