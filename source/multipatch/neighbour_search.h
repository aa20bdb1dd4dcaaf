// The search for the patches that share a border: each side of a patch is compared with the
// sides of the later enabled patches under the same MultiPatch, through what their last
// builds left in their containers (border spline measures and end points, border ranges) and
// the global matrices of their border children.
//
// The comparisons grow with the square of the number of patches, so each patch's results are
// read once per build into a table of its own (ReadSeamPatches) and the search runs on it.
#pragma once

#include "multipatch/border_index_list.h"

#include "host/host.h"

// One side of a patch: its border child and the build results of that border.
struct SeamSide
{
    BaseObject* child = nullptr; // the patch's child of this place, null when missing
    Matrix childMg;
    Float start = 0.0; // PATCH_BORDER_START
    Float end = 0.0;   // PATCH_BORDER_END
    Int32 pointCount = 0;
    Int32 length = 0;
    Vector firstPoint;
    Vector secondPoint;
    Vector lastPoint;
};

// A direct child of the MultiPatch as the seam stage sees it.
struct SeamPatch
{
    BaseObject* object = nullptr;
    Bool enabled = false;       // its generator switch
    Bool polygonObject = false; // a plain polygon object
    Bool patch = false;         // a patch object; only then the rest is read:
    // Its grid: border count 3 or 4 (0 unless its last build succeeded), the used
    // subdivisions (three borders: v = u) and the layout flag.
    PatchLayout layout;
    Vector normal;        // PATCH_NORMAL
    Int32 childCount = 0; // its children, counted up to the border count
    SeamSide sides[4];    // the sides below the border count that have a child
};

// The sides of patch A being searched for.
struct SearchedSide
{
    Int32 patch = 0; // A's entry in the table
    Int32 side = 0;  // X, below A's border count and child count
    Float t0 = 0.0;  // A's border parameters of the side, t0 <= t1
    Float t1 = 0.0;
};

// Reads the direct children of multipatch in their order into a table from the host
// allocator (freed with DeleteMem) and sets count to their number; null when memory is short
// (count is then 0) and for no children.
SeamPatch* ReadSeamPatches(const BaseObject* multipatch, Int32& count);

// The next patch B after the entry start whose side matches A's side: both border children
// at the same global place (offset and axes within 0.01), the same spline point count and
// length, the same first, second and last spline points (within 0.01), and border ranges that
// are equal within 0.01 or overlap by more than 0.01 at both ends. Only merged entries count
// (enabled ones and polygon objects): objectIndex, the merged index of start on entry, is
// raised by one for each, ending on B's.
// Answers B's entry and sets sideY to its matching side, or -1 at the end of the table or at a
// patch with fewer children than its border count.
Int32 FindNeighbourPatchSide(const SeamPatch* patches, Int32 count, const SearchedSide& searched,
                             Int32 start, Int32& objectIndex, Int32& sideY);
