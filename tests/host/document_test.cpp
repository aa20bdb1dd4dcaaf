// The stand-in host's documents: the object tree, the active objects and messages to every
// object.
#include "host_ptrs.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

BaseObject* NewNull(const char* name)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(name);
    return op;
}

std::vector<String> ActiveNames(const BaseDocument& doc)
{
    AtomArray array;
    doc.GetActiveObjects(array, GETACTIVEOBJECTFLAGS_NONE);
    std::vector<String> names;
    for (Int32 i = 0; i < array.GetCount(); ++i)
        names.push_back(static_cast<BaseObject*>(array.GetIndex(i))->GetName());
    return names;
}

TEST(HostDocument, ActiveObjectsKeepTheirSelectionOrder)
{
    BaseDocument doc;
    BaseObject* a = NewNull("A");
    BaseObject* b = NewNull("B");
    BaseObject* c = NewNull("C");
    for (BaseObject* op : {c, b, a})
        doc.InsertObject(op, nullptr, nullptr);

    doc.SetActiveObject(c, SELECTION_NEW);
    doc.SetActiveObject(a, SELECTION_ADD);
    doc.SetActiveObject(b, SELECTION_ADD);
    doc.SetActiveObject(a, SELECTION_ADD);
    EXPECT_EQ(ActiveNames(doc), (std::vector<String>{"C", "A", "B"})) << "not tree order";
    EXPECT_EQ(doc.GetActiveObject(), c);

    doc.SetActiveObject(b, SELECTION_NEW);
    EXPECT_EQ(ActiveNames(doc), (std::vector<String>{"B"}));
    BaseObject* removed = b;
    b->Remove();
    EXPECT_EQ(ActiveNames(doc), (std::vector<String>{})) << "only objects of the document";
    EXPECT_EQ(doc.GetActiveObject(), nullptr);
    BaseObject::Free(removed);
    doc.SetActiveObject(a, SELECTION_NEW);
    doc.SetActiveObject(nullptr, SELECTION_NEW);
    EXPECT_EQ(ActiveNames(doc), (std::vector<String>{}));
}

TEST(HostDocument, ActiveObjectsFilterKeepsOneTypeInSelectionOrder)
{
    BaseDocument doc;
    BaseObject* cage = NewNull("cage");
    doc.InsertObject(cage, nullptr, nullptr);
    std::vector<BaseObject*> splines;
    for (const char* name : {"s0", "s1", "s2"})
    {
        BaseObject* spline = BaseObject::Alloc(Ospline);
        spline->SetName(name);
        doc.InsertObject(spline, cage, cage->GetDownLast());
        splines.push_back(spline);
    }
    BaseObject* nested = BaseObject::Alloc(Ospline);
    nested->SetName("nested");
    doc.InsertObject(nested, splines[0], nullptr);
    const auto filtered = [&doc](Bool children, Int32 type)
    {
        AtomArray array;
        array.Append(nullptr); // flushed first
        doc.GetActiveObjectsFilter(array, children, type, NOTOK);
        std::vector<String> names;
        for (Int32 i = 0; i < array.GetCount(); ++i)
            names.push_back(static_cast<BaseObject*>(array.GetIndex(i))->GetName());
        return names;
    };

    doc.SetActiveObject(splines[2], SELECTION_NEW);
    doc.SetActiveObject(cage, SELECTION_ADD);
    doc.SetActiveObject(nested, SELECTION_ADD);
    doc.SetActiveObject(splines[1], SELECTION_ADD);
    EXPECT_EQ(filtered(true, Ospline), (std::vector<String>{"s2", "nested", "s1"}));
    EXPECT_EQ(filtered(true, NOTOK), (std::vector<String>{"s2", "cage", "nested", "s1"}));
    EXPECT_EQ(filtered(false, NOTOK), (std::vector<String>{"cage"})) << "the topmost only";
    doc.SetActiveObject(cage, SELECTION_SUB);
    doc.SetActiveObject(splines[0], SELECTION_ADD);
    EXPECT_EQ(filtered(false, Ospline), (std::vector<String>{"s2", "s1", "s0"}));
    EXPECT_EQ(filtered(false, Onull), (std::vector<String>{}));
}

TEST(HostDocument, InsertObjectPlacesByParentAndPredecessor)
{
    BaseDocument doc;
    BaseObject* top = NewNull("top");
    doc.InsertObject(top, nullptr, nullptr);
    EXPECT_EQ(top->GetDocument(), &doc);
    EXPECT_EQ(top->GetUp(), nullptr) << "the hidden root is no parent";

    BaseObject* first = NewNull("first");
    BaseObject* second = NewNull("second");
    BaseObject* front = NewNull("front");
    doc.InsertObject(first, top, nullptr);
    doc.InsertObject(second, top, first);
    doc.InsertObject(front, top, nullptr);
    EXPECT_EQ(top->GetDown(), front);
    EXPECT_EQ(front->GetNext(), first);
    EXPECT_EQ(top->GetDownLast(), second);
    EXPECT_EQ(second->GetUp(), top);
    EXPECT_EQ(first->GetDownLast(), nullptr);

    const ObjectPtr loose(NewNull("loose"));
    BaseObject* looseChild = NewNull("child");
    looseChild->InsertUnder(loose.get());
    EXPECT_EQ(loose->GetDocument(), nullptr);
    EXPECT_EQ(looseChild->GetDocument(), nullptr);
}

TEST(HostDocument, TheNameCheckGivesAnInsertedObjectAFreeName)
{
    BaseDocument doc;
    BaseObject* holder = NewNull("Patch");
    doc.InsertObject(holder, nullptr, nullptr);
    doc.InsertObject(NewNull("Patch.1"), holder, nullptr);

    struct Case
    {
        const char* name;
        Bool check;
        const char* expected;
    };
    for (const Case c : {Case{"Patch", false, "Patch"}, Case{"Patch", true, "Patch.2"},
                         Case{"Fresh", true, "Fresh"}})
    {
        BaseObject* op = NewNull(c.name);
        doc.InsertObject(op, nullptr, holder, c.check);
        EXPECT_EQ(op->GetName(), String(c.expected)) << c.name << " " << c.check;
    }
}

TEST(HostDocument, MessagesToEveryObjectGoInTreeOrderToTheObjectsListedFirst)
{
    BaseDocument doc;
    BaseObject* a = NewNull("A");
    BaseObject* b = NewNull("B");
    doc.InsertObject(a, nullptr, nullptr);
    doc.InsertObject(NewNull("A1"), a, nullptr);
    doc.InsertObject(b, nullptr, a);

    static std::vector<std::string> reached;
    static BaseDocument* target = nullptr;
    reached.clear();
    target = &doc;
    HostSetMessageObserver(
        [](const C4DAtom* node, Int32 id, void*)
        {
            if (id != MSG_DOCUMENTINFO)
                return;
            const auto* op = static_cast<const BaseObject*>(node);
            reached.push_back(op->GetName().ToUtf8());
            // A reaction that adds an object: it is not reached in this round.
            if (op->GetName() == String("A"))
                target->InsertObject(NewNull("late"), nullptr, nullptr);
        });
    HostSendToEveryObject(&doc, MSG_DOCUMENTINFO, nullptr);
    HostSetMessageObserver(nullptr);
    EXPECT_EQ(reached, (std::vector<std::string>{"A", "A1", "B"}));
}

} // namespace
