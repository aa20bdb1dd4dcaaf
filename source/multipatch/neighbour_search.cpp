#include "multipatch/neighbour_search.h"

#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"
#include "main/geometry_helpers.h"
#include "main/plugin_ids.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace
{

constexpr Float kMatchEpsilon = 0.01;

Int32 CountChildren(const BaseObject* op)
{
    Int32 count = 0;
    for (const BaseObject* child = op->GetDown(); child; child = child->GetNext())
        ++count;
    return count;
}

void ReadSide(const BaseContainer& bc, Int32 k, BaseObject* child, SeamSide& side)
{
    side.child = child;
    side.childMg = child->GetMg();
    side.start = bc.GetFloat(PatchBorderId(PATCH_BORDER_START, k));
    side.end = bc.GetFloat(PatchBorderId(PATCH_BORDER_END, k));
    side.pointCount = bc.GetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, k));
    side.length = bc.GetInt32(PatchBorderId(PATCH_BORDER_LENGTH, k));
    side.firstPoint = bc.GetVector(PatchBorderId(PATCH_BORDER_FIRST_POINT, k));
    side.secondPoint = bc.GetVector(PatchBorderId(PATCH_BORDER_SECOND_POINT, k));
    side.lastPoint = bc.GetVector(PatchBorderId(PATCH_BORDER_LAST_POINT, k));
}

void ReadPatch(const BaseObject& op, SeamPatch& patch)
{
    const BaseContainer& bc = *op.GetDataInstance();
    PatchLayout& layout = patch.layout;
    layout.borderCount = ReadBorderCount(bc);
    layout.u = bc.GetInt32(PATCH_USED_SUBDIV_U);
    layout.v = layout.borderCount == 3 ? layout.u : bc.GetInt32(PATCH_USED_SUBDIV_V);
    layout.quadLayout = bc.GetInt32(PATCH_QUAD_LAYOUT);
    patch.normal = bc.GetVector(PATCH_NORMAL);
    BaseObject* child = op.GetDown();
    for (; child && patch.childCount < layout.borderCount; child = child->GetNext())
    {
        ReadSide(bc, patch.childCount, child, patch.sides[patch.childCount]);
        ++patch.childCount;
    }
}

Bool MatricesEqual(const Matrix& a, const Matrix& b)
{
    return VectorEqual(a.off, b.off, kMatchEpsilon) && VectorEqual(a.v1, b.v1, kMatchEpsilon) &&
           VectorEqual(a.v2, b.v2, kMatchEpsilon) && VectorEqual(a.v3, b.v3, kMatchEpsilon);
}

// The same range within 0.01 at both ends, or an overlap of more than 0.01 at both ends.
Bool RangesMatch(Float t0, Float t1, Float start, Float end)
{
    const Float c = std::min(start, end);
    const Float d = std::max(start, end);
    if (std::abs(c - t0) < kMatchEpsilon && std::abs(d - t1) < kMatchEpsilon)
        return true;
    return t1 > c && t0 < d && std::abs(t1 - c) > kMatchEpsilon && std::abs(d - t0) > kMatchEpsilon;
}

// The tests are free of side effects; the ones that tell most sides apart come first. Every
// side is compared with the sides of all later patches, and most differ in their first point:
// its x, tested in place, turns them away before the full test.
Bool SidesMatch(const SeamSide& a, const SeamSide& b, Float t0, Float t1)
{
    return a.pointCount == b.pointCount && a.length == b.length &&
           std::abs(a.firstPoint.x - b.firstPoint.x) <= kMatchEpsilon &&
           VectorEqual(a.firstPoint, b.firstPoint, kMatchEpsilon) &&
           VectorEqual(a.lastPoint, b.lastPoint, kMatchEpsilon) &&
           VectorEqual(a.secondPoint, b.secondPoint, kMatchEpsilon) &&
           RangesMatch(t0, t1, b.start, b.end) && MatricesEqual(a.childMg, b.childMg);
}

} // namespace

SeamPatch* ReadSeamPatches(const BaseObject* multipatch, Int32& count)
{
    assert(multipatch);
    count = 0;
    const Int32 children = CountChildren(multipatch);
    if (children == 0)
        return nullptr;
    SeamPatch* patches = NewMemClear<SeamPatch>(children);
    if (!patches)
        return nullptr;
    SeamPatch* entry = patches;
    for (BaseObject* child = multipatch->GetDown(); child; child = child->GetNext(), ++entry)
    {
        *entry = SeamPatch();
        entry->object = child;
        entry->enabled = child->GetDeformMode();
        entry->polygonObject = child->GetType() == Opolygon;
        entry->patch = child->GetType() == ID_CORVELLA_OBJECT;
        if (entry->patch)
            ReadPatch(*child, *entry);
    }
    count = children;
    return patches;
}

Int32 FindNeighbourPatchSide(const SeamPatch* patches, Int32 count, const SearchedSide& searched,
                             Int32 start, Int32& objectIndex, Int32& sideY)
{
    assert(patches && searched.patch >= 0 && searched.patch < count);
    const SeamPatch& a = patches[searched.patch];
    assert(searched.side >= 0 && searched.side < a.childCount);
    const SeamSide& x = a.sides[searched.side];
    ++objectIndex;
    for (Int32 b = start + 1; b < count; ++b)
    {
        const SeamPatch& candidate = patches[b];
        // A switched-off polygon object is still merged, so it keeps its place in the index.
        if (!candidate.enabled && !candidate.polygonObject)
            continue;
        const Int32 n = candidate.layout.borderCount;
        for (Int32 i = 0; i < n; ++i)
        {
            if (i >= candidate.childCount)
                return -1;
            if (SidesMatch(x, candidate.sides[i], searched.t0, searched.t1))
            {
                sideY = i;
                return b;
            }
        }
        ++objectIndex;
    }
    return -1;
}
