// The scene's node classes: C4DAtom (type, dirty counts, messages, parameters),
// GeListNode (the tree), BaseList2D (name, container, bits), and BaseLink (a weak
// reference to a BaseList2D that resolves within a document).
#pragma once

#include "host/core/descid.h"
#include "host/data/container.h"

class BaseDocument;
class LayerObject;
class NodeData;
struct LayerData;

enum class DIRTYFLAGS : UInt32
{
    NONE = 0,
    MATRIX = 2,
    DATA = 4,
    SELECT = 8,
    CACHE = 16,
    CHILDREN = 32,
    ALL = 0xffffffff,
};
constexpr DIRTYFLAGS operator|(DIRTYFLAGS a, DIRTYFLAGS b)
{
    return static_cast<DIRTYFLAGS>(static_cast<UInt32>(a) | static_cast<UInt32>(b));
}

enum : Int32
{
    COPYFLAGS_NONE = 0,
    // CopyTo: the copy leaves the target's children, its bits and its tags as they are.
    COPYFLAGS_NO_HIERARCHY = 4,
    COPYFLAGS_NO_BITS = 16,
    COPYFLAGS_NO_BRANCHES = 128,
    DESCFLAGS_SET_NONE = 0,
    DESCFLAGS_GET_NONE = 0,
};

class C4DAtom;

// Test hook: called for every message delivered to any node, before the node handles it.
// Null removes the observer.
using HostMessageObserver = void (*)(const C4DAtom* node, Int32 id, void* data);
void HostSetMessageObserver(HostMessageObserver observer);

class C4DAtom
{
  public:
    virtual ~C4DAtom();

    Int32 GetType() const { return type_; }
    // Delivers a message to the node's plug-in data (if any); answers its result, or true
    // for nodes without plug-in data.
    Bool Message(Int32 id, void* data = nullptr);
    // A count that changes whenever any of the chosen kinds of change happened. Inline, as
    // spline evaluations check it on every call.
    UInt64 GetDirty(DIRTYFLAGS flags) const
    {
        const auto has = [flags](DIRTYFLAGS bit)
        { return (static_cast<UInt32>(flags) & static_cast<UInt32>(bit)) != 0; };
        return (has(DIRTYFLAGS::MATRIX) ? dirtyMatrix_ : 0) +
               (has(DIRTYFLAGS::DATA) ? dirtyData_ : 0) +
               (has(DIRTYFLAGS::SELECT) ? dirtySelect_ : 0) +
               (has(DIRTYFLAGS::CACHE) ? dirtyCache_ : 0) +
               (has(DIRTYFLAGS::CHILDREN) ? dirtyChildren_ : 0);
    }
    // Marks the chosen kinds of change.
    void SetDirty(DIRTYFLAGS flags);
    // A copy (for objects: with children and tags), or null when memory is short.
    virtual C4DAtom* GetClone(Int32 flags) const = 0;
    // Copies this node's settings onto dest, a node of the same type, as flags say: nodes of
    // a list copy their name, container and plug-in members, and their bits unless
    // COPYFLAGS_NO_BITS. This host copies no hierarchy and no branches: flags must hold
    // COPYFLAGS_NO_HIERARCHY and COPYFLAGS_NO_BRANCHES. False otherwise, for another type,
    // for dest being this node, or when the plug-in's copy fails; dest is marked changed.
    virtual Bool CopyTo(C4DAtom* dest, Int32 flags) const;

    // Parameter access by description id; the first level names the container entry.
    virtual Bool GetParameter(const DescID& id, GeData& out, Int32 flags = 0) const;
    virtual Bool SetParameter(const DescID& id, const GeData& value, Int32 flags = 0);

  protected:
    explicit C4DAtom(Int32 type) : type_(type) {}
    C4DAtom(const C4DAtom&) = delete;
    C4DAtom& operator=(const C4DAtom&) = delete;
    virtual Bool MessageImpl(Int32 id, void* data);

    Int32 type_;

  private:
    UInt64 dirtyMatrix_ = 0, dirtyData_ = 0, dirtySelect_ = 0, dirtyCache_ = 0, dirtyChildren_ = 0;
};

class GeListNode : public C4DAtom
{
  public:
    ~GeListNode() override;

    GeListNode* GetUp() const { return up_; }
    GeListNode* GetDown() const { return down_; }
    GeListNode* GetDownLast() const;
    GeListNode* GetNext() const { return next_; }
    GeListNode* GetPred() const { return pred_; }
    // The document holding this node's tree, or null.
    virtual BaseDocument* GetDocument() const;

    // Tree edits. The node must not be in a tree already (Remove it first).
    void InsertUnder(GeListNode* parent);
    void InsertUnderLast(GeListNode* parent);
    void InsertBefore(GeListNode* node);
    void InsertAfter(GeListNode* node);
    // Takes the node (with its children) out of its tree; it is not freed.
    void Remove();

    // The plug-in data of a plug-in node, or null.
    NodeData* GetNodeData() const { return nodeData_; }
    template <typename T> T* GetNodeData() const { return static_cast<T*>(nodeData_); }

    // Host internal: the document that owns a top-level tree, set on its hidden root.
    void SetOwnerDocument(BaseDocument* doc) { ownerDoc_ = doc; }
    Bool IsDocumentRoot() const { return ownerDoc_ != nullptr; }

  protected:
    explicit GeListNode(Int32 type) : C4DAtom(type) {}
    Bool MessageImpl(Int32 id, void* data) override;
    void MarkChildrenDirty();

    NodeData* nodeData_ = nullptr;

  private:
    GeListNode* up_ = nullptr;
    GeListNode* down_ = nullptr;
    GeListNode* next_ = nullptr;
    GeListNode* pred_ = nullptr;
    BaseDocument* ownerDoc_ = nullptr;
};

class BaseList2D : public GeListNode
{
  public:
    ~BaseList2D() override;

    String GetName() const { return name_; }
    void SetName(const String& name);
    BaseContainer* GetDataInstance() { return &data_; }
    const BaseContainer* GetDataInstance() const { return &data_; }
    BaseContainer GetData() const { return data_; }
    void SetData(const BaseContainer& bc);
    // Object info flags (generator, input, spline-capable, ...).
    virtual Int32 GetInfo() const { return 0; }
    Bool GetBit(Int32 mask) const { return (bits_ & mask) != 0; }
    void SetBit(Int32 mask) { bits_ |= mask; }
    void DelBit(Int32 mask) { bits_ &= ~mask; }
    // A number unique to this node for the run of the process; links refer to it.
    UInt64 GetSerial() const { return serial_; }
    // The live node with that serial, or null.
    static BaseList2D* FindBySerial(UInt64 serial);
    // Host internal (undo): gives the node serial in place of its own, so that links to a
    // node that is gone find this one. False, and nothing changes, while another node holds
    // serial.
    Bool TakeSerial(UInt64 serial);

    // The switches of the node's layer in doc, or null without a layer (or without doc, or
    // when the layer is not doc's). With rawdata false, solo layers are applied: while any
    // layer of doc is solo, the others read as hidden. Defined with the layers.
    const LayerData* GetLayerData(const BaseDocument* doc, Bool rawdata = false) const;
    // Puts the node on a layer (null: on none).
    void SetLayerObject(LayerObject* layer);
    // The node's layer, resolved in doc, or null.
    LayerObject* GetLayerObject(const BaseDocument* doc) const;

    Bool GetParameter(const DescID& id, GeData& out, Int32 flags = 0) const override;
    Bool SetParameter(const DescID& id, const GeData& value, Int32 flags = 0) override;
    Bool CopyTo(C4DAtom* dest, Int32 flags) const override;

  protected:
    explicit BaseList2D(Int32 type);
    // Copies name, container and bits to dest.
    void CopyBaseTo(BaseList2D* dest) const;
    // Exchanges name, container and bits with other.
    void ExchangeBaseWith(BaseList2D& other);

    BaseContainer data_;

  private:
    String name_;
    Int32 bits_ = 0;
    UInt64 serial_;
};

class BaseLink
{
  public:
    BaseLink() = default;
    // A new link holder, or null when memory is short.
    static BaseLink* Alloc();
    static void Free(BaseLink*& link);

    void SetLink(const BaseList2D* target) { serial_ = target ? target->GetSerial() : 0; }
    // The target when it still exists and belongs to doc; null otherwise (or without doc).
    BaseList2D* GetLink(const BaseDocument* doc) const;
    // The target when it still exists, whatever document it is in.
    BaseList2D* ForceGetLink() const;
    UInt64 GetSerial() const { return serial_; }
    bool operator==(const BaseLink& b) const { return serial_ == b.serial_; }

  private:
    UInt64 serial_ = 0;
};
