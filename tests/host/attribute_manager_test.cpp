// The stand-in host's attribute manager: the view of an object's description and the user's
// edits through it.
#include "host_ptrs.h"
#include "stand_in_objects.h"

#include "host/gui/attribute_manager.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Drives a small plug-in object through the attribute manager's calls for listing, enabling,
// limiting, pressing, setting and dropping. The fixture registers the object's type with the
// elements below and puts one instance with known values into a document. The object notes the
// messages and arguments it gets, so a test can compare what the host told it with what its
// container holds afterwards. Undo and redo on the same document then show which edits became
// steps. The limit test needs no object and works on bare settings containers.
constexpr Int32 kPanelObject = 1999501;

// Group 10 holds 1000 (int, 1 to 8) and group 11; group 11 holds 1001 (a float 0 to 1) and the
// button 1100. 1002 (a link) is at the top; 1003 names a group that is not described.
constexpr const char* kElements = R"([
    {"id": 1000, "type": "int32", "name": "Count", "group": 10, "min": 1, "max": 8},
    {"id": 10, "type": "group", "name": "Main"},
    {"id": 1002, "type": "link", "name": "Guide"},
    {"id": 11, "type": "group", "name": "Inner", "group": 10},
    {"id": 1001, "type": "float", "name": "Share", "group": 11, "min": 0, "max": 1},
    {"id": 1003, "type": "bool", "name": "Loose", "group": 77},
    {"id": 1100, "type": "button", "name": "Reset", "group": 11}])";

// Keeps 1001 at most 1000 / 10 after every edit, greys out 1001 while 1000 is below 2, and
// takes only nulls dropped onto 1002.
class PanelObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<PanelObject>(); }

    Bool Message(GeListNode* node, Int32 type, void* data) override
    {
        auto* op = static_cast<BaseObject*>(node);
        // Noted before any handling, so the list holds every message in order of arrival,
        // including those the object does nothing about.
        messages.push_back(type);
        if (type == MSG_DESCRIPTION_COMMAND)
            pressed = static_cast<DescriptionCommand*>(data)->_descId[0].id;
        if (type == MSG_DESCRIPTION_POSTSETPARAMETER)
        {
            BaseContainer* bc = op->GetDataInstance();
            // The upper bound follows 1000: at 5 it is 0.5 and leaves 0.25 alone, at 2 it is 0.2
            // and pulls 0.25 down. Dividing by 10.0 keeps the fraction that an integer division
            // would drop.
            bc->ClampFloat(1001, 0.0, bc->GetInt32(1000) / 10.0);
        }
        if (type == MSG_DESCRIPTION_CHECKDRAGANDDROP)
        {
            auto* check = static_cast<DescriptionCheckDragAndDrop*>(data);
            // Read before it is overwritten below, as this is the only chance to see which answer
            // the host starts with.
            answerBefore = check->_result;
            check->_result = static_cast<C4DAtom*>(check->_element)->GetType() == Onull;
        }
        return true;
    }

    Bool GetDEnabling(GeListNode*, const DescID& id, const GeData& t_data, Int32,
                      const BaseContainer* itemdesc) override
    {
        seenValue = t_data;
        // Without settings the name becomes empty, so a test expecting "Share" also proves that
        // the settings were passed.
        seenName = itemdesc ? itemdesc->GetString(DESC_NAME) : String();
        // Only 1001 depends on the switch, which a test sets by hand; any other id is enabled.
        return id[0].id != 1001 || enableShare;
    }

    std::vector<Int32> messages;
    Int32 pressed = 0;
    Bool answerBefore = true;
    Bool enableShare = true;
    GeData seenValue;
    String seenName;
};

class AttributeManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        // A failed assertion here ends SetUp and the test body is skipped, so the tests can use
        // op_ without checking it.
        ASSERT_TRUE(types_.Register(kPanelObject, "Panel", 0, PanelObject::Alloc));
        op_ = BaseObject::Alloc(kPanelObject);
        ASSERT_NE(op_, nullptr);
        doc_.InsertObject(op_, nullptr, nullptr);
        // The start values already satisfy the object's own rule, 0.25 being below 5 / 10, so a
        // later change to 1001 can only come from an edit.
        op_->GetDataInstance()->SetInt32(1000, 5);
        op_->GetDataInstance()->SetFloat(1001, 0.25);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the object goes while its
        // document still exists, and before the registry holding its type is cleared.
        BaseObject::Free(op_);
        ClearPluginRegistry();
    }

    PanelObject& Data() const { return *op_->GetNodeData<PanelObject>(); }

    TestObjectTypes types_{"Opaneltest", kElements};
    BaseDocument doc_;
    BaseObject* op_ = nullptr;
};

TEST_F(AttributeManagerTest, TheViewListsEachGroupWithItsMembers)
{
    Description description;
    ASSERT_TRUE(HostDescribeObject(op_, description));
    std::vector<Int32> ids;
    for (const Description::Element* element : HostAttributeOrder(description))
        ids.push_back(element->id[0].id);
    // A group comes right before its members, wherever the description names it: 10 moves ahead of
    // 1000, and 11 brings 1001 and 1100 along inside 10. 1002 and 1003, whose group 77 is unknown,
    // follow in described order.
    EXPECT_EQ(ids, (std::vector<Int32>{10, 1000, 11, 1001, 1100, 1002, 1003}));

    const ObjectPtr plain(BaseObject::Alloc(Onull));
    Description none;
    EXPECT_FALSE(HostDescribeObject(plain.get(), none)) << "no plug-in data, no description";
}

TEST_F(AttributeManagerTest, EnablingAsksTheObjectWithTheValueAndTheSettings)
{
    Description description;
    ASSERT_TRUE(HostDescribeObject(op_, description));
    // Points into the description's own elements, so the description has to outlive it.
    const Description::Element* share = nullptr;
    for (const Description::Element& element : description.GetElements())
        if (element.id[0].id == 1001)
            share = &element;
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(HostIsEnabled(op_, *share));
    // The value is the one SetUp stored, so the host looked it up in the object before asking.
    EXPECT_EQ(Data().seenValue, GeData(0.25));
    EXPECT_EQ(Data().seenName, String("Share"));
    Data().enableShare = false;
    EXPECT_FALSE(HostIsEnabled(op_, *share));
}

TEST(HostAttributeManager, FieldsLimitIntegersAndFloatsToTheirSettings)
{
    BaseContainer limits;
    limits.SetFloat(DESC_MIN, 0.5);
    limits.SetFloat(DESC_MAX, 7.5);
    BaseContainer onlyMax;
    onlyMax.SetFloat(DESC_MAX, 1.0);
    struct Case
    {
        const BaseContainer* settings;
        GeData value;
        GeData expected;
    };
    // Integers take the nearest whole number inside the bounds: with 0.5 to 7.5, 0 becomes 1 and 9
    // becomes 7. A missing bound does not limit, so -3.0 passes with only a maximum. Vectors and
    // Int64 values come back unchanged, even at 100.
    const Case cases[] = {
        {&limits, GeData(Int32{0}), GeData(Int32{1})},
        {&limits, GeData(Int32{9}), GeData(Int32{7})},
        {&limits, GeData(Int32{3}), GeData(Int32{3})},
        {&limits, GeData(0.1), GeData(0.5)},
        {&limits, GeData(9.0), GeData(7.5)},
        {&onlyMax, GeData(-3.0), GeData(-3.0)},
        {&onlyMax, GeData(Int32{2}), GeData(Int32{1})},
        {&limits, GeData(Vector(100, 100, 100)), GeData(Vector(100, 100, 100))},
        {&limits, GeData(Int64{100}), GeData(Int64{100})},
    };
    for (const Case& c : cases)
    {
        const GeData limited = HostLimitValue(*c.settings, c.value);
        EXPECT_EQ(limited, c.expected) << limited.GetFloat();
    }
}

TEST_F(AttributeManagerTest, APressSendsTheButtonAndKeepsTheSelection)
{
    doc_.SetActiveObject(op_, SELECTION_NEW);
    EXPECT_TRUE(HostPressButton(op_, DescID(DescLevel(1100, DTYPE_BUTTON, 0))));
    // The whole list is compared, so a press must not send the message that follows a set.
    EXPECT_EQ(Data().messages, (std::vector<Int32>{MSG_DESCRIPTION_COMMAND}));
    EXPECT_EQ(Data().pressed, 1100);
    EXPECT_EQ(doc_.GetActiveObject(), op_);
    EXPECT_FALSE(doc_.DoUndo()) << "a press adds no undo step of its own";
}

TEST_F(AttributeManagerTest, ASetIsOneUndoStepWithTheObjectsCorrections)
{
    ASSERT_TRUE(HostSetParameterByUser(op_, 1000, GeData(Int32{2})));
    EXPECT_EQ(Data().messages, (std::vector<Int32>{MSG_DESCRIPTION_POSTSETPARAMETER}));
    // Taken once and read again after undo and redo, so the test relies on the object keeping the
    // same container.
    const BaseContainer* bc = op_->GetDataInstance();
    EXPECT_EQ(bc->GetInt32(1000), 2);
    EXPECT_EQ(bc->GetFloat(1001), 0.2) << "the object's correction after the set";

    ASSERT_TRUE(doc_.DoUndo());
    EXPECT_EQ(bc->GetInt32(1000), 5);
    EXPECT_EQ(bc->GetFloat(1001), 0.25) << "undone with the value";
    // The first undo brought back both values, and nothing is left for a second, so the set and
    // the correction share one step.
    EXPECT_FALSE(doc_.DoUndo());
    ASSERT_TRUE(doc_.DoRedo());
    EXPECT_EQ(bc->GetFloat(1001), 0.2);
}

TEST_F(AttributeManagerTest, ADropSetsTheLinkOnlyWhenTheObjectAccepts)
{
    BaseObject* null = BaseObject::Alloc(Onull);
    BaseObject* polygon = BaseObject::Alloc(Opolygon);
    doc_.InsertObject(null, nullptr, nullptr);
    doc_.InsertObject(polygon, nullptr, nullptr);

    EXPECT_FALSE(HostDropOnLink(op_, 1002, polygon));
    EXPECT_FALSE(Data().answerBefore) << "the answer starts as a refusal";
    EXPECT_FALSE(op_->GetDataInstance()->Contains(1002));
    EXPECT_FALSE(doc_.DoUndo()) << "a refused drop changes nothing";

    EXPECT_TRUE(HostDropOnLink(op_, 1002, null));
    EXPECT_EQ(op_->GetDataInstance()->GetObjectLink(1002, &doc_), null);
    // One check for the refused polygon, then a check and the message after the set for the null:
    // a refusal stops before the value is written.
    EXPECT_EQ(Data().messages, (std::vector<Int32>{MSG_DESCRIPTION_CHECKDRAGANDDROP,
                                                   MSG_DESCRIPTION_CHECKDRAGANDDROP,
                                                   MSG_DESCRIPTION_POSTSETPARAMETER}));
    ASSERT_TRUE(doc_.DoUndo());
    // Undo takes the entry out again instead of leaving an empty link behind.
    EXPECT_FALSE(op_->GetDataInstance()->Contains(1002));
}

} // namespace
