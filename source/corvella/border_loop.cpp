/*
 * Changes the order of a patch's border children and carries the data stored per border along with
 * them. The children are moved first and the message is sent; then the ranges and curves follow in
 * the container. How much data moves depends on the stored border count, not on the number of
 * children, so a patch without a valid count gets its children moved and its data left alone.
 */
#include "corvella/border_loop.h"

#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"

#include <cassert>
#include <optional>
#include <utility>

namespace
{

constexpr Int32 kMaxBorders = 4;

// The values a border carries with it.
struct BorderData
{
    Float start = 0.0;
    Float end = 0.0;
    std::optional<GeData> curve; // empty when the border has none
};

BorderData TakeBorderData(BaseContainer& bc, Int32 k)
{
    BorderData data;
    data.start = bc.GetFloat(PatchRangeStartId(k));
    data.end = bc.GetFloat(PatchRangeEndId(k));
    // The curve is moved out of the container, so every border taken from must be written again
    // with PutBorderData.
    if (GeData* curve = bc.GetDataPointerW(PatchSpacingId(k)))
        data.curve = std::move(*curve);
    return data;
}

void PutBorderData(BaseContainer& bc, Int32 k, BorderData&& data)
{
    bc.SetFloat(PatchRangeStartId(k), data.start);
    bc.SetFloat(PatchRangeEndId(k), data.end);
    // Without the removal, a border that receives no curve would keep the one of the border stored
    // there before.
    if (data.curve)
        bc.SetData(PatchSpacingId(k), std::move(*data.curve));
    else
        bc.RemoveData(PatchSpacingId(k));
}

void SwapBorderData(BaseContainer& bc, Int32 a, Int32 b)
{
    // Both borders are taken before either is written, since writing one overwrites what the other
    // needs.
    BorderData first = TakeBorderData(bc, a);
    BorderData second = TakeBorderData(bc, b);
    PutBorderData(bc, a, std::move(second));
    PutBorderData(bc, b, std::move(first));
}

} // namespace

void ReverseBorderLoop(BaseDocument* doc, BaseObject* op)
{
    assert(doc && op);
    BaseObject* children[kMaxBorders];
    Int32 count = 0;
    for (BaseObject* child = op->GetDown(); child && count < kMaxBorders; child = child->GetNext())
        children[count++] = child;
    if (count < 3)
        return;

    // Exchanging the second and the last is enough to reverse the loop: of four, the first and
    // third keep their places.
    std::swap(children[1], children[count - 1]);
    for (Int32 i = 0; i < count; ++i)
        children[i]->Remove();
    // Each goes in first, so the last of the new order goes in first.
    for (Int32 i = count - 1; i >= 0; --i)
        doc->InsertObject(children[i], op, nullptr, false);
    op->Message(MSG_UPDATE);

    BaseContainer& bc = *op->GetDataInstance();
    const Int32 borderCount = ReadBorderCount(bc);
    if (borderCount >= 3)
        SwapBorderData(bc, 1, borderCount - 1);
}

void RotateBorderLoop(BaseDocument* doc, BaseObject* op)
{
    assert(doc && op);
    BaseObject* last = op->GetDownLast();
    if (!last)
        return;
    last->Remove();
    doc->InsertObject(last, op, nullptr, false);
    op->Message(MSG_UPDATE);

    BaseContainer& bc = *op->GetDataInstance();
    const Int32 borderCount = ReadBorderCount(bc);
    if (borderCount < 3)
        return;
    RotateBorderData(bc, 0, borderCount - 1);
    if (borderCount == 4)
    {
        // One step of rotation puts borders 0 and 2 in the places of 1 and 3, so the two counts
        // change places with them. Both are read before either is written.
        const Int32 u = bc.GetInt32(PATCH_SUBDIV_U);
        const Int32 v = bc.GetInt32(PATCH_SUBDIV_V);
        bc.SetInt32(PATCH_SUBDIV_U, v);
        bc.SetInt32(PATCH_SUBDIV_V, u);
    }
}

void RotateBorderData(BaseContainer& bc, Int32 first, Int32 last)
{
    assert(first >= 0 && first <= last && last < kMaxBorders);
    BorderData kept = TakeBorderData(bc, last);
    // Runs downwards so that each border is read before it is overwritten. For 0 to 3, border 3 is
    // kept aside, 2 goes to 3, 1 to 2, 0 to 1, and the kept data to 0.
    for (Int32 k = last; k > first; --k)
        PutBorderData(bc, k, TakeBorderData(bc, k - 1));
    PutBorderData(bc, first, std::move(kept));
}
