/*
 * Gives connected patches a consistent orientation by spreading it from the first enabled patch
 * across shared edges. The settled and reversed bits in each patch's flags carry the state between
 * passes, and passes repeat until one finds nothing unsettled or settles nothing new.
 */
#include "cage/patch_orientation.h"

#include "main/geometry_helpers.h"

namespace
{

// Corners closer than this in every coordinate are one corner.
constexpr Float kCornerTolerance = 0.01;

Bool IsSettled(const CagePatch& patch)
{
    return (patch.flags & CAGEPATCH_SETTLED) != 0;
}

Bool IsReversed(const CagePatch& patch)
{
    return (patch.flags & CAGEPATCH_REVERSED) != 0;
}

void Settle(CagePatch& patch, Bool reversed)
{
    patch.flags |= CAGEPATCH_SETTLED;
    if (reversed)
        patch.flags |= CAGEPATCH_REVERSED;
    else
        patch.flags &= ~CAGEPATCH_REVERSED;
}

// Settles patch j by every edge it shares with the settled patch k, the last one deciding.
void MatchEdges(CagePatch& j, const CagePatch& k)
{
    // The mask wraps corner 4 to 0 on a four-sided patch; on a three-sided one the last edge runs
    // from corner[2] to corner[3].
    for (Int32 m = 0; m < j.sides; ++m)
    {
        const Vector& a = j.corner[m];
        const Vector& b = j.corner[(m + 1) & 3];
        for (Int32 e = 0; e < k.sides; ++e)
        {
            const Vector& c = k.corner[e];
            const Vector& d = k.corner[(e + 1) & 3];
            // Neighbours that agree run along their common edge in opposite directions. If both go
            // from P to Q, j must get the opposite of k's reversal; if j goes from Q to P, it
            // takes k's.
            if (VectorEqual(a, c, kCornerTolerance) && VectorEqual(b, d, kCornerTolerance))
                Settle(j, !IsReversed(k));
            else if (VectorEqual(b, c, kCornerTolerance) && VectorEqual(a, d, kCornerTolerance))
                Settle(j, IsReversed(k));
        }
    }
}

struct PassResult
{
    Bool metUnsettled = false;
    Bool settledAny = false;
};

PassResult SettlingPass(CagePatchArray& patches)
{
    PassResult result;
    const Int32 n = patches.GetCount();
    // Patch 0 can be left out: it is either disabled or the starting patch that OrientPatches has
    // already settled.
    for (Int32 j = 1; j < n; ++j)
    {
        CagePatch& patch = patches[j];
        if ((patch.flags & CAGEPATCH_DISABLED) || IsSettled(patch))
            continue;
        result.metUnsettled = true;
        // Patches settled earlier in this pass already count, so a chain in list order settles in
        // one pass, while one against it needs several.
        for (Int32 k = 0; k < n; ++k)
            if (k != j && IsSettled(patches[k]))
                MatchEdges(patch, patches[k]);
        result.settledAny = result.settledAny || IsSettled(patch);
    }
    return result;
}

} // namespace

Bool OrientPatches(CagePatchArray& patches, Bool flip)
{
    const Int32 n = patches.GetCount();
    Int32 first = 0;
    while (first < n && (patches[first].flags & CAGEPATCH_DISABLED))
        ++first;
    if (first == n)
        return false;
    // Bits are only added here, so the flags must come in without old settled or reversed bits;
    // CreatePatchObjects resets them first.
    patches[first].flags |= CAGEPATCH_SETTLED | (flip ? CAGEPATCH_REVERSED : 0);

    // The product is formed in 64 bits, since 50000 patches would already exceed Int32.
    const Int64 maxPasses = static_cast<Int64>(n) * n;
    for (Int64 pass = 0; pass < maxPasses; ++pass)
    {
        const PassResult result = SettlingPass(patches);
        // Enabled patches with no chain of shared edges to the first one stay unsettled, and the
        // answer is still true.
        if (!result.metUnsettled || !result.settledAny)
            break;
    }
    return true;
}
