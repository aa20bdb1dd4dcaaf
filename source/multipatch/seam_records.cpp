/*
 * Carries each seam's user settings from one build to the next and writes the seam point list.
 * ReadSeamRecords has to run before the first RecordSeam, which writes over the same parameter ids
 * that hold the old settings. RecordSeam looks its seam up among those old records, stores it
 * under the next free number and appends its points to the list. RemoveStaleSeams then clears the
 * numbers that the new build no longer reaches.
 */
#include "multipatch/seam_records.h"

#include "multipatch/multipatch_ids.h"

#include <algorithm>
#include <cassert>

namespace
{

// New seams take no part in the seam edges until the user switches them on.
constexpr SeamRecord kNewSeam{nullptr, nullptr, nullptr, false, 0.0, 1.0};

// The result refers into old or to kNewSeam, so it lasts no longer than the old array. With
// oldCount 0, old may be null; of several equal triples the first wins.
const SeamRecord& FindOldSeam(const WeldedSeam& seam, const SeamRecord* old, Int32 oldCount)
{
    for (Int32 i = 0; i < oldCount; ++i)
        if (old[i].firstPatch == seam.firstPatch && old[i].borderChild == seam.borderChild &&
            old[i].secondPatch == seam.secondPatch)
            return old[i];
    return kNewSeam;
}

// Appends the header and the points of the range, each point once where it repeats.
void AppendSeamPoints(const WeldedSeam& seam, const SeamRecord& settings, SeamPointList& list)
{
    // The header's slot is left open until the points are in, since c is known only once repeats
    // are dropped.
    const Int32 header = list.used;
    Int32 c = 0;
    for (Int32 i = seam.range.startA; i < seam.range.endA; ++i)
    {
        const Vector& p = seam.rows.points[seam.rows.a[i]];
        // entries[header + c] is the last point kept; without c > 0 the first point would be
        // compared with the header's own slot.
        if (c > 0 && list.entries[header + c] == p)
            continue;
        ++c;
        list.entries[header + c] = p;
    }
    const Float count = c;
    // The 0.5 makes the reader's truncation round to the nearest index: 11 points with start 0.25
    // and end 0.75 give (11.2, 3.25, 8.75), read as 11, 3 and 8, so points 3 to 7 are enabled.
    list.entries[header] = settings.enable ? Vector(count + 0.2, settings.start * count + 0.5,
                                                    settings.end * count + 0.5)
                                           : Vector(count + 0.2, -1.0, -1.0);
    list.used += c + 1;
}

} // namespace

SeamRecord* ReadSeamRecords(const BaseContainer& bc, const BaseDocument* doc, Int32 count)
{
    assert(count >= 1 && count <= kMultiPatchMaxStoredCount);
    SeamRecord* records = NewMemClear<SeamRecord>(count);
    if (!records)
        return nullptr;
    for (Int32 s = 0; s < count; ++s)
    {
        SeamRecord& record = records[s];
        record.firstPatch = bc.GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_PATCH, s), doc);
        record.borderChild = bc.GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, s), doc);
        record.secondPatch = bc.GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_NEIGHBOUR, s), doc);
        record.enable = bc.GetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, s));
        record.start = bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s));
        record.end = bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, s));
    }
    return records;
}

Bool RecordSeam(BaseContainer& bc, const WeldedSeam& seam, const SeamRecord* old, Int32 oldCount,
                SeamPointList& list, Int32& seamCount)
{
    const WeldRange& range = seam.range;
    assert(range.startA < range.endA && range.endA <= seam.rows.countA);
    const Int32 length = range.endA - range.startA;
    // Tested before anything is written, so a refused seam leaves container, list and count alone.
    // The room asked for assumes no repeats, and one entry stays free: with capacity 10 and 4
    // used, a length of 4 fits and 5 does not. Int64 keeps the sum from overflowing.
    if (seamCount >= kMultiPatchMaxSeams || Int64(list.used) + length + 1 >= list.capacity)
        return false;

    const Int32 s = seamCount;
    bc.SetLink(MultiPatchSeamId(MULTIPATCH_SEAM_PATCH, s), seam.firstPatch);
    bc.SetLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, s), seam.borderChild);
    bc.SetLink(MultiPatchSeamId(MULTIPATCH_SEAM_NEIGHBOUR, s), seam.secondPatch);
    const Int32 middle = std::min(range.startA + length / 2, range.endA - 1);
    bc.SetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, s),
                 seam.rows.points[seam.rows.a[middle]]);
    bc.SetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_NORMAL, s), seam.normal);
    // Repeated points count here, so this can exceed the c of the list's header.
    bc.SetInt32(MultiPatchSeamId(MULTIPATCH_SEAM_POINTS, s), std::max(length, 1));

    // Taken from the old records, not from bc, where an earlier seam of this build may already
    // have replaced them.
    const SeamRecord& settings = FindOldSeam(seam, old, oldCount);
    bc.SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, s), settings.enable);
    bc.SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s), settings.start);
    bc.SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, s), settings.end);

    AppendSeamPoints(seam, settings, list);
    ++seamCount;
    return true;
}

void RemoveStaleSeams(BaseContainer& bc, Int32 newCount, Int32 oldCount)
{
    // Walks the ids by number, so the enable id must stay the lowest of a seam's block and the
    // patch id the highest.
    for (Int32 s = newCount; s < oldCount; ++s)
        for (Int32 id = MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, s);
             id <= MultiPatchSeamId(MULTIPATCH_SEAM_PATCH, s); ++id)
            bc.RemoveData(id);
}
