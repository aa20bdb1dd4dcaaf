/*
 * Keeps a document's layers as siblings below a hidden root that is created with the first layer,
 * and ties nodes to layers through a link in their container. A layer is found only through the
 * document that holds it, and once a layer is freed the nodes linked to it have none. Solo is
 * worked out on each read of the applied data.
 */
#include "host/scene/layer.h"

#include "host/memory/memory.h"
#include "host/scene/document.h"

namespace
{

// The hidden node above a document's layers; it ties them to the document.
class LayerRoot : public BaseList2D
{
  public:
    explicit LayerRoot(BaseDocument* doc) : BaseList2D(0) { SetOwnerDocument(doc); }
    C4DAtom* GetClone(Int32) const override { return nullptr; }
};

Bool IsAnyLayerSolo(const LayerObject* first)
{
    for (const LayerObject* layer = first; layer; layer = layer->GetNext())
        if (layer->GetRawData().solo)
            return true;
    return false;
}

} // namespace

LayerObject* LayerObject::Alloc()
{
    void* block = HostAllocClear(sizeof(LayerObject));
    return block ? new (block) LayerObject() : nullptr;
}

void LayerObject::Free(LayerObject*& layer)
{
    if (!layer)
        return;
    layer->Remove();
    DeleteObj(layer);
}

C4DAtom* LayerObject::GetClone(Int32) const
{
    LayerObject* copy = Alloc();
    if (!copy)
        return nullptr;
    CopyBaseTo(copy);
    // This data_ is the layer's own LayerData, not the container that CopyBaseTo has copied.
    copy->data_ = data_;
    return copy;
}

void LayerObject::SetLayerData(const LayerData& data)
{
    data_ = data;
    SetDirty(DIRTYFLAGS::DATA);
}

const LayerData& LayerObject::GetAppliedData() const
{
    // The result lives in applied_ and is overwritten by the next call on this layer. With A solo
    // and B not, B gets view and render false while A keeps its flags.
    applied_ = data_;
    const GeListNode* parent = GetUp();
    const auto* first = parent ? static_cast<const LayerObject*>(parent->GetDown()) : this;
    if (!data_.solo && IsAnyLayerSolo(first))
        applied_.view = applied_.render = false;
    return applied_;
}

const LayerData* BaseList2D::GetLayerData(const BaseDocument* doc, Bool rawdata) const
{
    const LayerObject* layer = GetLayerObject(doc);
    if (!layer)
        return nullptr;
    return rawdata ? &layer->GetRawData() : &layer->GetAppliedData();
}

void BaseList2D::SetLayerObject(LayerObject* layer)
{
    if (layer)
        data_.SetLink(ID_LAYER_LINK, layer);
    else
        data_.RemoveData(ID_LAYER_LINK);
    SetDirty(DIRTYFLAGS::DATA);
}

// Null for a link to a layer of another document, as GetLink checks where the target belongs.
LayerObject* BaseList2D::GetLayerObject(const BaseDocument* doc) const
{
    const GeData* value = data_.GetDataPointer(ID_LAYER_LINK);
    const BaseLink* link = value ? value->GetBaseLink() : nullptr;
    return link ? dynamic_cast<LayerObject*>(link->GetLink(doc)) : nullptr;
}

LayerObject* BaseDocument::AddLayer(const String& name)
{
    if (!layerRoot_)
        layerRoot_.reset(new LayerRoot(this));
    LayerObject* layer = LayerObject::Alloc();
    if (!layer)
        return nullptr;
    layer->SetName(name);
    layer->InsertUnderLast(layerRoot_.get());
    return layer;
}

LayerObject* BaseDocument::GetFirstLayer() const
{
    return layerRoot_ ? static_cast<LayerObject*>(layerRoot_->GetDown()) : nullptr;
}
