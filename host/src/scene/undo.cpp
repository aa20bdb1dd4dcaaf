#include "host/scene/undo.h"

#include "host/scene/document.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace
{

// The node with that serial while it is in doc, or null.
BaseList2D* NodeInDocument(const BaseDocument& doc, UInt64 serial)
{
    BaseList2D* node = serial ? BaseList2D::FindBySerial(serial) : nullptr;
    return node && node->GetDocument() == &doc ? node : nullptr;
}

BaseObject* ObjectInDocument(const BaseDocument& doc, UInt64 serial)
{
    return dynamic_cast<BaseObject*>(NodeInDocument(doc, serial));
}

} // namespace

// What one AddUndo recorded. Applying a record exchanges the document's state with the one
// it holds, so that the record then holds the state it replaced: undo and redo are the same
// operation, run over a step's records in opposite orders.
class UndoRecord
{
  public:
    virtual ~UndoRecord() = default;
    virtual void Apply(BaseDocument& doc) = 0;
};

class UndoStep
{
  public:
    std::vector<std::unique_ptr<UndoRecord>> records;
};

namespace
{

// UNDOTYPE_CHANGE_SMALL: the container of one node.
class ContainerRecord final : public UndoRecord
{
  public:
    explicit ContainerRecord(const BaseList2D& node)
        : serial_(node.GetSerial()), data_(*node.GetDataInstance())
    {
    }

    void Apply(BaseDocument& doc) override
    {
        BaseList2D* node = NodeInDocument(doc, serial_);
        if (!node)
            return;
        std::swap(*node->GetDataInstance(), data_);
        node->SetDirty(DIRTYFLAGS::DATA);
    }

  private:
    UInt64 serial_;
    BaseContainer data_;
};

// UNDOTYPE_HOST_POINTS: the geometry of one object, kept in a copy without children.
class GeometryRecord final : public UndoRecord
{
  public:
    // The record of op, or null when memory is short.
    static std::unique_ptr<GeometryRecord> Capture(const BaseObject& op)
    {
        auto* copy = static_cast<BaseObject*>(op.GetClone(COPYFLAGS_NONE));
        if (!copy)
            return nullptr;
        while (BaseObject* child = copy->GetDown())
            BaseObject::Free(child);
        auto record = std::make_unique<GeometryRecord>();
        record->serial_ = op.GetSerial();
        record->copy_ = copy;
        return record;
    }
    ~GeometryRecord() override { BaseObject::Free(copy_); }

    void Apply(BaseDocument& doc) override
    {
        if (BaseObject* op = ObjectInDocument(doc, serial_))
            op->ExchangeGeometryWith(*copy_);
    }

  private:
    UInt64 serial_ = 0;
    BaseObject* copy_ = nullptr;
};

// UNDOTYPE_NEWOBJ: an inserted object. Applied while the object is in the document it takes
// the object out with its children and keeps it; applied again it puts it back in its place.
// UNDOTYPE_DELETEOBJ starts where that ends: holding a copy of the object about to go.
class NewObjectRecord final : public UndoRecord
{
  public:
    explicit NewObjectRecord(const BaseObject& op) : serial_(op.GetSerial()) {}
    ~NewObjectRecord() override { BaseObject::Free(held_); }

    // The record of op about to be removed, or null when memory is short.
    static std::unique_ptr<NewObjectRecord> ForDeletion(const BaseObject& op)
    {
        auto* copy = static_cast<BaseObject*>(op.GetClone(COPYFLAGS_NONE));
        if (!copy)
            return nullptr;
        auto record = std::make_unique<NewObjectRecord>(op);
        record->held_ = copy;
        record->parentSerial_ = op.GetUp() ? op.GetUp()->GetSerial() : 0;
        record->predSerial_ = op.GetPred() ? op.GetPred()->GetSerial() : 0;
        CollectSerials(op, record->serials_);
        return record;
    }

    void Apply(BaseDocument& doc) override
    {
        if (held_)
            PutBack(doc);
        else
            TakeOut(doc);
    }

  private:
    static void CollectSerials(const BaseObject& op, std::vector<UInt64>& serials)
    {
        serials.push_back(op.GetSerial());
        for (const BaseObject* child = op.GetDown(); child; child = child->GetNext())
            CollectSerials(*child, serials);
    }

    // A copy takes the serials of the nodes it stands for, in tree order, where they are free.
    static void TakeSerials(BaseObject& op, const std::vector<UInt64>& serials, size_t& next)
    {
        if (next < serials.size())
            op.TakeSerial(serials[next++]);
        for (BaseObject* child = op.GetDown(); child; child = child->GetNext())
            TakeSerials(*child, serials, next);
    }

    void TakeOut(const BaseDocument& doc)
    {
        BaseObject* op = ObjectInDocument(doc, serial_);
        if (!op)
            return;
        parentSerial_ = op->GetUp() ? op->GetUp()->GetSerial() : 0;
        predSerial_ = op->GetPred() ? op->GetPred()->GetSerial() : 0;
        op->Remove();
        held_ = op;
    }

    void PutBack(BaseDocument& doc)
    {
        size_t next = 0;
        TakeSerials(*held_, serials_, next);
        serials_.clear();
        BaseObject* parent = ObjectInDocument(doc, parentSerial_);
        BaseObject* pred = ObjectInDocument(doc, predSerial_);
        if (pred && pred->GetUp() != parent)
            pred = nullptr;
        doc.InsertObject(held_, parent, pred);
        held_ = nullptr;
    }

    UInt64 serial_;
    UInt64 parentSerial_ = 0;
    UInt64 predSerial_ = 0;
    BaseObject* held_ = nullptr;
    std::vector<UInt64> serials_; // a copy's to take, until it is put back
};

// UNDOTYPE_CHANGE: an object with everything below it, kept as copies of each node, each
// out of any tree, with the serial of the node it stands for and the index of its parent's
// entry (entries in tree order, the object first).
class HierarchyRecord final : public UndoRecord
{
  public:
    struct Entry
    {
        UInt64 serial = 0;
        Int32 parent = -1;
        BaseObject* node = nullptr;
    };

    // The record of op, or null when memory is short.
    static std::unique_ptr<HierarchyRecord> Capture(const BaseObject& op)
    {
        auto* copy = static_cast<BaseObject*>(op.GetClone(COPYFLAGS_NONE));
        if (!copy)
            return nullptr;
        auto record = std::make_unique<HierarchyRecord>();
        record->Flatten(op, copy, -1);
        record->DetachAll();
        return record;
    }

    ~HierarchyRecord() override
    {
        for (Entry& entry : entries_)
            BaseObject::Free(entry.node);
    }

    // The object takes its recorded state; each recorded node below it is the live node of
    // its serial where that is still below the object (taking the recorded state), else the
    // recorded copy, which takes the serial back; live nodes below it that the record does
    // not hold leave the tree. The record then holds what was there before, in the same form.
    void Apply(BaseDocument& doc) override
    {
        BaseObject* root = ObjectInDocument(doc, entries_.front().serial);
        if (!root)
            return;
        const std::vector<Entry> current = DetachDescendants(root);
        std::unordered_map<UInt64, size_t> pool;
        for (size_t i = 1; i < current.size(); ++i)
            pool.emplace(current[i].serial, i);

        std::vector<BaseObject*> placed(entries_.size(), nullptr);
        std::vector<BaseObject*> heldFor(current.size(), nullptr); // what keeps each state
        root->ExchangeState(*entries_.front().node);
        placed[0] = root;
        heldFor[0] = entries_.front().node;
        for (size_t i = 1; i < entries_.size(); ++i)
        {
            const Entry& entry = entries_[i];
            const auto live = pool.find(entry.serial);
            if (live != pool.end())
            {
                BaseObject* node = current[live->second].node;
                node->ExchangeState(*entry.node);
                heldFor[live->second] = entry.node;
                placed[i] = node;
            }
            else
            {
                placed[i] = entry.node;
                entry.node->TakeSerial(entry.serial);
                entry.node->SetDirty(DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
            }
            placed[i]->InsertUnderLast(placed[static_cast<size_t>(entry.parent)]);
        }

        std::vector<Entry> before = current;
        for (size_t i = 0; i < before.size(); ++i)
            before[i].node = heldFor[i] ? heldFor[i] : current[i].node;
        entries_ = std::move(before);
    }

  private:
    // Pairs each node below original with its copy, in tree order.
    void Flatten(const BaseObject& original, BaseObject* copy, Int32 parent)
    {
        const Int32 index = static_cast<Int32>(entries_.size());
        entries_.push_back({original.GetSerial(), parent, copy});
        BaseObject* copyChild = copy->GetDown();
        for (const BaseObject* child = original.GetDown(); child && copyChild;
             child = child->GetNext(), copyChild = copyChild->GetNext())
            Flatten(*child, copyChild, index);
    }

    // Takes every copy out of the copied tree, the deepest first.
    void DetachAll()
    {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            it->node->Remove();
    }

    // The nodes below root in tree order (root first, as entry 0), each taken out of the
    // tree.
    static std::vector<Entry> DetachDescendants(BaseObject* root)
    {
        std::vector<Entry> nodes;
        Collect(root, -1, nodes);
        for (size_t i = nodes.size(); i-- > 1;)
            nodes[i].node->Remove();
        return nodes;
    }

    static void Collect(BaseObject* op, Int32 parent, std::vector<Entry>& nodes)
    {
        const Int32 index = static_cast<Int32>(nodes.size());
        nodes.push_back({op->GetSerial(), parent, op});
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            Collect(child, index, nodes);
    }

    std::vector<Entry> entries_;
};

// The record AddUndo makes of data, or null when the type does not fit the node or memory
// is short.
std::unique_ptr<UndoRecord> Record(Int32 type, BaseList2D& data)
{
    auto* op = dynamic_cast<BaseObject*>(&data);
    switch (type)
    {
    case UNDOTYPE_CHANGE_SMALL:
        return std::make_unique<ContainerRecord>(data);
    case UNDOTYPE_CHANGE:
        return op ? HierarchyRecord::Capture(*op) : nullptr;
    case UNDOTYPE_NEWOBJ:
        return op ? std::make_unique<NewObjectRecord>(*op) : nullptr;
    case UNDOTYPE_DELETEOBJ:
        return op ? NewObjectRecord::ForDeletion(*op) : nullptr;
    case UNDOTYPE_HOST_POINTS:
        return op ? GeometryRecord::Capture(*op) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

UndoHistory::UndoHistory() = default;
UndoHistory::~UndoHistory() = default;

Bool UndoHistory::Start()
{
    if (depth_++ == 0)
        open_ = std::make_unique<UndoStep>();
    return true;
}

Bool UndoHistory::Add(BaseDocument& doc, Int32 type, BaseList2D* data)
{
    if (!data || data->GetDocument() != &doc)
        return false;
    std::unique_ptr<UndoRecord> record = Record(type, *data);
    if (!record)
        return false;
    Keep(std::move(record));
    return true;
}

void UndoHistory::Keep(std::unique_ptr<UndoRecord> record)
{
    // From the first record of a new step on, the steps taken back no longer fit the document.
    redo_.clear();
    if (open_)
    {
        open_->records.push_back(std::move(record));
        return;
    }
    auto step = std::make_unique<UndoStep>();
    step->records.push_back(std::move(record));
    undo_.push_back(std::move(step));
}

Bool UndoHistory::End()
{
    if (depth_ == 0)
        return false;
    if (--depth_ == 0)
    {
        if (!open_->records.empty())
            undo_.push_back(std::move(open_));
        open_.reset();
    }
    return true;
}

Bool UndoHistory::Undo(BaseDocument& doc)
{
    if (depth_ > 0 || undo_.empty())
        return false;
    std::unique_ptr<UndoStep> step = std::move(undo_.back());
    undo_.pop_back();
    for (auto it = step->records.rbegin(); it != step->records.rend(); ++it)
        (*it)->Apply(doc);
    redo_.push_back(std::move(step));
    return true;
}

Bool UndoHistory::Redo(BaseDocument& doc)
{
    if (depth_ > 0 || redo_.empty())
        return false;
    std::unique_ptr<UndoStep> step = std::move(redo_.back());
    redo_.pop_back();
    for (const std::unique_ptr<UndoRecord>& record : step->records)
        record->Apply(doc);
    undo_.push_back(std::move(step));
    return true;
}

Bool BaseDocument::StartUndo()
{
    return undo_.Start();
}

Bool BaseDocument::AddUndo(Int32 type, BaseList2D* data)
{
    return undo_.Add(*this, type, data);
}

Bool BaseDocument::EndUndo()
{
    return undo_.End();
}

Bool BaseDocument::DoUndo()
{
    return undo_.Undo(*this);
}

Bool BaseDocument::DoRedo()
{
    return undo_.Redo(*this);
}
