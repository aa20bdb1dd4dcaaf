/*
 * Finds the later patch side that coincides with a given side among the children of a MultiPatch.
 * The children are first read into an array with one entry each, then an index over that array
 * sorts the sides by point count, length and first x, and each search narrows to a short run of
 * keys by bisection. The result, including the advance of the object index, is that of a plain
 * walk through the entries in child order. The index keeps a pointer to the array, so the array
 * must outlive it and stay unchanged between building and searching.
 */
#include "multipatch/neighbour_search.h"

#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"
#include "main/geometry_helpers.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{

// The key search must reach at least as far as the comparison in SidesMatch, or it would skip
// sides that match.
constexpr Float kMatchEpsilon = 0.01;
// Sizes the key block in Build, so no patch may offer more sides than this.
constexpr Int32 kMostSides = 4;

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

// Pairs the k-th child with border block k and stops when either runs out. It counts up from the
// entry's own childCount, so the entry must be freshly reset; a final childCount below borderCount
// marks a patch with missing border children.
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
    // A border may be stored running backwards, so its ends are sorted here; t0 and t1 are not,
    // and must come in rising order.
    const Float c = std::min(start, end);
    const Float d = std::max(start, end);
    if (std::abs(c - t0) < kMatchEpsilon && std::abs(d - t1) < kMatchEpsilon)
        return true;
    // For 0 to 0.5, a range of 0.4 to 1 matches, but 0.495 to 1 does not, as it overlaps by only
    // 0.005.
    return t1 > c && t0 < d && std::abs(t1 - c) > kMatchEpsilon && std::abs(d - t0) > kMatchEpsilon;
}

// The tests are free of side effects; the ones that tell most sides apart come first.
Bool SidesMatch(const SeamSide& a, const SeamSide& b, Float t0, Float t1)
{
    // First is compared with first and last with last, so a side stored in the opposite direction
    // is not matched. The second point separates sides that share both ends but leave the first
    // one differently.
    return a.pointCount == b.pointCount && a.length == b.length &&
           VectorEqual(a.firstPoint, b.firstPoint, kMatchEpsilon) &&
           VectorEqual(a.lastPoint, b.lastPoint, kMatchEpsilon) &&
           VectorEqual(a.secondPoint, b.secondPoint, kMatchEpsilon) &&
           RangesMatch(t0, t1, b.start, b.end) && MatricesEqual(a.childMg, b.childMg);
}

} // namespace

SeamPatch* ReadSeamPatches(const BaseObject* multipatch, Int32& count)
{
    assert(multipatch);
    // Set before the early exits, so that a null answer comes with a count of 0, both without
    // children and when memory is short.
    count = 0;
    const Int32 children = CountChildren(multipatch);
    if (children == 0)
        return nullptr;
    // Each entry is set whole below.
    SeamPatch* patches = NewMem<SeamPatch>(children);
    if (!patches)
        return nullptr;
    SeamPatch* entry = patches;
    // Children of other types get an entry too, so an entry's index is the child's position below
    // the MultiPatch.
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

Bool NeighbourIndex::Build(const SeamPatch* patches, Int32 count)
{
    assert(patches && count >= 1);
    patches_ = patches;
    count_ = count;
    keyCount_ = 0;
    // Widened before multiplying, so that a large count cannot overflow 32 bits.
    keys_ = AllocHostBlock<Key>(Int64(kMostSides) * count);
    mergedBefore_ = AllocHostBlock<Int32>(Int64(count) + 1);
    stop_ = AllocHostBlock<Int32>(Int64(count) + 1);
    if (!keys_ || !mergedBefore_ || !stop_)
        return false;
    for (Int32 b = 0; b < count; ++b)
    {
        const SeamPatch& patch = patches[b];
        const Bool merged = IsMergedEntry(patch);
        // Element b holds the number of merged entries before entry b. Element 0 is not written
        // here, so the block has to arrive zero-filled.
        mergedBefore_[b + 1] = mergedBefore_[b] + (merged ? 1 : 0);
        const Int32 offered = merged ? std::min(patch.layout.borderCount, patch.childCount) : 0;
        for (Int32 i = 0; i < offered; ++i)
        {
            // A NaN x would also break the ordering that the sort relies on. The y needs no such
            // test, as the search rejects a NaN there.
            const SeamSide& side = patch.sides[i];
            // A first point off the finite range is within reach of none.
            if (std::isfinite(side.firstPoint.x))
                keys_[keyCount_++] =
                    Key{side.pointCount, side.length, side.firstPoint.x, side.firstPoint.y, b, i};
        }
    }
    // Filled from the back, element b names the first entry from b on that is merged but short of
    // border children, or count if there is none. With five entries of which only entry 3 is
    // short, the table reads 3, 3, 3, 3, 5, 5.
    stop_[count] = count;
    for (Int32 b = count - 1; b >= 0; --b)
    {
        const SeamPatch& patch = patches[b];
        const Bool ends = IsMergedEntry(patch) && patch.childCount < patch.layout.borderCount;
        stop_[b] = ends ? b : stop_[b + 1];
    }
    std::sort(keys_.get(), keys_.get() + keyCount_,
              [](const Key& p, const Key& q)
              {
                  return std::tie(p.pointCount, p.length, p.firstX, p.patch, p.side) <
                         std::tie(q.pointCount, q.length, q.firstX, q.patch, q.side);
              });
    return true;
}

// Answers the index of the first matching patch after start, or -1 with sideY untouched. Passing
// an answer back as start continues with the patches behind it.
Int32 FindNeighbourPatchSide(const NeighbourIndex& index, const SearchedSide& searched, Int32 start,
                             Int32& objectIndex, Int32& sideY)
{
    const SeamPatch* patches = index.patches_;
    assert(patches && searched.patch >= 0 && searched.patch < index.count_);
    assert(start >= searched.patch && start < index.count_);
    const SeamPatch& a = patches[searched.patch];
    assert(searched.side >= 0 && searched.side < a.childCount);
    const SeamSide& x = a.sides[searched.side];
    // The walk through the later entries would end at this one.
    const Int32 stop = index.stop_[start + 1];

    // The sides with x's point count and length whose first point's x is within reach lie in
    // one run of the keys: the difference falls as the key's x grows.
    using Key = NeighbourIndex::Key;
    const Key* keys = index.keys_.get();
    const Key* end = keys + index.keyCount_;
    const Key* k = std::partition_point(
        keys, end,
        [&](const Key& key)
        {
            if (key.pointCount != x.pointCount || key.length != x.length)
                return std::tie(key.pointCount, key.length) < std::tie(x.pointCount, x.length);
            return x.firstPoint.x - key.firstX > kMatchEpsilon;
        });
    Int32 b = -1;
    // Keys in the run are ordered by x, not by patch, so the whole run is visited and the smallest
    // patch and side pair kept. After a match at patch 7 side 0, patch 5 side 2 is still tested,
    // while patch 7 side 1 is skipped.
    for (; k < end && k->pointCount == x.pointCount && k->length == x.length &&
           std::abs(x.firstPoint.x - k->firstX) <= kMatchEpsilon;
         ++k)
    {
        if (k->patch <= start || k->patch > stop ||
            (b >= 0 && std::pair(k->patch, k->side) > std::pair(b, sideY)) ||
            !(std::abs(x.firstPoint.y - k->firstY) <= kMatchEpsilon))
            continue;
        if (SidesMatch(x, patches[k->patch].sides[k->side], searched.t0, searched.t1))
        {
            b = k->patch;
            sideY = k->side;
        }
    }
    // One for start, and one for each merged entry the walk would pass over.
    const Int32 reached = b >= 0 ? b : stop;
    // The entry reached is not counted itself. With start 2, a match at 5 and one merged entry
    // among 3 and 4, the index grows by 2. It advances without a match as well.
    objectIndex += 1 + index.mergedBefore_[reached] - index.mergedBefore_[start + 1];
    return b;
}
