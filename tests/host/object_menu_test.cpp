// The stand-in host's menu of plug-in objects: creating an object with the current selection.
#include "stand_in_objects.h"

#include "host/host.h"
#include "host/plugins/object_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Registers a small plug-in object type, creates it through HostCreateFromMenu in a document of
// null objects, and checks where it lands, what it is told and how undo treats it. The object
// records the document and the selection at the moment of its MSG_MENUPREPARE, and the tests read
// that record back through GetNodeData. The fixture builds the tree first, group with inner below
// it, last, which the expected orders refer to.
constexpr Int32 kMenuObject = 1999601;

// Records what it sees on MSG_MENUPREPARE: the document and its active objects then.
class MenuObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<MenuObject>(); }

    Bool Init(GeListNode* node) override
    {
        // An arbitrary value that the creation test reads back to see that Init ran.
        static_cast<BaseObject*>(node)->GetDataInstance()->SetInt32(1000, 8);
        return true;
    }

    Bool Message(GeListNode* node, Int32 type, void* data) override
    {
        if (type != MSG_MENUPREPARE)
            return true;
        auto* doc = static_cast<BaseDocument*>(data);
        prepared = doc;
        AtomArray active;
        doc->GetActiveObjects(active, GETACTIVEOBJECTFLAGS_NONE);
        // Names are copied here because the selection has changed by the time the test looks: the
        // new object is then the only active one.
        for (Int32 i = 0; i < active.GetCount(); ++i)
            activeThen.push_back(static_cast<BaseObject*>(active.GetIndex(i))->GetName());
        // As a patch takes its borders: a child made while reacting.
        BaseObject* child = BaseObject::Alloc(Oinstance);
        doc->InsertObject(child, static_cast<BaseObject*>(node), nullptr);
        return true;
    }

    BaseDocument* prepared = nullptr;
    std::vector<String> activeThen;
};

// A null parent means the top level; a null pred puts the object first among its siblings.
BaseObject* NewNull(BaseDocument& doc, const char* name, BaseObject* parent, BaseObject* pred)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(name);
    doc.InsertObject(op, parent, pred);
    return op;
}

// Follows GetNext only, so children such as inner do not appear; a document without objects gives
// an empty list.
std::vector<String> TopLevelNames(const BaseDocument& doc)
{
    std::vector<String> names;
    for (const BaseObject* op = doc.GetFirstObject(); op; op = op->GetNext())
        names.push_back(op->GetName());
    return names;
}

class ObjectMenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        // The prefix "#$12 " must show up neither in the menu name nor in the created object's
        // name.
        ASSERT_TRUE(
            types_.Register(kMenuObject, "#$12 Menu Object", OBJECT_GENERATOR, MenuObject::Alloc));
        first_ = NewNull(doc_, "first", nullptr, nullptr);
        group_ = NewNull(doc_, "group", nullptr, first_);
        inner_ = NewNull(doc_, "inner", group_, nullptr);
        NewNull(doc_, "last", nullptr, group_);
    }
    void TearDown() override { ClearPluginRegistry(); }

    TestObjectTypes types_{"Omenutest"};
    BaseDocument doc_;
    BaseObject* first_ = nullptr;
    BaseObject* group_ = nullptr;
    BaseObject* inner_ = nullptr;
};

TEST_F(ObjectMenuTest, TheMenuShowsTheNameWithoutItsOrderPrefix)
{
    EXPECT_EQ(HostMenuName(kMenuObject), String("Menu Object"));
    EXPECT_EQ(HostMenuName(42), String());
}

TEST_F(ObjectMenuTest, ANewObjectGoesInFrontOfTheTopLevelHolderOfTheFirstActiveObject)
{
    // Selected in this order, inner is the first active object although first stands earlier in
    // the tree. Its top-level holder is group, so the new object lands between first and group;
    // going by tree order would put it before first.
    doc_.SetActiveObject(inner_, SELECTION_NEW);
    doc_.SetActiveObject(first_, SELECTION_ADD);
    BaseObject* op = HostCreateFromMenu(&doc_, kMenuObject);
    ASSERT_NE(op, nullptr);

    EXPECT_EQ(TopLevelNames(doc_), (std::vector<String>{"first", "Menu Object", "group", "last"}));
    EXPECT_EQ(op->GetMg(), Matrix()) << "at the origin";
    EXPECT_EQ(op->GetDataInstance()->GetInt32(1000), 8) << "made and initialised";
    const MenuObject* data = op->GetNodeData<MenuObject>();
    EXPECT_EQ(data->prepared, &doc_);
    EXPECT_EQ(data->activeThen, (std::vector<String>{"inner", "first"}))
        << "the selection the user created it with";
    AtomArray active;
    doc_.GetActiveObjects(active, GETACTIVEOBJECTFLAGS_NONE);
    ASSERT_EQ(active.GetCount(), 1);
    EXPECT_EQ(active.GetIndex(0), op);

    // One undo step takes it out with what it made while reacting, redo puts it back.
    ASSERT_TRUE(doc_.DoUndo());
    EXPECT_EQ(op->GetDocument(), nullptr);
    // The child is still under op after the undo, so both left the document together. Reading op
    // here relies on the undo step keeping the object alive for the redo.
    EXPECT_NE(op->GetDown(), nullptr);
    // Nothing further to undo: insertion, selection and the child made no steps of their own.
    EXPECT_FALSE(doc_.DoUndo());
    ASSERT_TRUE(doc_.DoRedo());
    EXPECT_EQ(TopLevelNames(doc_), (std::vector<String>{"first", "Menu Object", "group", "last"}));
}

TEST_F(ObjectMenuTest, WithoutASelectionTheObjectComesFirstUnderTheGivenName)
{
    const String name("Mine");
    BaseObject* op = HostCreateFromMenu(&doc_, kMenuObject, &name);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(TopLevelNames(doc_), (std::vector<String>{"Mine", "first", "group", "last"}));
    EXPECT_TRUE(op->GetNodeData<MenuObject>()->activeThen.empty());

    EXPECT_EQ(HostCreateFromMenu(&doc_, Onull), nullptr) << "not a plug-in object";
    EXPECT_EQ(HostCreateFromMenu(nullptr, kMenuObject), nullptr);
}

} // namespace
