// The search for the patches that share a border: each side of a patch is compared with the
// sides of the later enabled patches under the same MultiPatch, through what their last
// builds left in their containers (border spline measures and end points, border ranges) and
// the global matrices of their border children.
//
// Compared with every later side, the search would grow with the square of the number of
// patches. So each patch's results are read once per build into a table of its own
// (ReadSeamPatches), and the sides of the table are indexed by the measures that must agree
// exactly and by their first point's x (NeighbourIndex): a search compares only the sides
// whose first point lies within reach.
#pragma once

#include "corvella/host_blocks.h"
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

// Whether the merge takes the entry (enabled, or a polygon object, which is merged even when
// switched off), so that it keeps its place in the merged index.
inline Bool IsMergedEntry(const SeamPatch& patch)
{
    return patch.enabled || patch.polygonObject;
}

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

// The sides of a table that a search can answer with, ordered for the search. An entry that
// is merged (enabled, or a polygon object) offers its sides below both its border count and
// its child count.
class NeighbourIndex
{
  public:
    // Indexes the table's count entries, which must outlive the index; false when memory is
    // short.
    Bool Build(const SeamPatch* patches, Int32 count);

  private:
    friend Int32 FindNeighbourPatchSide(const NeighbourIndex& index, const SearchedSide& searched,
                                        Int32 start, Int32& objectIndex, Int32& sideY);

    struct Key
    {
        Int32 pointCount;
        Int32 length;
        Float firstX;
        Float firstY; // turns most sides of the run away before their table entry is read
        Int32 patch;
        Int32 side;
    };

    const SeamPatch* patches_ = nullptr;
    Int32 count_ = 0;
    HostBlock<Key> keys_; // by point count, length, first point's x, entry and side
    Int32 keyCount_ = 0;
    HostBlock<Int32> mergedBefore_; // per entry and one more: the merged entries before it
    // Per entry: the first merged entry from it on with fewer children than its border count
    // (count when there is none), where a search ends.
    HostBlock<Int32> stop_;
};

// The next patch B after the entry start of the indexed table whose side matches A's side:
// both border children at the same global place (offset and axes within 0.01), the same
// spline point count and length, the same first, second and last spline points (within 0.01),
// and border ranges that are equal within 0.01 or overlap by more than 0.01 at both ends. Only
// merged entries count (enabled ones and polygon objects): objectIndex, the merged index of
// start on entry, is raised by one for each, ending on B's.
// Answers B's entry and sets sideY to its matching side (the first of B's that matches), or -1
// at the end of the table or at a patch with fewer children than its border count, as a walk
// through the later entries in order would.
Int32 FindNeighbourPatchSide(const NeighbourIndex& index, const SearchedSide& searched, Int32 start,
                             Int32& objectIndex, Int32& sideY);
