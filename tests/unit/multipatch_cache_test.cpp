// The MultiPatch's cache: when it is rebuilt and how a failed build is reported.
#include "mesh_validator.h"
#include "multipatch_scene.h"
#include "spline_through.h"

#include "multipatch/multipatch_ids.h"

#include <string>
#include <vector>

namespace
{

// Evaluates a document holding a MultiPatch and looks at the cache that results, the object's
// enabled state and the console lines. Build runs the evaluation and checks any mesh it yields for
// faults, so each successful build in these tests is also validated. Rebuilds are recognised by
// the cache's serial number: the tests build, remember it, build again and compare. Failure cases
// clear the console first so that only lines of their own build are compared.
class MultiPatchCacheTest : public MultiPatchSceneTest
{
  protected:
    const PolygonObject* Cache() const
    {
        return static_cast<const PolygonObject*>(multipatch->GetCache());
    }
    // Without a cache the serial reads 0, so tests that compare serials should first make sure a
    // cache exists.
    UInt64 CacheSerial() const { return Cache() ? Cache()->GetSerial() : 0; }
    void Build(BaseThread* thread = nullptr)
    {
        HostEvaluateDocument(&doc, thread);
        if (Cache())
        {
            EXPECT_EQ(MeshFaults(*Cache(), false), std::vector<std::string>());
        }
    }
};

} // namespace

TEST_F(MultiPatchCacheTest, TheCacheIsRebuiltOnlyWhenAnInputChanged)
{
    BaseObject* patch = AddRectangle(0, 0, 100, 100, 2, 2);
    Build();
    ASSERT_TRUE(Cache());
    // 2 x 2 subdivisions give 3 x 3 = 9 points; with U raised to 3 below, it is 4 x 3 = 12.
    EXPECT_EQ(Cache()->GetPointCount(), 9);
    const UInt64 first = CacheSerial();
    Build();
    EXPECT_EQ(CacheSerial(), first);

    patch->GetDataInstance()->SetInt32(1000, 3); // the patch's U subdivisions
    patch->SetDirty(DIRTYFLAGS::DATA);
    Build();
    EXPECT_NE(CacheSerial(), first);
    EXPECT_EQ(Cache()->GetPointCount(), 12);
}

TEST_F(MultiPatchCacheTest, AChangedCutSplineAloneRebuilds)
{
    AddRectangle(0, 0, 100, 100, 2, 2);
    SplineObject* cut = AddNamedSpline(doc, "cut", {Vector(0, 0, 0), Vector(10, 0, 0)});
    Settings().SetLink(MultiPatchCutId(MULTIPATCH_CUT_LINK, 2), cut);
    Build();
    const UInt64 first = CacheSerial();
    Build();
    EXPECT_EQ(CacheSerial(), first);

    cut->GetPointW()[1] = Vector(20, 0, 0);
    // The point was written through a raw pointer, so this message has to announce the change
    // before the next evaluation.
    cut->Message(MSG_UPDATE);
    Build();
    EXPECT_NE(CacheSerial(), first);
}

TEST_F(MultiPatchCacheTest, ACodeAboveOneSwitchesTheObjectOffWithAConsoleLine)
{
    AddRectangle(0, 0, 100, 100, 2, 2);
    // Leaves one polygon on only two points, an input the build answers with code 3.
    AddStrip(1)->ResizeObject(2, 1);
    HostClearConsole();
    Build();
    EXPECT_EQ(Cache(), nullptr);
    EXPECT_FALSE(multipatch->GetDeformMode());
    EXPECT_EQ(HostConsoleLines(), std::vector<String>{String("MultiPatch: Error 3")});
}

TEST_F(MultiPatchCacheTest, AStopRequestIsCodeSix)
{
    // The stop is tested after each child that can still be a first patch.
    AddRectangle(0, 0, 100, 100, 2, 2);
    AddRectangle(200, 0, 300, 100, 2, 2);
    BaseThread thread;
    // The break is set before the evaluation starts, so the first test for it already stops the
    // build.
    thread.SetBreak(true);
    HostClearConsole();
    Build(&thread);
    EXPECT_FALSE(multipatch->GetDeformMode());
    EXPECT_EQ(HostConsoleLines(), std::vector<String>{String("MultiPatch: Error 6")});
}

TEST_F(MultiPatchCacheTest, NothingToMergeButANullKeepsTheObjectOnSilently)
{
    // A switched-off patch is left out of the clone: the host hands over an empty Null.
    AddRectangle(0, 0, 100, 100, 2, 2)->SetDeformMode(false);
    HostClearConsole();
    Build();
    EXPECT_EQ(Cache(), nullptr);
    EXPECT_TRUE(multipatch->GetDeformMode());
    EXPECT_TRUE(HostConsoleLines().empty());
}

TEST_F(MultiPatchCacheTest, AMessageBoxFailureKeepsTheObjectOn)
{
    PolygonObject* strip = AddStrip(2);
    strip->KillTag(Tuvw);
    Settings().SetBool(MULTIPATCH_UVW, true);
    HostClearConsole();
    Build();
    EXPECT_EQ(Cache(), nullptr);
    EXPECT_TRUE(multipatch->GetDeformMode());
    EXPECT_TRUE(HostConsoleLines().empty());
    // Without UVWs now, the next build succeeds.
    Build();
    EXPECT_NE(Cache(), nullptr);
}

TEST_F(MultiPatchCacheTest, WithoutChildrenThereIsNoCache)
{
    Build();
    EXPECT_EQ(Cache(), nullptr);
    EXPECT_TRUE(multipatch->GetDeformMode());
}
