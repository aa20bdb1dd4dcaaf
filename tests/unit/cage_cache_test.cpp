// SplineCage's cache: the clone of its children, the restore after loading, the reaction to a
// changed set of splines and the synchronisation after an edit.
#include "cage_scene.h"
#include "vector_near.h"

#include "cage/cage_ids.h"
#include "main/plugin_ids.h"

#include <algorithm>

namespace
{

// Builds a cage from a square of splines, evaluates the document and follows how the cage's
// records of splines, joints and patches keep up with the children. BuildSquare() is the common
// start: the splines are added, the build button is pressed, and one evaluation makes the cache.
// The tests then edit, remove, store or copy something and evaluate again. The outcome shows in
// the records, in the deform mode together with the patch count, and in the events the host has
// gathered.
class CageCacheTest : public CageSceneTest
{
  public:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use `cage`
        // without a check of their own.
        ASSERT_EQ(plugin.startAnswer, 1);
        ASSERT_NE(cage, nullptr);
    }

    // The square built, evaluated once and its events taken.
    void BuildSquare()
    {
        AddSquare();
        // Without this press the cage has no joints, and its first evaluation would switch it off.
        Press(SPLINECAGE_BUILD);
        Evaluate();
        ASSERT_NE(cage->GetCache(), nullptr);
        // Taking the events empties the host's list, so a redraw found later comes from the edit
        // under test.
        HostTakeEvents();
    }

    SplineObject* Child(Int32 i)
    {
        // The index must be below the number of children; the walk does not test for the end of
        // the list.
        BaseObject* child = cage->GetDown();
        for (; i > 0; --i)
            child = child->GetNext();
        return static_cast<SplineObject*>(child);
    }

    Bool SwitchedOff()
    {
        // Both signs are needed, since a failed synchronisation also sets the count to 0 but
        // leaves the cage on. The fallback of -1 keeps a missing count from passing as 0.
        return !cage->GetDeformMode() && Settings().GetInt32(SPLINECAGE_PATCHCOUNT, -1) == 0;
    }
};

Bool HasForcedRedraw(const std::vector<Int32>& events)
{
    return std::find(events.begin(), events.end(), EVENT_FORCEREDRAW) != events.end();
}

} // namespace

TEST_F(CageCacheTest, FirstBuildWithoutStoredJointsSwitchesOff)
{
    AddSquare();
    Evaluate();
    EXPECT_TRUE(SwitchedOff());
    EXPECT_EQ(cage->GetCache(), nullptr);
    EXPECT_TRUE(Data().joints.IsEmpty());
}

TEST_F(CageCacheTest, CacheIsTheCloneOfTheChildren)
{
    BuildSquare();
    const BaseObject* cache = cage->GetCache();
    Int32 children = 0;
    for (const BaseObject* child = cache->GetDown(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(children, 4);
    EXPECT_TRUE(cage->GetDeformMode());
    EXPECT_EQ(Settings().GetInt32(SPLINECAGE_PATCHCOUNT), 1);
}

TEST_F(CageCacheTest, StoredJointsAreRestoredAtTheFirstBuild)
{
    BuildSquare();
    DocumentStoreData store;
    // The message writes the joints into the settings, from which the next evaluation restores
    // them once the records are cleared.
    cage->Message(MSG_DOCUMENT_STORE, &store);
    Data().ClearRecords();
    // The child reports a change so that the evaluation does not simply keep the present cache.
    Child(0)->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_TRUE(cage->GetDeformMode());
    // Four splines with two ends each give eight joints, and the square they enclose is the one
    // patch.
    EXPECT_EQ(Data().joints.GetCount(), 8);
    EXPECT_EQ(Data().patches.GetCount(), 1);
}

TEST_F(CageCacheTest, ChangedSetSwitchesOffOrRebuilds)
{
    struct Change
    {
        const char* what;
        void (*apply)(CageCacheTest&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as an argument.
    const Change changes[] = {
        {"added",
         [](CageCacheTest& t) {
             t.AddSpline({Vector(0, 0, 300), Vector(9, 0, 300)});
         }},
        {"removed",
         [](CageCacheTest& t)
         {
             BaseObject* last = t.Child(3);
             BaseObject::Free(last);
         }},
        {"reordered",
         [](CageCacheTest& t)
         {
             BaseObject* first = t.Child(0);
             first->Remove();
             first->InsertAfter(t.Child(2));
         }},
        {"disabled", [](CageCacheTest& t) { t.Child(1)->SetDeformMode(false); }},
    };
    for (Bool autoBuild : {false, true})
        for (const Change& change : changes)
        {
            SCOPED_TRACE(change.what);
            SCOPED_TRACE(autoBuild);
            // Every round starts over: the children of the last one are freed, the records cleared
            // and the cage switched on again, since a change without automatic building has
            // switched it off.
            while (BaseObject* child = cage->GetDown())
                BaseObject::Free(child);
            Data().ClearRecords();
            cage->SetDeformMode(true);
            Settings().SetBool(SPLINECAGE_AUTOBUILD, autoBuild);
            BuildSquare();
            change.apply(*this);
            Evaluate();
            if (autoBuild)
            {
                EXPECT_TRUE(cage->GetDeformMode());
                EXPECT_FALSE(Data().splines.IsEmpty());
                EXPECT_TRUE(Data().MatchChildren(cage));
            }
            else
            {
                EXPECT_TRUE(SwitchedOff());
                EXPECT_TRUE(Data().splines.IsEmpty());
                EXPECT_TRUE(Data().joints.IsEmpty());
                EXPECT_EQ(Data().GetHandleCount(cage), 0);
            }
        }
}

TEST_F(CageCacheTest, SelectedEditMovesTheJoinedVerticesAndAsksForARedraw)
{
    BuildSquare();
    SplineObject* bottom = Child(0);
    SplineObject* left = Child(2);
    const Vector centre = Data().patches[0].centre;
    MovePoint(bottom, 0, Vector(-10, 5, 0));
    Evaluate();
    EXPECT_TRUE(cage->GetDeformMode());
    // The left spline was not touched by hand; its first point shares the corner and is moved by
    // the synchronisation.
    ExpectVectorNear(Point(left, 0), Vector(-10, 5, 0));
    // The cell follows: its centre moves by a quarter of the corner's move.
    ExpectVectorNear(Data().patches[0].centre, centre + Vector(-2.5, 1.25, 0));
    EXPECT_TRUE(HasForcedRedraw(HostTakeEvents()));
}

TEST_F(CageCacheTest, UnselectedEditChangesNoRecord)
{
    BuildSquare();
    // Selecting the cage takes the selection away from the spline, which is what separates this
    // edit from the one in the test before.
    doc.SetActiveObject(cage);
    SplineObject* bottom = Child(0);
    SplineObject* left = Child(2);
    // The position is copied, since a reference would follow a change of the joint and hide it.
    const Vector before = Data().joints[0].position;
    bottom->GetPointW()[0] = Vector(-10, 5, 0);
    bottom->Message(MSG_UPDATE);
    Evaluate();
    ExpectVectorNear(Point(left, 0), Vector(0, 0, 0));
    EXPECT_EQ(Data().joints[0].position, before);
    EXPECT_FALSE(HasForcedRedraw(HostTakeEvents()));
}

TEST_F(CageCacheTest, FailedSyncClearsTheRecordsButKeepsTheStore)
{
    BuildSquare();
    DocumentStoreData store;
    cage->Message(MSG_DOCUMENT_STORE, &store);
    const BaseContainer stored = Settings().GetContainer(SPLINECAGE_JOINTDATA);
    // The selected row loses its last vertex, which a joint still names.
    SplineObject* bottom = Child(0);
    doc.SetActiveObject(bottom);
    ASSERT_TRUE(bottom->ResizeObject(1, 1));
    bottom->Message(MSG_UPDATE);
    Evaluate();
    // Unlike a changed set of splines, a failed synchronisation leaves the cage switched on,
    // though its cache and records are gone.
    EXPECT_TRUE(cage->GetDeformMode());
    EXPECT_EQ(cage->GetCache(), nullptr);
    EXPECT_EQ(Settings().GetInt32(SPLINECAGE_PATCHCOUNT, -1), 0);
    EXPECT_TRUE(Data().joints.IsEmpty());
    // A store before the next restore keeps the joints last stored.
    cage->Message(MSG_DOCUMENT_STORE, &store);
    // The records are empty at this point, so writing them out would have replaced the stored
    // joints with nothing.
    EXPECT_EQ(Settings().GetContainer(SPLINECAGE_JOINTDATA).GetInt32(1000), stored.GetInt32(1000));
}

TEST_F(CageCacheTest, CopyRefersToItsOwnChildrenAfterItsFirstBuild)
{
    BuildSquare();
    BaseObject* copy = static_cast<BaseObject*>(cage->GetClone(0));
    ASSERT_NE(copy, nullptr);
    doc.InsertObject(copy, nullptr, cage);
    SplineCage& copied = *copy->GetNodeData<SplineCage>();
    ASSERT_EQ(copied.splines.GetCount(), 4);
    // Straight after cloning, the copied records still name the children of the original; the
    // first evaluation of the copy turns them to its own, in the same order.
    EXPECT_EQ(copied.splines[0].spline, Child(0));
    Evaluate();
    EXPECT_TRUE(copy->GetDeformMode());
    Int32 i = 0;
    for (BaseObject* child = copy->GetDown(); child; child = child->GetNext(), ++i)
        EXPECT_EQ(copied.splines[i].spline, child) << i;
    EXPECT_EQ(copied.joints.GetCount(), 8);
}
