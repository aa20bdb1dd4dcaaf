// The seam stage of a MultiPatch build: on the merged points, every border that two patch
// children share is found and welded, so that the optimize after it makes the two rows of
// points one seam; while seams are on, each welded seam is also recorded (seam_records.h).
#pragma once

#include "multipatch/neighbour_search.h"
#include "multipatch/seam_records.h"

#include "host/host.h"

// The merge's output the stage works on.
struct MergedPoints
{
    Vector* points = nullptr;
    Vector* uvws = nullptr; // one per point while UVWs are on, else null
    // The first point of each merged object, in the order of the counted children, and the
    // total after them.
    const Int32* offsets = nullptr;
    Int32 objectCount = 0;
};

// Walks the children of multipatch, as patches (ReadSeamPatches, patchCount >= 1 entries) holds
// them, each counted child standing for one merged object in order, and welds each side of
// each patch that contributed points to the matching sides of the later enabled patches
// (neighbour_search.h). A patch whose share of the merged points is not the point count of
// its layout takes part in no weld. With seams (the seam point list; null while seams are off)
// each weld is recorded, the parameters of the previous build's seams beyond the new count
// are removed and MULTIPATCH_SEAM_COUNT is set. Answers false when the build must end: with
// error MULTIPATCH_ERROR_BORDER_CHILDREN for a patch with fewer children than its border
// count, MULTIPATCH_ERROR_STOPPED when the thread (if any) asks to stop after a child, and with
// error unchanged when memory is short. Welds and seams done before stay.
Bool WeldSharedBorders(const BaseDocument* doc, BaseObject* multipatch, const SeamPatch* patches,
                       Int32 patchCount, const MergedPoints& merged, SeamPointList* seams,
                       BaseThread* thread, Int32& error);
