// Layers: named sets of switches that objects (any BaseList2D) can be put on. The document
// owns its layers (BaseDocument::AddLayer); a node refers to its layer by a link stored in its
// container under ID_LAYER_LINK, so clones keep their layer.
#pragma once

#include "host/scene/atom.h"

enum : Int32
{
    Olayer = 5190,
    // The container key of a node's layer link (below the plug-ins' keys, which start at 1000).
    ID_LAYER_LINK = 990,
};

// A layer's switches, in the host's order.
struct LayerData
{
    Bool solo = false;
    Bool view = true;       // shown in the editor
    Bool render = true;     // rendered
    Bool manager = true;    // listed in the object manager
    Bool locked = false;    // not editable
    Bool generators = true; // generators build
    Bool deformers = true;  // deformers deform
    Bool expressions = true;
    Bool animation = true;
    Vector color{0.5, 0.5, 0.5};
};

class LayerObject : public BaseList2D
{
  public:
    // A new layer with the default switches, in no document; null when memory is short.
    static LayerObject* Alloc();
    static void Free(LayerObject*& layer);

    C4DAtom* GetClone(Int32 flags) const override;

    // The switches as set.
    const LayerData& GetRawData() const { return data_; }
    void SetLayerData(const LayerData& data);
    // The switches as they apply: while another layer of the document is solo and this one is
    // not, view and render read off.
    const LayerData& GetAppliedData() const;

    LayerObject* GetNext() const { return static_cast<LayerObject*>(GeListNode::GetNext()); }

  private:
    LayerObject() : BaseList2D(Olayer) {}

    LayerData data_;
    mutable LayerData applied_; // data_ with the document's solo state applied
};
