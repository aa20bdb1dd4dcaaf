// The patch object's cache: when it is rebuilt, how failures are reported, the pending
// button press.
#include "mesh_validator.h"
#include "patch_scene.h"

#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Evaluates a document that holds one patch and watches what becomes of the patch's cache, its
// settings, the console and the messages it receives. Most tests loop over a table: ReplacePatch()
// gives each case a fresh object, the case adds borders and settings, and Evaluate() builds and
// checks any resulting mesh for faults. A rebuild is recognised by a new cache serial, a failure
// by one console line, a null cache and a deform mode that is off. The console and the message
// observer belong to the host and outlive a test, so the fixture and PressLog clean them up.
class PatchCacheTest : public PatchSceneTest
{
  protected:
    // Tests that provoke errors leave lines behind; others expect an empty console, so the lines
    // must not carry over.
    ~PatchCacheTest() override { HostClearConsole(); }

    // The serial of the current cache, 0 without one: a rebuilt cache is a new object.
    UInt64 CacheSerial() const { return patch->GetCache() ? patch->GetCache()->GetSerial() : 0; }
    const PolygonObject* Cache() const
    {
        return static_cast<const PolygonObject*>(patch->GetCache());
    }
    // Builds the document; a cache the build leaves has no faults.
    void Evaluate(BaseThread* thread = nullptr)
    {
        HostEvaluateDocument(&doc, thread);
        // A failed build may leave no cache, which passes here without a check. A test that needs
        // a mesh has to assert that the cache is not null.
        if (Cache())
        {
            EXPECT_EQ(MeshFaults(*Cache()), std::vector<std::string>());
        }
    }

    // A fresh patch object without children in place of the current one.
    void ReplacePatch()
    {
        // The children go with the patch, and `patch` must point to the new object before borders
        // are added, since the helpers of the fixture work through it.
        BaseObject::Free(patch);
        patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
        doc.InsertObject(patch, nullptr, nullptr);
    }
};

String ErrorLine(Int32 borders, Int32 error)
{
    // For example, four borders and code 6 give "Corvella (4): Error 6".
    return String("Corvella (") + String::IntToString(borders) + String("): Error ") +
           String::IntToString(error);
}

// Button presses delivered to one node.
struct PressLog
{
    // The host takes a plain function as its observer, which cannot carry an object, so the target
    // and the list are static. Two logs alive at once would share them.
    static inline const C4DAtom* target = nullptr;
    static inline std::vector<DescID> presses;

    static void Record(const C4DAtom* node, Int32 id, void* data)
    {
        // Messages to other nodes, such as the borders, and messages of other kinds are passed
        // over.
        if (node == target && id == MSG_DESCRIPTION_COMMAND)
            presses.push_back(static_cast<const DescriptionCommand*>(data)->_descId);
    }

    explicit PressLog(const C4DAtom* node)
    {
        // The target and the empty list are in place before the observer is registered, so no
        // message is compared with the target of an earlier log.
        target = node;
        presses.clear();
        HostSetMessageObserver(Record);
    }
    ~PressLog() { HostSetMessageObserver(nullptr); }
};

constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Float kInfinity = std::numeric_limits<Float>::infinity();

} // namespace

TEST_F(PatchCacheTest, ChildCountChoosesTheBuild)
{
    const struct
    {
        Int32 children;
        Int32 borderCount; // 0: no cache
        Int32 points;
    } cases[] = {{2, 0, 0}, {3, 3, 61}, {4, 4, 81}, {5, 4, 81}};
    // With four borders the defaults give 81 points, a grid of 9 x 9. With three they give 61,
    // which fits three grids of 5 x 5 points joined at a centre: 3 * 25 less 3 * 5 for the shared
    // edges, plus 1 for the centre counted out once too often. The fifth spline, A to C, must
    // change nothing.
    const std::vector<Vector> square[5] = {{kCornerA, kCornerB},
                                           {kCornerB, kCornerC},
                                           {kCornerC, kCornerD},
                                           {kCornerD, kCornerA},
                                           {kCornerA, kCornerC}};
    const std::vector<Vector> triangle[3] = {
        {kCornerA, kCornerB}, {kCornerB, kCornerD}, {kCornerD, kCornerA}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.children);
        ReplacePatch();
        for (Int32 k = 0; k < c.children; ++k)
            AddBorder(c.children == 3 ? triangle[k] : square[k]);
        Evaluate();
        EXPECT_TRUE(HostConsoleLines().empty());
        EXPECT_TRUE(patch->GetDeformMode());
        if (c.borderCount == 0)
        {
            EXPECT_EQ(patch->GetCache(), nullptr);
            // Two borders are no failed build: nothing is printed, the object stays on and the
            // border count is not even written.
            EXPECT_FALSE(Settings().Contains(PATCH_BORDER_COUNT));
            continue;
        }
        ASSERT_NE(Cache(), nullptr);
        EXPECT_EQ(Cache()->GetPointCount(), c.points);
        EXPECT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT), c.borderCount);
    }
}

TEST_F(PatchCacheTest, EveryLayoutIsASoundMesh)
{
    // Quads and triangles both give n * n polygons, so 7 gives 49. The three quads are split into
    // n / 2 parts a side, so 8 gives 3 * 4 * 4 = 48 and 2 gives 3.
    const struct
    {
        const char* layout;
        Bool square;
        Bool threeQuads;
        Int32 n;
        Int32 polygons;
    } cases[] = {
        {"quads", true, false, 1, 1},       {"quads", true, false, 2, 4},
        {"quads", true, false, 7, 49},      {"quads", true, false, 8, 64},
        {"triangles", false, false, 1, 1},  {"triangles", false, false, 2, 4},
        {"triangles", false, false, 7, 49}, {"triangles", false, false, 8, 64},
        {"three quads", false, true, 2, 3}, {"three quads", false, true, 8, 48},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.n);
        ReplacePatch();
        if (c.square)
            AddSquareBorders();
        else
            AddTriangleBorders();
        Settings().SetInt32(PATCH_SUBDIV_U, c.n);
        Settings().SetInt32(PATCH_SUBDIV_V, c.n);
        Settings().SetBool(PATCH_TRIANGLE_QUADS, c.threeQuads);
        Evaluate();
        ASSERT_NE(Cache(), nullptr);
        EXPECT_EQ(Cache()->GetPolygonCount(), c.polygons);
        EXPECT_EQ(MeshFaults(*Cache()), std::vector<std::string>());
    }
}

TEST_F(PatchCacheTest, UnchangedInputKeepsTheCache)
{
    AddSquareBorders();
    Evaluate();
    const UInt64 first = CacheSerial();
    // A serial of 0 means no cache, and two missing caches would pass the comparison below.
    ASSERT_NE(first, 0u);
    Evaluate();
    EXPECT_EQ(CacheSerial(), first);
}

TEST_F(PatchCacheTest, ChangedInputRebuilds)
{
    // The changes capture the fixture and read `patch` when they run, so they act on the object
    // that ReplacePatch() has just made. Four U subdivisions with the default eight in V give 5 *
    // 9 = 45 points.
    const struct
    {
        const char* what;
        std::function<void()> change;
        Int32 points;
    } cases[] = {
        {"border moved", [this] { patch->GetDown()->SetRelPos(Vector(0, 0, 10)); }, 81},
        {"subdivisions set",
         [this] { patch->SetParameter(DescID(PATCH_SUBDIV_U), GeData(Int32(4))); }, 45},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReplacePatch();
        AddSquareBorders();
        Evaluate();
        const UInt64 first = CacheSerial();
        c.change();
        Evaluate();
        EXPECT_NE(CacheSerial(), first);
        ASSERT_NE(Cache(), nullptr);
        EXPECT_EQ(Cache()->GetPointCount(), c.points);
    }
}

TEST_F(PatchCacheTest, OnlyARealGuideIsWatched)
{
    const struct
    {
        const char* what;
        Bool spline;
        Bool rebuilds;
    } cases[] = {{"spline guide", true, true}, {"empty null", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReplacePatch();
        AddSquareBorders();
        BaseObject* guide = BaseObject::Alloc(c.spline ? Ospline : Onull);
        // Two points make the spline a usable guide; a new one would have none.
        if (c.spline)
            static_cast<SplineObject*>(guide)->ResizeObject(2, 0);
        doc.InsertObject(guide, nullptr, nullptr);
        Settings().SetLink(PATCH_GUIDE, guide);

        Evaluate();
        const UInt64 first = CacheSerial();
        Evaluate();
        // Both kinds of guide must first prove stable, so that a new serial after the move can be
        // put down to the move.
        EXPECT_EQ(CacheSerial(), first);
        guide->SetRelPos(Vector(0, 0, 50));
        Evaluate();
        // Moving the guide replaces the cache for the spline and keeps it for the empty Null.
        EXPECT_EQ(CacheSerial() != first, c.rebuilds);
    }
}

TEST_F(PatchCacheTest, InstanceBorderFollowsItsLinkedObject)
{
    BaseObject* holder = BaseObject::Alloc(Onull);
    doc.InsertObject(holder, nullptr, nullptr);
    AddBorder({kCornerD, kCornerA}, SPLINETYPE::LINEAR, holder);
    // The offset keeps the holder's matrix apart from the one a new Instance has, so the case
    // without snapping can show a difference.
    holder->SetRelPos(Vector(0, 0, 30));
    for (const Bool snap : {true, false})
    {
        SCOPED_TRACE(snap);
        ReplacePatch();
        AddBorder({kCornerA, kCornerB});
        AddBorder({kCornerB, kCornerC});
        AddBorder({kCornerC, kCornerD});
        BaseObject* instance = BaseObject::Alloc(Oinstance);
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, holder);
        // Behind the three splines the Instance becomes the fourth border, and its spline D to A
        // closes the square.
        doc.InsertObject(instance, patch, patch->GetDownLast());
        Settings().SetBool(PATCH_SNAP_INSTANCES, snap);
        Evaluate();
        EXPECT_EQ(instance->GetMg() == holder->GetMg(), snap);
    }
}

TEST_F(PatchCacheTest, FailedBuildPrintsItsCodeAndSwitchesTheObjectOff)
{
    AddSquareBorders();
    // The build measures each border twice; failing the allocation of the second measure of
    // border 0 makes the length data fail where the grid did not.
    for (Int64 n = 1; n < 10000; ++n)
    {
        HostClearConsole();
        // A failure at an earlier n may have switched the object off, and then the next round
        // would not test a build.
        patch->SetDeformMode(true);
        patch->SetDirty(DIRTYFLAGS::DATA); // rebuild even after a build that coped
        HostFailAllocationAt(n);
        Evaluate();
        HostFailAllocationAt(0);
        const std::vector<String> lines = HostConsoleLines();
        // Other allocations give another code, or the build copes with them; the search goes on
        // until exactly this one line appears.
        if (lines.size() == 1 && lines[0] == ErrorLine(4, 6))
        {
            EXPECT_FALSE(patch->GetDeformMode());
            EXPECT_EQ(patch->GetCache(), nullptr);
            // The fallback of -1 shows that the count was written as 0 and is not just absent.
            EXPECT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT, -1), 0);
            return;
        }
    }
    FAIL() << "no allocation gave error 6";
}

TEST_F(PatchCacheTest, StopRequestIsReportedAsError8)
{
    AddTriangleBorders();
    BaseThread thread;
    // The request is set before the build starts, so the first test for it already stops the work.
    thread.SetBreak(true);
    Evaluate(&thread);
    EXPECT_EQ(HostConsoleLines(), std::vector<String>{ErrorLine(3, 8)});
    EXPECT_FALSE(patch->GetDeformMode());
}

TEST_F(PatchCacheTest, DegenerateInputGivesAnErrorOrAValidMesh)
{
    using Setup = std::function<void()>;
    auto borders = [this](std::vector<std::vector<Vector>> splines)
    {
        // The lists are captured by value because the setup runs later, in the loop, when the
        // argument of the helper is gone.
        return [this, splines]
        {
            for (const auto& points : splines)
                AddBorder(points);
        };
    };
    // The square or the triangle with subdivisions u and v.
    auto subdivided = [this](Bool square, Int32 u, Int32 v)
    {
        return [this, square, u, v]
        {
            if (square)
                AddSquareBorders();
            else
                AddTriangleBorders();
            Settings().SetInt32(PATCH_SUBDIV_U, u);
            Settings().SetInt32(PATCH_SUBDIV_V, v);
        };
    };
    // Ten million units up, the third border lies far from the ends of its neighbours.
    const Vector far(0, 1e7, 0);
    // Coincident corners are no error while the border between them has a length: the path from A
    // over (50, -30, 0) and back still gives a mesh, but B to B does not. The largest square case
    // asks for 100000 * 100000 = 10000000000 polygons, more than a 32-bit count can hold, and must
    // end in an error, not in a wrapped size.
    const struct
    {
        const char* what;
        Setup setup;
        Int32 borders;
        Int32 error; // 0: a valid mesh
    } cases[] = {
        {"coincident corners A and B",
         borders({{kCornerA, Vector(50, -30, 0), kCornerA},
                  {kCornerA, kCornerC},
                  {kCornerC, kCornerD},
                  {kCornerD, kCornerA}}),
         4, 0},
        {"zero-length border",
         borders({{kCornerA, kCornerB},
                  {kCornerB, kCornerB},
                  {kCornerC, kCornerD},
                  {kCornerD, kCornerA}}),
         4, 4},
        {"one-point border",
         borders({{kCornerA, kCornerB}, {kCornerB}, {kCornerC, kCornerD}, {kCornerD, kCornerA}}), 4,
         4},
        {"NaN coordinate",
         borders({{kCornerA, kCornerB},
                  {kCornerB, Vector(kNaN, 100, 0)},
                  {kCornerC, kCornerD},
                  {kCornerD, kCornerA}}),
         4, 4},
        {"infinite coordinate",
         borders({{kCornerA, kCornerB},
                  {kCornerB, Vector(kInfinity, 100, 0)},
                  {kCornerC, kCornerD},
                  {kCornerD, kCornerA}}),
         4, 4},
        {"borders that never meet",
         borders({{kCornerA, kCornerB},
                  {kCornerB, kCornerC},
                  {kCornerC + far, kCornerD + far},
                  {kCornerD, kCornerA}}),
         4, 4},
        {"no U subdivisions", subdivided(true, 0, 8), 4, 4},
        {"negative V subdivisions", subdivided(true, 8, -5), 4, 4},
        {"100000 x 100000 subdivisions", subdivided(true, 100000, 100000), 4, 3},
        {"100000 triangle subdivisions", subdivided(false, 100000, 0), 3, 3},
        {"one-point triangle border",
         borders({{kCornerA, kCornerB}, {kCornerB}, {kCornerD, kCornerA}}), 3, 4},
        {"coincident triangle corners",
         borders({{kCornerA, Vector(50, -30, 0), kCornerA},
                  {kCornerA, kCornerD},
                  {kCornerD, kCornerA}}),
         3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The failing cases before this one have left their lines, and the check below allows
        // exactly one.
        HostClearConsole();
        ReplacePatch();
        c.setup();
        Evaluate();
        if (c.error == 0)
        {
            EXPECT_TRUE(HostConsoleLines().empty());
            ASSERT_NE(Cache(), nullptr);
            EXPECT_EQ(MeshFaults(*Cache()), std::vector<std::string>());
        }
        else
        {
            EXPECT_EQ(HostConsoleLines(), std::vector<String>{ErrorLine(c.borders, c.error)});
            EXPECT_EQ(patch->GetCache(), nullptr);
            EXPECT_FALSE(patch->GetDeformMode());
        }
    }
}

TEST_F(PatchCacheTest, PendingCommandIsPressedOnceAfterABuild)
{
    // A build takes the command out of the settings, whether or not it succeeds: with 0
    // subdivisions it fails and the button is still pressed. PATCH_UPDATE is taken out without a
    // press. With two children there is no build, so the command stays pending.
    const struct
    {
        const char* what;
        Int32 children;
        Int32 command;
        Int32 subdivisions;
        std::vector<Int32> presses;
        Int32 after;
    } cases[] = {
        {"fit UV", 4, PATCH_FIT_UV, 8, {PATCH_FIT_UV}, 0},
        {"after a failed build", 4, PATCH_FIT_UV, 0, {PATCH_FIT_UV}, 0},
        {"update is never replayed", 4, PATCH_UPDATE, 8, {}, 0},
        {"no build without borders", 2, PATCH_FIT_UV, 8, {}, PATCH_FIT_UV},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReplacePatch();
        const std::vector<Vector> square[4] = {
            {kCornerA, kCornerB}, {kCornerB, kCornerC}, {kCornerC, kCornerD}, {kCornerD, kCornerA}};
        for (Int32 k = 0; k < c.children; ++k)
            AddBorder(square[k]);
        Settings().SetInt32(PATCH_SUBDIV_U, c.subdivisions);
        Settings().SetInt32(PATCH_PENDING_COMMAND, c.command);

        // The log is made after ReplacePatch() because it remembers the address of the node, and
        // it goes at the end of the round, which frees the observer for the next case.
        const PressLog log(patch);
        Evaluate();
        // The sizes must agree before the loop below indexes the presses by the expected list.
        ASSERT_EQ(PressLog::presses.size(), c.presses.size());
        for (size_t i = 0; i < c.presses.size(); ++i)
        {
            const DescID& id = PressLog::presses[i];
            // The press carries an identifier of one level with type and creator 0, the same form
            // a user's press has in the button tests.
            EXPECT_EQ(id.GetDepth(), 1);
            EXPECT_EQ(id[0].id, c.presses[i]);
            EXPECT_EQ(id[0].dtype, 0);
            EXPECT_EQ(id[0].creator, 0);
        }
        EXPECT_EQ(Settings().GetInt32(PATCH_PENDING_COMMAND, -1), c.after);
    }
}
