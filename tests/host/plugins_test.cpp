// The stand-in host's plug-in registry: objects from their allocators, commands, and what it
// refuses.
#include "plugin_folder.h"

#include <gtest/gtest.h>

namespace
{

// The allocator is a static function that takes no arguments, so the counts sit in a global. SetUp
// zeroes them, and each test then reads absolute numbers.
struct Lifetime
{
    int allocated = 0, initialised = 0, destroyed = 0;
} g_lifetime;

class CountingObject : public ObjectData
{
  public:
    // Counts the call before creating the object, so a call is counted even if no object comes of
    // it.
    static NodeData* Alloc()
    {
        ++g_lifetime.allocated;
        return NewObjClear<CountingObject>();
    }
    ~CountingObject() override { ++g_lifetime.destroyed; }
    // Writes 42 to entry 1, the id Otest.json declares as an int32. Reading it back from the
    // object shows that Init worked on that object's own container.
    Bool Init(GeListNode* node) override
    {
        ++g_lifetime.initialised;
        static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(1, 42);
        return true;
    }
};

// Reports its destruction through a pointer to the test's counter. That counter has to outlive
// every command holding it, including one still in the registry.
class CountingCommand : public CommandData
{
  public:
    explicit CountingCommand(int* destroyed) : destroyed_(destroyed) {}
    ~CountingCommand() override { ++*destroyed_; }
    Bool Execute(BaseDocument*) override { return true; }

  private:
    int* destroyed_;
};

// googletest builds a new fixture for each test, so folder and resource start fresh, while
// g_lifetime and the plug-in registry outlive it.
class HostRegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder.WriteFile("res/description/Otest.json",
                         R"({"elements": [{"id": 1, "type": "int32"}]})");
        ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
        g_lifetime = {};
    }
    // The tests share kTestId, so plug-ins left registered would stand in the way of the next test
    // in the same process.
    void TearDown() override
    {
        ClearPluginRegistry();
        resource.Free();
    }
    TestPluginFolder folder{};
    GeResource resource;
};

constexpr Int32 kTestId = 1999001;

} // namespace

TEST_F(HostRegistryTest, ObjectsComeFromTheAllocatorThenInit)
{
    ASSERT_TRUE(RegisterObjectPlugin(kTestId, "test", OBJECT_GENERATOR, CountingObject::Alloc,
                                     "Otest", nullptr, 0));
    BaseObject* op = BaseObject::Alloc(kTestId);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(g_lifetime.allocated, 1);
    EXPECT_EQ(g_lifetime.initialised, 1);
    EXPECT_EQ(op->GetDataInstance()->GetInt32(1), 42);
    EXPECT_EQ(op->GetInfo(), OBJECT_GENERATOR);
    BaseObject::Free(op);
    EXPECT_EQ(g_lifetime.destroyed, 1);
    // Nothing is registered under kTestId + 1, so the result is null rather than an empty object.
    EXPECT_EQ(BaseObject::Alloc(kTestId + 1), nullptr);
}

TEST_F(HostRegistryTest, RefusesWhatItCannotTake)
{
    int destroyed = 0;
    // Missing command data, a missing allocator and an unknown description are each refused. None
    // of them uses up the id, since "first" then registers under the same kTestId.
    EXPECT_FALSE(RegisterCommandPlugin(kTestId, "no data", 0, nullptr, "", nullptr));
    EXPECT_FALSE(RegisterObjectPlugin(kTestId, "no allocator", 0, nullptr, "Otest", nullptr, 0));
    EXPECT_FALSE(RegisterObjectPlugin(kTestId, "no description", 0, CountingObject::Alloc,
                                      "Omissing", nullptr, 0));
    EXPECT_TRUE(RegisterCommandPlugin(kTestId, "first", 0, nullptr, "",
                                      NewObjClear<CountingCommand>(&destroyed)));
    EXPECT_FALSE(RegisterCommandPlugin(kTestId, "same id", 0, nullptr, "",
                                       NewObjClear<CountingCommand>(&destroyed)));
    EXPECT_EQ(destroyed, 1); // the host owns what it was given, also when it refuses it
    // Marks an id that is still free, so the refusal below comes from this call and not from a
    // duplicate.
    RefusePluginRegistration(kTestId + 1);
    EXPECT_FALSE(RegisterCommandPlugin(kTestId + 1, "refused", 0, nullptr, "",
                                       NewObjClear<CountingCommand>(&destroyed)));
    EXPECT_TRUE(RunCommand(kTestId, nullptr));
    EXPECT_FALSE(RunCommand(kTestId + 2, nullptr));
    // Cleared here rather than left to TearDown, because the surviving command points at the local
    // counter, which is gone by then.
    ClearPluginRegistry();
    // One for "same id", one for "refused" and one for "first", which lived until the registry was
    // cleared.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(HostRegistryTest, BaseDescriptionLoadsOnceAndKeepsWhatWasAdded)
{
    ASSERT_TRUE(
        RegisterObjectPlugin(kTestId, "test", 0, CountingObject::Alloc, "Otest", nullptr, 0));
    BaseObject* op = BaseObject::Alloc(kTestId);
    ASSERT_NE(op, nullptr);
    NodeData* data = op->GetNodeData();

    Description description;
    Int32 flags = DESCFLAGS_DESC_NONE;
    // flags goes in as NONE and comes back as LOADED, which tells the caller that the description
    // has been filled. The file's "int32" reads back as DTYPE_LONG.
    ASSERT_TRUE(data->GetDDescription(op, &description, flags));
    EXPECT_EQ(flags, DESCFLAGS_DESC_LOADED);
    EXPECT_EQ(description.GetDataType(1), DTYPE_LONG);

    // Called again as an override's final answer, it keeps the added element.
    ASSERT_TRUE(
        description.SetParameter(DescID(DescLevel(2, DTYPE_REAL, 0)), BaseContainer(), DescID()));
    EXPECT_TRUE(data->GetDDescription(op, &description, flags));
    EXPECT_EQ(description.GetDataType(2), DTYPE_REAL);

    Int32 none = DESCFLAGS_DESC_NONE;
    // Without a node the call fails and leaves the flags alone, so a caller can't mistake the
    // description for a loaded one.
    EXPECT_FALSE(data->GetDDescription(nullptr, &description, none));
    EXPECT_EQ(none, DESCFLAGS_DESC_NONE);
    BaseObject::Free(op);
}
