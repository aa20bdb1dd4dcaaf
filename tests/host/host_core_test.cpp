// The stand-in host's core: registration, object lifetime, containers, links, text, files.
#include "plugin_folder.h"

#include <gtest/gtest.h>

namespace
{

// Registers small plug-ins to see when the host creates, initialises and destroys them, then tries
// its data types, links, images and allocator directly. CountingObject raises the shared counters
// in g_lifetime at each stage, while CountingCommand reports its end through a pointer into the
// test that made it. The registry fixture writes the strings and the description that the tests
// refer to, resets the counters, and empties the registry afterwards so that one test's plug-ins
// don't reach the next. The tests outside that fixture build what they need themselves.
struct Lifetime
{
    int allocated = 0, initialised = 0, destroyed = 0;
} g_lifetime;

// The counters it raises are global because Alloc is static and is called by the host, so a test
// has no way to hand the object a counter of its own.
class CountingObject : public ObjectData
{
  public:
    static NodeData* Alloc()
    {
        ++g_lifetime.allocated;
        return NewObjClear<CountingObject>();
    }
    ~CountingObject() override { ++g_lifetime.destroyed; }
    Bool Init(GeListNode* node) override
    {
        ++g_lifetime.initialised;
        // The test reads this 42 back through the object, which shows that Init was given the node
        // whose container the caller sees.
        static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(1, 42);
        return true;
    }
};

// The counter behind the pointer must outlive the command, since the destructor writes through it.
class CountingCommand : public CommandData
{
  public:
    explicit CountingCommand(int* destroyed) : destroyed_(destroyed) {}
    ~CountingCommand() override { ++*destroyed_; }
    Bool Execute(BaseDocument*) override { return true; }

  private:
    int* destroyed_;
};

class HostRegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder.WriteFile("res/strings_en/strings.json",
                         R"({"strings": {"1": "Version # ready", "2": "plain"}})");
        folder.WriteFile("res/description/Otest.json",
                         R"({"elements": [{"id": 1, "type": "int32"}]})");
        ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
        g_lifetime = {};
    }
    void TearDown() override
    {
        // The plug-ins go first, while the resources they were registered with are still loaded.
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
    // Freeing the object destroys the plug-in data behind it as well.
    EXPECT_EQ(g_lifetime.destroyed, 1);
    // An id nobody registered gives null, not an object without data.
    EXPECT_EQ(BaseObject::Alloc(kTestId + 1), nullptr);
}

TEST_F(HostRegistryTest, RefusesWhatItCannotTake)
{
    int destroyed = 0;
    EXPECT_FALSE(RegisterCommandPlugin(kTestId, "no data", 0, nullptr, "", nullptr));
    EXPECT_FALSE(RegisterObjectPlugin(kTestId, "no allocator", 0, nullptr, "Otest", nullptr, 0));
    EXPECT_FALSE(RegisterObjectPlugin(kTestId, "no description", 0, CountingObject::Alloc,
                                      "Omissing", nullptr, 0));
    EXPECT_TRUE(RegisterCommandPlugin(kTestId, "first", 0, nullptr, "",
                                      NewObjClear<CountingCommand>(&destroyed)));
    EXPECT_FALSE(RegisterCommandPlugin(kTestId, "same id", 0, nullptr, "",
                                       NewObjClear<CountingCommand>(&destroyed)));
    EXPECT_EQ(destroyed, 1); // the host owns what it was given, also when it refuses it
    // Blocks an id that is still unused, so the registration below fails for this reason and not
    // as a duplicate.
    RefusePluginRegistration(kTestId + 1);
    EXPECT_FALSE(RegisterCommandPlugin(kTestId + 1, "refused", 0, nullptr, "",
                                       NewObjClear<CountingCommand>(&destroyed)));
    // The first command survived the refused duplicate and still runs under its id.
    EXPECT_TRUE(RunCommand(kTestId, nullptr));
    EXPECT_FALSE(RunCommand(kTestId + 2, nullptr));
    // Must happen here and not wait for TearDown: the command still registered points at the local
    // counter, which is gone by then. Its end is the third, after the duplicate and the blocked
    // one.
    ClearPluginRegistry();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(HostRegistryTest, StringsLoadByIdWithTheHashReplacement)
{
    EXPECT_EQ(resource.LoadString(1), String("Version # ready"));
    // An id that the strings file lacks gives an empty string.
    EXPECT_EQ(resource.LoadString(3), String());
    GeResource missing;
    EXPECT_FALSE(missing.Init(Filename(String((folder.Path() / "nothing").string()))));
}

TEST(HostContainer, TypedReadsAnswerTheCallersDefaultForAbsentOrOtherTypes)
{
    BaseContainer bc;
    bc.SetInt32(1, 7);
    bc.SetFloat(2, 0.25);
    bc.SetString(3, "text");
    bc.SetVector(4, Vector(1, 2, 3));
    EXPECT_EQ(bc.GetInt32(1), 7);
    EXPECT_EQ(bc.GetFloat(2), 0.25);
    EXPECT_EQ(bc.GetFloat(9, -1.0), -1.0);
    EXPECT_EQ(bc.GetInt32(3, -5), -5);
    // Asked with both defaults, so a fixed answer of either kind would fail one of the two lines.
    EXPECT_FALSE(bc.GetBool(9, false));
    EXPECT_TRUE(bc.GetBool(9, true));
    EXPECT_EQ(bc.GetVector(4), Vector(1, 2, 3));
    EXPECT_TRUE(bc.RemoveData(3));
    EXPECT_FALSE(bc.RemoveData(3));
    bc.SetFloat(5, 3.0);
    // Changes the stored value itself: 3.0 lies above the maximum and becomes 1.0.
    bc.ClampFloat(5, 0.0, 1.0);
    EXPECT_EQ(bc.GetFloat(5), 1.0);
}

TEST(HostLinks, ResolveOnlyInTheTargetsDocumentWhileItLives)
{
    BaseDocument doc, other;
    BaseObject* target = BaseObject::Alloc(Onull);
    doc.InsertObject(target, nullptr, nullptr);
    BaseContainer bc;
    bc.SetLink(1001, target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), target);
    // The target is alive here, yet the link gives null when asked with a document that doesn't
    // hold it, or with none.
    EXPECT_EQ(bc.GetObjectLink(1001, &other), nullptr);
    EXPECT_EQ(bc.GetObjectLink(1001, nullptr), nullptr);
    // The container isn't touched, so the lookup itself has to notice that the target is gone
    // instead of returning a dangling pointer.
    BaseObject::Free(target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), nullptr);
}

TEST(HostObjects, ChildMatricesComposeAndClonesKeepTheTree)
{
    BaseObject* parent = BaseObject::Alloc(Onull);
    BaseObject* child = BaseObject::Alloc(Onull);
    // Has to come before SetMg, which works out the local matrix from the parent's.
    child->InsertUnder(parent);
    parent->SetMl(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    child->SetMg(Matrix(Vector(3, 4, 5), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    // The parent sits at (10, 0, 0) without rotation, so the global (3, 4, 5) becomes 3 - 10 = -7
    // in x, with y and z unchanged.
    EXPECT_EQ(child->GetMl().off, Vector(-7, 4, 5));
    child->SetName("child");
    BaseObject* copy = static_cast<BaseObject*>(parent->GetClone(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDown(), nullptr);
    EXPECT_EQ(copy->GetDown()->GetName(), String("child"));
    // The copied child stands under the copied parent, so 10 - 7 gives the global 3 again.
    EXPECT_EQ(copy->GetDown()->GetMg().off, Vector(3, 4, 5));
    BaseObject::Free(copy);
    BaseObject::Free(parent);
}

TEST(HostText, CountedTextAndItsConversions)
{
    const String s("Corvella 3.04.0");
    EXPECT_EQ(s.GetLength(), 15);
    EXPECT_EQ(s.GetChar(0), 'C');
    EXPECT_EQ(s.SubStr(9, -1), String("3.04.0"));
    EXPECT_EQ(s.SubStr(9, 100), String("3.04.0"));
    Int32 pos = -1;
    EXPECT_TRUE(s.FindFirst(String("3."), &pos));
    // The word and the space after it fill positions 0 to 8, so the match starts at 9.
    EXPECT_EQ(pos, 9);
    char buffer[4];
    EXPECT_EQ(s.GetCString(buffer, 4), 3); // the limit counts the terminating zero
    EXPECT_STREQ(buffer, "Cor");
    String bit7;
    bit7.SetCString("a\xe9", -1, STRINGENCODING::BIT7);
    EXPECT_EQ(bit7, String("a?"));
    Int32 error = 0;
    EXPECT_EQ(String(" 42 ").ParseToInt32(&error), 42);
    EXPECT_EQ(error, 0);
    // Spaces around a number are accepted, but a trailing letter spoils the whole parse: the
    // leading 4 is not returned.
    EXPECT_EQ(String("4x").ParseToInt32(&error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(String("99999999999").ParseToInt32(&error), 0);
    EXPECT_EQ(error, 1);
}

TEST(HostFiles, BrokenOrMissingImagesGiveNoBitmap)
{
    TestPluginFolder folder;
    // II* is how a little-endian TIFF begins, so neither the name nor the first bytes give the
    // damage away.
    folder.WriteFile("broken.tif", "II*\0garbage");
    BaseBitmap bmp;
    EXPECT_FALSE(bmp.Load(Filename(String((folder.Path() / "broken.tif").string()))));
    EXPECT_FALSE(bmp.Load(Filename(String((folder.Path() / "missing.tif").string()))));
    // The same bitmap is used again, so a failed load must leave it fit for the next one.
    EXPECT_TRUE(bmp.Load(Filename(CORVELLA_SOURCE_DIR "/res/icon_corvella.tif")));
    EXPECT_EQ(bmp.GetBw(), 32);
    EXPECT_EQ(bmp.GetBh(), 32);
    // The top eight bits of a pixel are its alpha: 0 is transparent and 0xFF opaque.
    EXPECT_EQ(bmp.GetPixel(0, 0) >> 24, 0u);    // transparent corner
    EXPECT_EQ(bmp.GetPixel(3, 3) >> 24, 0xFFu); // opaque tile
}

TEST(HostMemory, TheNthAllocationFailsOnce)
{
    // Counting starts with this call, so the second allocation below fails and the third succeeds
    // again.
    HostFailAllocationAt(2);
    void* first = HostAllocClear(8);
    void* second = HostAllocClear(8);
    void* third = HostAllocClear(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    HostFree(first);
    HostFree(third);
    // Leaves no failure pending for later tests.
    HostFailAllocationAt(0);
}
