/*
 * Holds a document's objects below a hidden root node, and its selection as a list of serials in
 * the order of activation. Since the root carries the document pointer, an object belongs to the
 * document as long as its parents lead up to that root. Readers of the selection look each serial
 * up again and check the document, so objects that were freed or moved elsewhere drop out of the
 * results without any clean-up of the list. HostSendToEveryObject relies on serials in the same
 * way.
 */
#include "host/scene/document.h"

#include "host/memory/memory.h"

#include <algorithm>
#include <cassert>
#include <set>

// The hidden node above a document's top-level objects.
class BaseDocument::Root : public BaseList2D
{
  public:
    explicit Root(BaseDocument* doc) : BaseList2D(0) { SetOwnerDocument(doc); }
    C4DAtom* GetClone(Int32) const override { return nullptr; }
};

namespace
{

void CollectNames(const BaseObject* op, std::set<String>& names)
{
    for (; op; op = op->GetNext())
    {
        names.insert(op->GetName());
        CollectNames(op->GetDown(), names);
    }
}

// Depth first, parents before children and a whole branch before the next sibling; the first match
// wins when a name occurs twice.
const BaseObject* Search(const BaseObject* op, const String& name)
{
    for (; op; op = op->GetNext())
    {
        if (op->GetName() == name)
            return op;
        if (const BaseObject* found = Search(op->GetDown(), name))
            return found;
    }
    return nullptr;
}

} // namespace

AtomArray* AtomArray::Alloc()
{
    return NewObjClear<AtomArray>();
}

void AtomArray::Free(AtomArray*& array)
{
    DeleteObj(array);
}

BaseDocument::BaseDocument() : root_(new Root(this)) {}

BaseDocument::~BaseDocument()
{
    if (GetActiveDocument() == this)
        SetActiveDocument(nullptr);
    // Free takes each object off the root, so the root must outlive them and is deleted last.
    while (BaseObject* op = GetFirstObject())
        BaseObject::Free(op);
    delete root_;
}

BaseDocument* BaseDocument::Alloc()
{
    return NewObjClear<BaseDocument>();
}

void BaseDocument::Free(BaseDocument*& doc)
{
    DeleteObj(doc);
}

BaseObject* BaseDocument::GetFirstObject() const
{
    return static_cast<BaseObject*>(root_->GetDown());
}

void BaseDocument::InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred,
                                Bool checknames)
{
    if (!op)
        return;
    // Taken out first, because the insert calls refuse a linked node and the object's own name
    // must not count as a clash.
    op->Remove();
    if (checknames)
    {
        std::set<String> names;
        CollectNames(GetFirstObject(), names);
        if (names.count(op->GetName()))
        {
            const String base = op->GetName();
            // With Cube and Cube.1 in the document, a further Cube becomes Cube.2.
            for (Int32 i = 1;; ++i)
            {
                const String candidate = base + String(".") + String::IntToString(i);
                if (!names.count(candidate))
                {
                    op->SetName(candidate);
                    break;
                }
            }
        }
    }
    // A pred in this document wins over parent; a pred elsewhere is ignored. Without either, the
    // object becomes the first top-level one.
    if (pred && pred->GetDocument() == this)
        op->InsertAfter(pred);
    else if (parent)
        op->InsertUnder(parent);
    else
        op->InsertUnder(root_);
}

BaseObject* BaseDocument::SearchObject(const String& name) const
{
    return const_cast<BaseObject*>(Search(GetFirstObject(), name));
}

BaseObject* BaseDocument::GetActiveObject() const
{
    for (UInt64 serial : active_)
        if (auto* op = dynamic_cast<BaseObject*>(BaseList2D::FindBySerial(serial)))
            if (op->GetDocument() == this)
                return op;
    return nullptr;
}

BaseContainer* BaseDocument::GetToolContainer(Int32 id, Bool make)
{
    const auto it = toolData_.find(id);
    if (it != toolData_.end())
        return &it->second;
    return make ? &toolData_[id] : nullptr;
}

void BaseDocument::GetActiveObjects(AtomArray& out, Int32) const
{
    out.Flush();
    for (UInt64 serial : active_)
        if (auto* op = dynamic_cast<BaseObject*>(BaseList2D::FindBySerial(serial)))
            if (op->GetDocument() == this)
                out.Append(op);
}

void BaseDocument::GetActiveObjectsFilter(AtomArray& out, Bool children, Int32 type,
                                          Int32 instanceof) const
{
    // Filtering by instanceof is not supported, so NOTOK is the only value callers may pass.
    assert(instanceof == NOTOK);
    AtomArray active;
    GetActiveObjects(active);
    const auto isActive = [&active](const BaseObject* op)
    {
        for (Int32 i = 0; i < active.GetCount(); ++i)
            if (active.GetIndex(i) == op)
                return true;
        return false;
    };
    const auto belowActive = [&isActive](const BaseObject* op)
    {
        for (const BaseObject* up = op->GetUp(); up; up = up->GetUp())
            if (isActive(up))
                return true;
        return false;
    };
    out.Flush();
    for (Int32 i = 0; i < active.GetCount(); ++i)
    {
        auto* op = static_cast<BaseObject*>(active.GetIndex(i));
        // Without children, an object with an active ancestor is left out, even when that ancestor
        // fails the type test itself.
        if ((type == NOTOK || op->GetType() == type) && (children || !belowActive(op)))
            out.Append(op);
    }
}

void BaseDocument::SetActiveObject(BaseObject* op, Int32 mode)
{
    // SELECTION_NEW with a null op therefore empties the selection. Modes other than SELECTION_SUB
    // add the object, at most once.
    if (mode == SELECTION_NEW)
        active_.clear();
    if (!op)
        return;
    const auto it = std::find(active_.begin(), active_.end(), op->GetSerial());
    if (mode == SELECTION_SUB)
    {
        if (it != active_.end())
            active_.erase(it);
        return;
    }
    if (it == active_.end())
        active_.push_back(op->GetSerial());
}

namespace
{

void CollectSerials(const BaseObject* op, std::vector<UInt64>& serials)
{
    for (; op; op = op->GetNext())
    {
        serials.push_back(op->GetSerial());
        CollectSerials(op->GetDown(), serials);
    }
}

BaseDocument* g_activeDocument = nullptr;

} // namespace

void HostSendToEveryObject(BaseDocument* doc, Int32 id, void* data)
{
    if (!doc)
        return;
    // Handlers may free, move or add objects, so the tree is not walked while sending. Objects
    // gone or moved to another document by their turn are skipped, and those added meanwhile get
    // no message.
    std::vector<UInt64> serials;
    CollectSerials(doc->GetFirstObject(), serials);
    for (const UInt64 serial : serials)
    {
        BaseList2D* node = BaseList2D::FindBySerial(serial);
        if (node && node->GetDocument() == doc)
            node->Message(id, data);
    }
}

BaseDocument* GetActiveDocument()
{
    return g_activeDocument;
}

void SetActiveDocument(BaseDocument* doc)
{
    g_activeDocument = doc;
}
