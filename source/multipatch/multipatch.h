// MultiPatch: a generator that merges its child patches and polygon objects into one mesh.
#pragma once

#include "host/host.h"

class MultiPatch : public ObjectData
{
  public:
    ~MultiPatch() override = default;

    // A new object from the host's zero-filling allocator, or null when memory is short.
    static NodeData* Alloc();
    // Writes the initial parameter values and forgets the links' dirty counts. Always true.
    Bool Init(GeListNode* node) override;
    // The messages the object reacts to; every other message is ignored. 13 (a document was read):
    // rewrites the version text. 18 (data: the DescriptionCommand): buttons 1030 and 1031 set or
    // clear the group subdivision switch of every direct child patch, after an undo step of the
    // object, inside a document only. 20 (a parameter was set): keeps the chamfer within 0 and 0.99
    // times the cap size, clears untriangulate under triangulate and the other region actions of a
    // deleting cut group, keeps each seam's start 0.01 below its end, and marks the direct child
    // patches changed when the subdivision factor changed. 22 (created from the menu; data: the
    // document): a Phong tag with a 60 degree limit, the selected patches (but one holding the
    // object) as the first children in selection order and, when anything was selected, the
    // settings (not the name) of the document's first MultiPatch when that is another one. 26
    // (data: the DescriptionCheckDragAndDrop): a cut link accepts a closed spline
    // (GetSplineFromLink) and sets its group's projection plane across the spline's least extent.
    // Messages 18, 22 and 26 without data do nothing. Always true.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    // The registered description with a checkbox per hole of the last build and, for each
    // recorded seam whose border child is in the active document, its checkbox and its start
    // and end sliders (stepped by the seam's welded length). False when the description cannot
    // be loaded (flags are then unchanged) or an entry is refused; the entries added before
    // stay.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    // Whether the element (first level of id) applies: the tolerances to their switches, the
    // cap settings to the cap mode, the seam bevel to seam mode 3, and a cut group's settings
    // to its link in the active document (the samples to an interpolated spline, each offset to
    // its switch). Every other element is enabled.
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, Int32 flags,
                      const BaseContainer* itemdesc) override;
    // In the handle pass (DRAWRESULT_SKIP in every other), only while op is the document's
    // active object, enabled and visible in the editor: the numbers of the holes of the last
    // build (holes and their numbers shown), and with seams and seam display on and a seam
    // count, the cache's selected edges in the seam red and the seam numbers.
    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
    // The cache: the merged mesh of the children, or null without one.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;

    Int32 lastCutDirty[4];  // the cut links' dirty counts at the last build; -1 forces one
    Int32 lastProfileDirty; // the same for the cap profile link
    Float lastSubdivFactor; // the subdivision factor the child patches were last marked for
};

// Registers MultiPatch (the third registration).
Bool RegisterMultiPatch();
