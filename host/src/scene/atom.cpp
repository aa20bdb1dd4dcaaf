/*
 * Keeps the node tree of a scene, the dirty counters of its nodes and the registry through which
 * links find them. Tree edits relink the neighbours of a node and then mark each node above as
 * changed. A BaseList2D enters a process-wide map under its serial when built and leaves it when
 * destroyed. A BaseLink stores that serial instead of a pointer, so a link to a deleted node
 * resolves to null. The map is guarded by its own mutex, while the tree links and dirty counters
 * are changed here without a lock.
 */
#include "host/scene/atom.h"

#include "host/memory/memory.h"
#include "host/plugins/plugins.h"
#include "host/scene/document.h"
#include "host/scene/object.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace
{

std::atomic<UInt64> g_dirtyClock{0};
std::atomic<HostMessageObserver> g_messageObserver{nullptr};
std::atomic<UInt64> g_nextSerial{1};

struct SerialRegistry
{
    std::mutex mutex;
    std::unordered_map<UInt64, BaseList2D*> nodes;
};

SerialRegistry& Serials()
{
    static SerialRegistry* registry = new SerialRegistry; // outlives every node
    return *registry;
}

bool Has(DIRTYFLAGS flags, DIRTYFLAGS bit)
{
    return (static_cast<UInt32>(flags) & static_cast<UInt32>(bit)) != 0;
}

} // namespace

C4DAtom::~C4DAtom() = default;

void HostSetMessageObserver(HostMessageObserver observer)
{
    g_messageObserver = observer;
}

Bool C4DAtom::Message(Int32 id, void* data)
{
    // The observer is loaded once into a local, so it cannot turn null between the test and the
    // call when another thread resets it. It sees the message before the node does.
    if (HostMessageObserver observer = g_messageObserver.load())
        observer(this, id, data);
    if (id == MSG_UPDATE)
        SetDirty(DIRTYFLAGS::DATA);
    return MessageImpl(id, data);
}

Bool C4DAtom::MessageImpl(Int32, void*)
{
    return true;
}

// Flags given together share one tick: with the clock at 7, MATRIX | DATA sets both counters to 8
// and leaves the others alone.
void C4DAtom::SetDirty(DIRTYFLAGS flags)
{
    // Each change takes a fresh tick of one clock, so sums of counters never repeat.
    const UInt64 tick = ++g_dirtyClock;
    if (Has(flags, DIRTYFLAGS::MATRIX))
        dirtyMatrix_ = tick;
    if (Has(flags, DIRTYFLAGS::DATA))
        dirtyData_ = tick;
    if (Has(flags, DIRTYFLAGS::SELECT))
        dirtySelect_ = tick;
    if (Has(flags, DIRTYFLAGS::CACHE))
        dirtyCache_ = tick;
    if (Has(flags, DIRTYFLAGS::CHILDREN))
        dirtyChildren_ = tick;
}

Bool C4DAtom::GetParameter(const DescID&, GeData&, Int32) const
{
    return false;
}

Bool C4DAtom::SetParameter(const DescID&, const GeData&, Int32)
{
    return false;
}

GeListNode::~GeListNode()
{
    // Remove moves down_ on to the next sibling, so the loop ends once the last child is gone.
    while (GeListNode* child = down_)
    {
        child->Remove();
        DeleteObj(child);
    }
    Remove();
}

GeListNode* GeListNode::GetDownLast() const
{
    GeListNode* node = down_;
    while (node && node->next_)
        node = node->next_;
    return node;
}

// Only the topmost node's ownerDoc_ counts, so a node belongs to a document as long as its chain
// of parents ends at a node tied to one.
BaseDocument* GeListNode::GetDocument() const
{
    const GeListNode* node = this;
    while (node->up_)
        node = node->up_;
    return node->ownerDoc_;
}

void GeListNode::InsertUnder(GeListNode* parent)
{
    // A node that still has a place must be taken out with Remove first; otherwise the call does
    // nothing.
    if (!parent || up_ || pred_ || next_)
        return;
    next_ = parent->down_;
    if (next_)
        next_->pred_ = this;
    parent->down_ = this;
    up_ = parent;
    parent->MarkChildrenDirty();
}

void GeListNode::InsertUnderLast(GeListNode* parent)
{
    if (!parent)
        return;
    if (GeListNode* last = parent->GetDownLast())
        InsertAfter(last);
    else
        InsertUnder(parent);
}

void GeListNode::InsertBefore(GeListNode* node)
{
    if (!node || node == this || up_ || pred_ || next_)
        return;
    up_ = node->up_;
    pred_ = node->pred_;
    next_ = node;
    if (pred_)
        pred_->next_ = this;
    else if (up_)
        up_->down_ = this;
    node->pred_ = this;
    if (up_)
        up_->MarkChildrenDirty();
}

void GeListNode::InsertAfter(GeListNode* node)
{
    if (!node || node == this || up_ || pred_ || next_)
        return;
    up_ = node->up_;
    pred_ = node;
    next_ = node->next_;
    if (next_)
        next_->pred_ = this;
    node->next_ = this;
    if (up_)
        up_->MarkChildrenDirty();
}

void GeListNode::Remove()
{
    // The parent is kept before up_ is cleared, as it has to be marked after the unlinking. The
    // node's own children stay below it.
    GeListNode* parent = up_;
    if (pred_)
        pred_->next_ = next_;
    else if (up_)
        up_->down_ = next_;
    if (next_)
        next_->pred_ = pred_;
    up_ = pred_ = next_ = nullptr;
    if (parent)
        parent->MarkChildrenDirty();
}

void GeListNode::MarkChildrenDirty()
{
    // A change below a node is a change of each node above it.
    for (GeListNode* node = this; node; node = node->up_)
        node->SetDirty(DIRTYFLAGS::CHILDREN);
}

Bool GeListNode::MessageImpl(Int32 id, void* data)
{
    return nodeData_ ? nodeData_->Message(this, id, data) : true;
}

// Serials start at 1, which leaves 0 free to mean a link without a target.
BaseList2D::BaseList2D(Int32 type) : GeListNode(type), serial_(g_nextSerial++)
{
    SerialRegistry& reg = Serials();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.nodes[serial_] = this;
}

BaseList2D::~BaseList2D()
{
    SerialRegistry& reg = Serials();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.nodes.erase(serial_);
}

BaseList2D* BaseList2D::FindBySerial(UInt64 serial)
{
    // The lock covers only the lookup; the pointer is good for as long as the node lives.
    SerialRegistry& reg = Serials();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const auto it = reg.nodes.find(serial);
    return it == reg.nodes.end() ? nullptr : it->second;
}

// Moves the node to a given serial, so that links holding that number reach it; links with its
// former serial no longer do. Zero and a serial held by another node are refused.
Bool BaseList2D::TakeSerial(UInt64 serial)
{
    SerialRegistry& reg = Serials();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (serial == serial_)
        return true;
    if (serial == 0 || reg.nodes.count(serial))
        return false;
    reg.nodes.erase(serial_);
    serial_ = serial;
    reg.nodes[serial_] = this;
    return true;
}

void BaseList2D::SetName(const String& name)
{
    name_ = name;
}

void BaseList2D::SetData(const BaseContainer& bc)
{
    data_ = bc;
    SetDirty(DIRTYFLAGS::DATA);
}

Bool BaseList2D::GetParameter(const DescID& id, GeData& out, Int32) const
{
    // Only the first level of the id is looked up.
    const GeData* d = data_.GetDataPointer(id[0].id);
    if (!d)
        return false;
    out = *d;
    return true;
}

Bool BaseList2D::SetParameter(const DescID& id, const GeData& value, Int32)
{
    data_.SetData(id[0].id, value);
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

Bool C4DAtom::CopyTo(C4DAtom*, Int32) const
{
    return false;
}

Bool BaseList2D::CopyTo(C4DAtom* dest, Int32 flags) const
{
    // Both flags are required, since this copy does not touch the children or branches of either
    // node.
    constexpr Int32 kKept = COPYFLAGS_NO_HIERARCHY | COPYFLAGS_NO_BRANCHES;
    auto* target = dynamic_cast<BaseList2D*>(dest);
    if (!target || target == this || target->GetType() != GetType() || (flags & kKept) != kKept)
        return false;
    const Int32 bits = target->bits_;
    CopyBaseTo(target);
    if (flags & COPYFLAGS_NO_BITS)
        target->bits_ = bits;
    target->SetDirty(DIRTYFLAGS::DATA);
    if (!nodeData_ || !target->nodeData_)
        return true;
    return nodeData_->CopyTo(target->nodeData_, this, target, flags);
}

// The serial is not copied, so links to dest still find dest.
void BaseList2D::CopyBaseTo(BaseList2D* dest) const
{
    dest->name_ = name_;
    dest->data_ = data_;
    dest->bits_ = bits_;
}

void BaseList2D::ExchangeBaseWith(BaseList2D& other)
{
    std::swap(name_, other.name_);
    std::swap(data_, other.data_);
    std::swap(bits_, other.bits_);
}

BaseLink* BaseLink::Alloc()
{
    return NewObjClear<BaseLink>();
}

void BaseLink::Free(BaseLink*& link)
{
    DeleteObj(link);
}

BaseList2D* BaseLink::GetLink(const BaseDocument* doc) const
{
    BaseList2D* target = ForceGetLink();
    if (!doc || !target || target->GetDocument() != doc)
        return nullptr;
    return target;
}

BaseList2D* BaseLink::ForceGetLink() const
{
    return serial_ ? BaseList2D::FindBySerial(serial_) : nullptr;
}
