// The host's default handle detection and dragging, through an object's GetHandle and
// SetHandle.
#include "host_ptrs.h"
#include "stand_in_objects.h"
#include "vector_near.h"
#include "view_scenes.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace
{

constexpr Int32 kHandleObject = 1999211;

struct SetRecord
{
    Int32 i = -1;
    Vector p;
};

// Three handles in its own space, the middle one invalid; keeps what SetHandle gives it and
// copies its handles with the object.
class DefaultHandleObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<DefaultHandleObject>(); }

    Bool CopyTo(NodeData* dest, const GeListNode*, GeListNode*, Int32) override
    {
        static_cast<DefaultHandleObject*>(dest)->handles = handles;
        return true;
    }
    Int32 GetHandleCount(BaseObject*) override { return static_cast<Int32>(handles.size()); }
    void GetHandle(BaseObject*, Int32 i, HandleInfo& info) override
    {
        info.position = handles[static_cast<size_t>(i)];
        if (i == 1)
            info.type = HANDLECONSTRAINTTYPE::INVALID;
    }
    void SetHandle(BaseObject*, Int32 i, Vector p, const HandleInfo& info) override
    {
        sets.push_back({i, p});
        handles[static_cast<size_t>(i)] = p;
    }

    std::array<Vector, 3> handles = {Vector(0, 0, 0), Vector(0, 2.5, 0), Vector(0, 1.5, 0)};
    std::vector<SetRecord> sets;
};

class DefaultHandleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kHandleObject, "handles", 0, DefaultHandleObject::Alloc));
        object = BaseObject::Alloc(kHandleObject);
        ASSERT_NE(object, nullptr);
        // Turned a quarter about z and scaled by 2, so that its space differs from the
        // global one: its handles lie on the global x axis.
        const Float s = 2.0;
        object->SetMg(Matrix(Vector(10, 0, 0), Vector(0, -s, 0), Vector(s, 0, 0), Vector(0, 0, s)));
        doc->InsertObject(object, nullptr, nullptr);
        // Scale 2 around the origin: global (x, y) shows at (160 + 2x, 100 - 2y).
        ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 2.0));
    }
    void TearDown() override
    {
        doc.reset();
        ClearPluginRegistry();
    }

    DefaultHandleObject* Data() const { return object->GetNodeData<DefaultHandleObject>(); }

    DocumentPtr doc{BaseDocument::Alloc()};
    BaseDraw bd{320, 200};
    BaseObject* object = nullptr;

  private:
    TestObjectTypes types_{"Ohandles"};
};

} // namespace

TEST_F(DefaultHandleTest, DetectionFindsTheNearestValidHandleInRange)
{
    // Handle 0 shows at (180, 100), the invalid one at (190, 100), handle 2 at (186, 100).
    const struct
    {
        Int32 x, y;
        Int32 hit;
    } cases[] = {
        {180, 100, 0},  {183, 100, 0}, // equally near both: the lower index
        {185, 101, 2},  {190, 100, 2}, // the invalid handle is never found
        {200, 100, -1}, {180, 111, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(HostDetectHandle(doc.get(), &bd, object, c.x, c.y, QUALIFIER_NONE), c.hit);
        EXPECT_EQ(object->GetHighlightHandle(&bd), c.hit);
    }
}

TEST_F(DefaultHandleTest, ADragSetsTheHandleUnderTheMouseInTheObjectsSpace)
{
    ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 186, 100, 196, 80, QUALIFIER_NONE, 2));
    ASSERT_EQ(Data()->sets.size(), 2u);
    // Global (15.5, 5, 0) then (18, 10, 0), in object space inverse(Mg) * g.
    EXPECT_EQ(Data()->sets[0].i, 2);
    ExpectVectorNear(Data()->sets[0].p, Vector(-2.5, 2.75, 0), 1e-12);
    ExpectVectorNear(Data()->sets[1].p, Vector(-5, 4, 0), 1e-12);
    ExpectVectorNear(object->GetMg() * Data()->handles[2], Vector(18, 10, 0), 1e-12);
}

TEST_F(DefaultHandleTest, MovesOnlyValidHandlesItHas)
{
    DefaultHandleObject* data = Data();
    const Vector mouse(170, 90, 0);
    EXPECT_FALSE(data->MoveHandle(object, nullptr, mouse, 1, QUALIFIER_NONE, &bd)) << "invalid";
    EXPECT_FALSE(data->MoveHandle(object, nullptr, mouse, 3, QUALIFIER_NONE, &bd));
    EXPECT_FALSE(data->MoveHandle(object, nullptr, mouse, -1, QUALIFIER_NONE, &bd));
    EXPECT_FALSE(data->MoveHandle(object, nullptr, mouse, 0, QUALIFIER_NONE, nullptr));
    EXPECT_EQ(data->DetectHandle(object, nullptr, 180, 100, QUALIFIER_NONE), -1);
    EXPECT_TRUE(data->sets.empty());
    EXPECT_TRUE(data->MoveHandle(object, nullptr, mouse, 0, QUALIFIER_NONE, &bd));
    ExpectVectorNear(object->GetMg() * data->handles[0], Vector(5, 5, 0), 1e-12);
}
