/*
 * Welds the borders that patches share within the merged points and, when given a seam list,
 * records the welds that took. A run goes through Read, WeldAll and FinishRecords in that order,
 * the last only after success. WeldAll picks each first patch, WeldPatch lists the points of each
 * of its borders, WeldSide looks for later patches on the same side, and WeldPair matches and
 * welds the two rows. Two numberings run side by side: the index into patches, and the number of
 * the merged object, which selects the offsets.
 */
#include "multipatch/seam_stage.h"

#include "multipatch/build_errors.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/neighbour_search.h"
#include "multipatch/stored_counts.h"

#include <algorithm>
#include <cassert>

namespace
{

// Keeps references and pointers to the caller's data, which must outlive it. It owns old_, hence
// no copying: a second destructor would free the same array again.
class SeamStage
{
  public:
    SeamStage(BaseContainer& bc, const SeamPatch* patches, Int32 patchCount,
              const MergedPoints& merged, SeamPointList* seams)
        : bc_(bc), patches_(patches), patchCount_(patchCount), merged_(merged), seams_(seams)
    {
    }
    ~SeamStage() { DeleteMem(old_); }
    SeamStage(const SeamStage&) = delete;
    SeamStage& operator=(const SeamStage&) = delete;

    // Indexes the children's sides and reads the old seams while seams are on; false when
    // memory is short.
    Bool Read(const BaseDocument* doc)
    {
        // Built even with seams off, because the welding itself searches it.
        if (!index_.Build(patches_, patchCount_))
            return false;
        oldCount_ = seams_ ? ReadSeamCount(bc_) : 0;
        // ReadSeamRecords needs a count of at least 1; with none, old_ stays null and every seam
        // gets the settings of a new one.
        if (oldCount_ < 1)
            return true;
        old_ = ReadSeamRecords(bc_, doc, oldCount_);
        return old_ != nullptr;
    }

    // Welds the borders of each first patch in turn; the last merged object is never one.
    Bool WeldAll(BaseThread* thread, Int32& error)
    {
        Int32 k = 0;
        for (Int32 i = 0; i < patchCount_ && k < merged_.objectCount - 1; ++i)
        {
            const SeamPatch& child = patches_[i];
            if (IsMergedEntry(child))
            {
                // An entry without a patch or with an empty share of the points is not welded, but
                // still uses up its object number, so k rises either way.
                if (child.patch && merged_.offsets[k] < merged_.offsets[k + 1] &&
                    !WeldPatch(i, k, error))
                    return false;
                ++k;
            }
            if (thread && thread->TestBreak())
            {
                error = MULTIPATCH_ERROR_STOPPED;
                return false;
            }
        }
        return true;
    }

    // Removes what the previous build recorded beyond the seams found now.
    void FinishRecords()
    {
        // With seams off the container is left as it is, so the stored seams and their settings
        // survive for a later build.
        if (!seams_)
            return;
        RemoveStaleSeams(bc_, seamCount_, oldCount_);
        bc_.SetInt32(MULTIPATCH_SEAM_COUNT, seamCount_);
    }

  private:
    // The patch's share of the merged points is what its layout holds.
    Bool HoldsLayout(Int32 object, const PatchLayout& layout) const
    {
        assert(object >= 0 && object < merged_.objectCount);
        // Reads the offset after the object's own, so offsets holds one entry more than there are
        // objects.
        const Int64 share = Int64(merged_.offsets[object + 1]) - merged_.offsets[object];
        return share == LayoutPointCount(layout);
    }

    // Patch a, merged object k, as the first patch of its welds.
    Bool WeldPatch(Int32 a, Int32 k, Int32& error)
    {
        const SeamPatch& patch = patches_[a];
        const PatchLayout& layout = patch.layout;
        // On a mismatch the patch is skipped without failing the build: indices worked out from
        // the layout would not fit its share of the points.
        if (!HoldsLayout(k, layout))
            return true;
        // One list serves all borders of the patch, so it is sized for the longer direction: u = 4
        // and v = 7 give 8 entries.
        Int32* list = NewMemClear<Int32>(std::max(layout.u, layout.v) + Int64(1));
        if (!list)
            return false;
        Bool ok = true;
        for (Int32 x = 0; ok && x < layout.borderCount; ++x)
        {
            // Borders before x have been welded by now and stay so.
            if (x >= patch.childCount)
            {
                error = MULTIPATCH_ERROR_BORDER_CHILDREN;
                ok = false;
                break;
            }
            const SeamSide& side = patch.sides[x];
            // A side may be stored running either way; the search gets its span with the lower end
            // first, so 3 to 1 becomes 1 to 3.
            const SearchedSide searched{a, x, std::min(side.start, side.end),
                                        std::max(side.start, side.end)};
            const Int32 count =
                BuildBorderIndexList(layout, x, merged_.offsets[k], BorderListOrder::Own, list);
            ok = WeldSide(searched, k, list, count);
        }
        DeleteMem(list);
        return ok;
    }

    // Welds one side of the first patch to each later patch that shares it, in turn.
    Bool WeldSide(const SearchedSide& searched, Int32 k, const Int32* listA, Int32 countA)
    {
        Int32 objectIndex = k;
        Int32 start = searched.patch;
        Int32 sideY = 0;
        for (;;)
        {
            const Int32 b = FindNeighbourPatchSide(index_, searched, start, objectIndex, sideY);
            if (b < 0)
                return true;
            // objectIndex and sideY belong to the hit b. A neighbour that does not hold its layout
            // is passed over, and the search still moves on from it.
            if (HoldsLayout(objectIndex, patches_[b].layout) &&
                !WeldPair(searched, listA, countA, b, objectIndex, sideY))
                return false;
            start = b;
        }
    }

    Bool WeldPair(const SearchedSide& searched, const Int32* listA, Int32 countA, Int32 b,
                  Int32 objectIndex, Int32 sideY)
    {
        const PatchLayout& layout = patches_[b].layout;
        Int32* listB = NewMemClear<Int32>(BorderListLength(layout, sideY));
        if (!listB)
            return false;
        const Int32 countB = BuildBorderIndexList(layout, sideY, merged_.offsets[objectIndex],
                                                  BorderListOrder::Opposite, listB);
        assert(countA >= 2 && countB >= 2);
        const BorderRows rows{merged_.points, merged_.uvws, listA, countA, listB, countB};
        const WeldRange range = MatchBorderRows(rows);
        // The weld comes first in the condition, so it happens with or without a seam list, and
        // the points recorded are read after it.
        if (WeldBorderRows(rows, range) && seams_)
        {
            const SeamPatch& a = patches_[searched.patch];
            const WeldedSeam seam{
                a.object, a.sides[searched.side].child, patches_[b].object, a.normal, rows, range};
            // The answer is not used: a seam refused for lack of room stays welded and merely goes
            // unrecorded.
            RecordSeam(bc_, seam, old_, oldCount_, *seams_, seamCount_);
        }
        DeleteMem(listB);
        return true;
    }

    BaseContainer& bc_;
    const SeamPatch* patches_;
    Int32 patchCount_;
    NeighbourIndex index_;
    const MergedPoints& merged_;
    SeamPointList* seams_;
    SeamRecord* old_ = nullptr;
    Int32 oldCount_ = 0;
    // The number the next recorded seam gets, and in the end the count that is stored.
    Int32 seamCount_ = 0;
};

} // namespace

// On false, error is set here for a stop or a border without a child; when memory is short it
// keeps the value passed in.
Bool WeldSharedBorders(const BaseDocument* doc, BaseObject* multipatch, const SeamPatch* patches,
                       Int32 patchCount, const MergedPoints& merged, SeamPointList* seams,
                       BaseThread* thread, Int32& error)
{
    assert(multipatch && patches && patchCount >= 1 && merged.points && merged.offsets);
    SeamStage stage(*multipatch->GetDataInstance(), patches, patchCount, merged, seams);
    if (!stage.Read(doc) || !stage.WeldAll(thread, error))
        return false;
    stage.FinishRecords();
    return true;
}
