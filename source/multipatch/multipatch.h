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
    // Draws nothing: DRAWRESULT_SKIP in every pass.
    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
    // The cache: the merged mesh of the children, or null without one.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;

    Int32 lastCutDirty[4];  // the cut links' dirty counts at the last build; -1 forces one
    Int32 lastProfileDirty; // the same for the cap profile link
    Float lastSubdivFactor; // the subdivision factor the child patches were last marked for
};

// Registers MultiPatch (the third registration).
Bool RegisterMultiPatch();
