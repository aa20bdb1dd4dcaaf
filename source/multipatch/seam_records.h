// The seams a build records: the seam parameters of the MultiPatch, which the attribute
// manager shows as a checkbox and two sliders per seam, and the seam point list, which the
// seam edges and the seam bevel read.
//
// A seam's identity across builds is the triple (first patch, its border child on the seam,
// second patch): while a build finds the same triple again, the seam keeps the user's
// enable, start and end, even when its number changes.
#pragma once

#include "multipatch/seam_weld.h"

#include "host/host.h"

// A seam of the previous build, its links resolved in the build's document (null when gone).
struct SeamRecord
{
    BaseObject* firstPatch = nullptr;
    BaseObject* borderChild = nullptr;
    BaseObject* secondPatch = nullptr;
    Bool enable = false;
    Float start = 0.0;
    Float end = 0.0;
};

// The welded positions of the recorded seams, each seam as a header entry followed by its c
// points: header (c + 0.2, start * c + 0.5, end * c + 0.5) for an enabled seam, (c + 0.2, -1,
// -1) for a disabled one. Readers truncate the header toward zero.
struct SeamPointList
{
    Vector* entries = nullptr;
    Int32 capacity = 0;
    Int32 used = 0;
};

// A weld to record: the three objects, the first patch's normal (PATCH_NORMAL), and the
// welded rows with the range the weld took.
struct WeldedSeam
{
    BaseObject* firstPatch = nullptr;
    BaseObject* borderChild = nullptr;
    BaseObject* secondPatch = nullptr;
    Vector normal;
    BorderRows rows;
    WeldRange range;
};

// The count seams of the previous build (count >= 1) in an array from the host allocator
// (freed with DeleteMem), or null when memory is short.
SeamRecord* ReadSeamRecords(const BaseContainer& bc, const BaseDocument* doc, Int32 count);

// Records the seam as seam number seamCount, unless 250 are recorded already or the list has
// no room for the range's points and a header: writes its parameters (the links, the label
// point at the middle of the range, the normal, the range's length as its point count, and
// the enable, start and end of the old record of the same triple, or false, 0 and 1 for a new
// seam), appends its points to the list (skipping a point equal to the one before it) and
// raises seamCount. Answers whether it recorded the seam. Needs a range the weld took (start
// below end).
Bool RecordSeam(BaseContainer& bc, const WeldedSeam& seam, const SeamRecord* old, Int32 oldCount,
                SeamPointList& list, Int32& seamCount);

// Removes the parameter blocks (5000 + 8s to 5007 + 8s) of the old seams from newCount to
// oldCount - 1; their label points and normals stay.
void RemoveStaleSeams(BaseContainer& bc, Int32 newCount, Int32 oldCount);
