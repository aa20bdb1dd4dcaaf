// The seam stage on the merged caches of real patches: which borders are found and welded,
// and what is recorded.
#include "multipatch_scene.h"
#include "vector_near.h"

#include "corvella/corvella_ids.h"
#include "corvella/instances.h"
#include "multipatch/build_errors.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/seam_stage.h"

#include <cmath>

namespace
{

// Each Weld call replaces merge, entries and list, so what a test reads from them belongs to the
// last run. The seam settings live in the multipatch object instead and carry over from one run to
// the next.
class SeamStageTest : public MultiPatchSceneTest
{
  protected:
    SeamStageTest()
    {
        // Its own build would weld the caches first; these tests run the stage themselves.
        multipatch->SetDeformMode(false);
    }

    // Runs the stage on the merged caches, with a seam point list of room unless seams are off.
    Bool Weld(Int32& error, BaseThread* thread = nullptr)
    {
        // Welding moves points in place. A fresh merge lets a second run in the same test start
        // from unwelded points again.
        merge = MergeChildren();
        const Bool seamsOn = Settings().GetBool(MULTIPATCH_SEAMS);
        // Sized before its pointer is handed to the list, and cleared so that no entry of an
        // earlier run can pass for a new one.
        entries.assign(1000, Vector());
        list = SeamPointList{entries.data(), static_cast<Int32>(entries.size()), 0};
        // There is one offset more than there are merged objects, hence the subtraction. The
        // pointers lead into merge itself, which is why the tests can read the welded positions
        // from merge.points afterwards.
        const MergedPoints merged{merge.points.data(), merge.uvws.data(), merge.offsets.data(),
                                  static_cast<Int32>(merge.offsets.size()) - 1};
        Int32 count = 0;
        SeamPatch* patches = ReadSeamPatches(multipatch, count);
        // The result is kept in a variable so that the patch array is released whether the stage
        // succeeds or fails.
        const Bool ok = WeldSharedBorders(&doc, multipatch, patches, count, merged,
                                          seamsOn ? &list : nullptr, thread, error);
        DeleteMem(patches);
        return ok;
    }
    // For runs that should raise no error. Tests that expect one call the other overload, since
    // this one fails the test on any code but 0.
    Bool Weld()
    {
        Int32 error = 0;
        const Bool ok = Weld(error);
        EXPECT_EQ(error, 0);
        return ok;
    }

    Int32 SeamCount() { return Settings().GetInt32(MULTIPATCH_SEAM_COUNT); }
    Int32 SeamInt(Int32 id, Int32 s) { return Settings().GetInt32(MultiPatchSeamId(id, s)); }
    BaseObject* SeamLink(Int32 id, Int32 s)
    {
        return Settings().GetObjectLink(MultiPatchSeamId(id, s), &doc);
    }

    Merge merge;
    std::vector<Vector> entries;
    SeamPointList list;
};

} // namespace

TEST_F(SeamStageTest, EqualBordersMeetAndRecordANewSeam)
{
    BaseObject* left = AddLeftSquare(4, 4);
    BaseObject* right = AddRightSquare(4, 4);
    Evaluate();
    ASSERT_TRUE(Weld());
    // Four intervals each way make 5 x 5 = 25 points per square. The five on the shared border
    // count once after the weld, which leaves 45.
    EXPECT_EQ(DistinctPoints(merge.points), 25u + 25u - 5u);

    ASSERT_EQ(SeamCount(), 1);
    EXPECT_EQ(SeamLink(MULTIPATCH_SEAM_PATCH, 0), left);
    // The border link names the first patch's own child, here its second one, the side at x = 100.
    EXPECT_EQ(SeamLink(MULTIPATCH_SEAM_BORDER, 0), left->GetDown()->GetNext());
    EXPECT_EQ(SeamLink(MULTIPATCH_SEAM_NEIGHBOUR, 0), right);
    EXPECT_EQ(SeamInt(MULTIPATCH_SEAM_POINTS, 0), 5);
    // The default of true, like the -1.0 below, is the opposite of what is expected, so a value
    // that was never stored fails too.
    EXPECT_FALSE(Settings().GetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), true));
    EXPECT_EQ(Settings().GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 0), -1.0), 0.0);
    EXPECT_EQ(Settings().GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, 0)), 1.0);
    // The label sits on the third of the five border points, at half the height of 100.
    EXPECT_EQ(Settings().GetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, 0)),
              Vector(100, 50, 0));
    EXPECT_EQ(Settings().GetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_NORMAL, 0)),
              left->GetDataInstance()->GetVector(PATCH_NORMAL));

    // A new seam's header says disabled; its points run up the shared border.
    ASSERT_EQ(list.used, 6);
    // Five points plus 0.2. The points themselves follow from index 1, so the list uses six
    // entries.
    EXPECT_EQ(entries[0], Vector(5.2, -1, -1));
    for (Int32 i = 0; i < 5; ++i)
        EXPECT_EQ(entries[static_cast<size_t>(i) + 1], Vector(100, 25.0 * i, 0)) << i;
}

TEST_F(SeamStageTest, TheFinerBorderSnapsOntoTheCoarser)
{
    // Ten intervals up the border give 5 x 11 = 55 points, and six on the other square give 5 x 7
    // = 35. All 11 border points of the left square must land on points of the right one.
    AddLeftSquare(4, 10);
    AddRightSquare(4, 6);
    Evaluate();
    ASSERT_TRUE(Weld());
    // The ten intervals of the first patch's border now lie on the second's seven points.
    EXPECT_EQ(DistinctPoints(merge.points), 55u + 35u - 11u);
    // The count is that of the first patch's row, 11, although those points now share only seven
    // places.
    EXPECT_EQ(SeamInt(MULTIPATCH_SEAM_POINTS, 0), 11);
}

TEST_F(SeamStageTest, OverlappingRangesAreWeldedOnTheirCommonPart)
{
    // One spline up x = 100 from 0 to 250: the left patch uses 0 to 0.6, the right 0.4 to 1.
    const Vector s0(100, 0, 0), s1(100, 250, 0);
    const Vector l1(100, 150, 0), l2(0, 150, 0);
    const Vector r0(100, 100, 0), r1(200, 100, 0), r2(200, 250, 0);
    // The border is cut where its neighbours meet it, at 150 of 250 for the left patch. Six
    // intervals over 150 units make a step of 25, and the right patch has the same step from 100
    // to 250, so the points of the common part coincide before the weld.
    AddPatch({{kP00, kP10}, {s0, s1}, {l1, l2}, {l2, kP00}}, 2, 6);
    AddPatch({{r0, r1}, {r1, r2}, {r2, s1}, {s0, s1}}, 2, 6);
    Evaluate();
    ASSERT_TRUE(Weld());
    ASSERT_EQ(SeamCount(), 1);
    // The left border from y = 100 on: 100, 125 and 150.
    EXPECT_EQ(SeamInt(MULTIPATCH_SEAM_POINTS, 0), 3);
    // Entry 0 is the header, so the three points are entries 1 to 3.
    EXPECT_TRUE(Near(entries[1], Vector(100, 100, 0), 1e-9));
    EXPECT_TRUE(Near(entries[3], Vector(100, 150, 0), 1e-9));
}

TEST_F(SeamStageTest, InstancesOfOneSplineMatch)
{
    SplineObject* shared = AddSpline({kP10, kP11});
    // Each patch gets three splines of its own, and an instance fills the gap as the fourth side:
    // second child on the left, last child on the right. The two border children are different
    // objects that match through the spline they both refer to.
    BaseObject* left = AddPatch({{kP00, kP10}, {kP11, kP01}, {kP01, kP00}}, 4, 4);
    CreateInstanceOf(&doc, left, left->GetDown(), shared);
    BaseObject* right = AddPatch({{kP10, kP20}, {kP20, kP21}, {kP21, kP11}}, 4, 4);
    CreateInstanceOf(&doc, right, right->GetDownLast(), shared);
    Evaluate();
    ASSERT_TRUE(Weld());
    EXPECT_EQ(SeamCount(), 1);
}

TEST_F(SeamStageTest, ABorderChildElsewhereDoesNotMatchEvenWithItsPointsInPlace)
{
    // The two shifts lie on either side of the tolerance for the position of a border child: 0.005
    // still matches, 0.5 does not.
    for (const Float shift : {0.005, 0.5})
    {
        SCOPED_TRACE(shift);
        BaseObject* left = AddLeftSquare(4, 4);
        BaseObject* right = AddRightSquare(4, 4);
        auto* border = static_cast<SplineObject*>(right->GetDownLast());
        // The child moves by shift and its points move back by the same amount, so the curve stays
        // where it was in space. Only the child's own position can then tell the two borders
        // apart.
        border->SetRelPos(Vector(0, 0, shift));
        for (Int32 i = 0; i < 2; ++i)
            border->GetPointW()[i].z = -shift;
        border->Message(MSG_UPDATE);
        Evaluate();
        ASSERT_TRUE(Weld());
        EXPECT_EQ(SeamCount(), shift < 0.01 ? 1 : 0);
        // The document outlives the round. Squares left behind would share the border with those
        // of the next round and change the seam count.
        BaseObject::Free(left);
        BaseObject::Free(right);
    }
}

TEST_F(SeamStageTest, ASwitchedOffObjectBetweenIsPassedOver)
{
    // A switched-off patch is not merged; a switched-off polygon object is merged all the same
    // and must not shift which merged object the later patch is.
    for (const Bool polygonObject : {false, true})
    {
        SCOPED_TRACE(polygonObject);
        BaseObject* left = AddLeftSquare(4, 4);
        // The patch stands at y = 200 to 250, clear of both squares, so it could not add a seam of
        // its own. The strip is the case that takes up a place among the merged objects.
        BaseObject* between = polygonObject ? static_cast<BaseObject*>(AddStrip(3))
                                            : AddPatch({{Vector(0, 200, 0), Vector(50, 200, 0)},
                                                        {Vector(50, 200, 0), Vector(50, 250, 0)},
                                                        {Vector(50, 250, 0), Vector(0, 250, 0)},
                                                        {Vector(0, 250, 0), Vector(0, 200, 0)}},
                                                       2, 2);
        // Set before Evaluate, so that the caches are built with the object already off.
        between->SetDeformMode(false);
        BaseObject* right = AddRightSquare(4, 4);
        Evaluate();
        ASSERT_TRUE(Weld());
        EXPECT_EQ(SeamCount(), 1);
        // The strip's 8 points come on top of the usual 45. A merged patch in between would have
        // raised the 45 as well.
        EXPECT_EQ(DistinctPoints(merge.points), polygonObject ? 53u : 45u);
        BaseObject::Free(left);
        BaseObject::Free(between);
        BaseObject::Free(right);
    }
}

TEST_F(SeamStageTest, WithSeamsOffTheBordersAreWeldedButNothingIsRecorded)
{
    AddLeftSquare(4, 4);
    AddRightSquare(4, 4);
    Settings().SetBool(MULTIPATCH_SEAMS, false);
    // An arbitrary count that no run here would produce. It must come through untouched, which
    // shows that the stage leaves old seam data alone instead of clearing it.
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 7);
    Evaluate();
    // With the setting off, Weld passes no point list at all, so the stage has to weld without
    // one.
    ASSERT_TRUE(Weld());
    EXPECT_EQ(DistinctPoints(merge.points), 45u);
    EXPECT_EQ(SeamCount(), 7);
    EXPECT_EQ(Settings().GetDataPointer(MultiPatchSeamId(MULTIPATCH_SEAM_PATCH, 0)), nullptr);
}

TEST_F(SeamStageTest, FewerSeamsRemoveTheBlocksOfTheRestButKeepTheirLabels)
{
    // Four squares in a row: three seams, where the last build recorded five.
    for (Int32 i = 0; i < 4; ++i)
    {
        const Float x0 = 100.0 * i, x1 = x0 + 100.0;
        const Vector a(x0, 0, 0), b(x1, 0, 0), c(x1, 100, 0), d(x0, 100, 0);
        // The fourth border starts as a copy of the right one and is only a placeholder. The code
        // below moves it to the left side before anything is evaluated.
        AddPatch({{a, b}, {b, c}, {c, d}, {b, c}}, 2, 2);
    }
    // The squares after the first lead with their left border, the spline of the square before.
    for (BaseObject* patch = multipatch->GetDown()->GetNext(); patch; patch = patch->GetNext())
    {
        auto* left = static_cast<SplineObject*>(patch->GetDownLast());
        // The first point of the bottom border is the square's lower left corner. Running up from
        // there gives the same points in the same direction as the right border of the square
        // before.
        const Vector a = static_cast<SplineObject*>(patch->GetDown())->GetPointR()[0];
        left->GetPointW()[0] = a;
        left->GetPointW()[1] = a + Vector(0, 100, 0);
        left->Message(MSG_UPDATE);
    }
    BaseObject* first = multipatch->GetDown();
    auto* left = static_cast<SplineObject*>(first->GetDownLast());
    // The first square has no neighbour on its left. Its border runs down x = 0 and closes the
    // outline without matching anything.
    left->GetPointW()[0] = Vector(0, 100, 0);
    left->GetPointW()[1] = Vector(0, 0, 0);
    left->Message(MSG_UPDATE);

    // Stands in for the result of an earlier build with five seams. Each id of the five blocks
    // gets a value, so a leftover can be told from an id that was never set.
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 5);
    for (Int32 s = 0; s < 5; ++s)
    {
        // Relies on the ids from enable to patch being consecutive.
        for (Int32 id = MULTIPATCH_SEAM_ENABLE; id <= MULTIPATCH_SEAM_PATCH; ++id)
            Settings().SetInt32(MultiPatchSeamId(id, s), 1);
        Settings().SetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, s), Vector(1, 2, 3));
        Settings().SetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_NORMAL, s), Vector(1, 2, 3));
    }
    Evaluate();
    ASSERT_TRUE(Weld());
    ASSERT_EQ(SeamCount(), 3);
    // These are the blocks of seams 3 and 4, the two that no longer exist: 16 ids in all. They are
    // written as numbers, so the check does not move along if the id formula changes.
    for (Int32 id = 5024; id <= 5039; ++id)
        EXPECT_EQ(Settings().GetDataPointer(id), nullptr) << id;
    // The position and normal labels of the same two seams, two ids each, which have to survive.
    for (Int32 id = 4506; id <= 4509; ++id)
        EXPECT_NE(Settings().GetDataPointer(id), nullptr) << id;
}

TEST_F(SeamStageTest, ASeamKeepsItsSettingsWhileItsPatchesKeepTheirOrder)
{
    BaseObject* left = AddLeftSquare(4, 4);
    AddRightSquare(4, 4);
    Evaluate();
    ASSERT_TRUE(Weld());
    // Changes what the first run recorded, as a user would. The next run has to read these values
    // before it writes the seams again.
    Settings().SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), true);
    Settings().SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 0), 0.2);
    Settings().SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, 0), 0.6);

    ASSERT_TRUE(Weld());
    EXPECT_TRUE(Settings().GetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0)));
    EXPECT_EQ(Settings().GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 0)), 0.2);
    // The limits scaled by five points: 0.2 gives 1.5 and 0.6 gives 3.5.
    EXPECT_EQ(entries[0], Vector(5.2, 0.2 * 5 + 0.5, 0.6 * 5 + 0.5));

    // Swapped, the other patch is the first one: a new seam.
    left->Remove();
    // Inserted after the last child, the left square now follows the right one. The same two
    // patches meet, but the roles of first patch and neighbour are exchanged, so the old settings
    // no longer apply.
    doc.InsertObject(left, multipatch, multipatch->GetDownLast());
    ASSERT_TRUE(Weld());
    ASSERT_EQ(SeamCount(), 1);
    EXPECT_EQ(SeamLink(MULTIPATCH_SEAM_NEIGHBOUR, 0), left);
    EXPECT_FALSE(Settings().GetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), true));
    EXPECT_EQ(Settings().GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 0)), 0.0);
}

TEST_F(SeamStageTest, EveryLayoutWeldsAsFirstAndSecondPatch)
{
    // The triangle left of x = 100 and the one right of it share the spline up x = 100.
    struct Case
    {
        Int32 leftBorders; // 4 or 3
        Bool leftQuads;    // three borders: the three quad regions
        Bool rightQuads;
    } cases[] = {{3, false, true},  {3, true, false}, {3, true, true},
                 {3, false, false}, {4, false, true}, {4, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.leftBorders << c.leftQuads << c.rightQuads);
        BaseObject* left = c.leftBorders == 4 ? AddLeftSquare(4, 4) : AddLeftTriangle(4);
        // Set on the four-sided patch too, and like its counterpart below before Evaluate, because
        // the flag decides how the points are laid out.
        left->GetDataInstance()->SetBool(PATCH_TRIANGLE_QUADS, c.leftQuads);
        BaseObject* right = AddRightTriangle(4);
        right->GetDataInstance()->SetBool(PATCH_TRIANGLE_QUADS, c.rightQuads);
        Evaluate();
        ASSERT_TRUE(Weld());
        EXPECT_EQ(SeamCount(), 1);
        // The total differs from layout to layout, so the check is relative: whatever the layout,
        // exactly the five points of one border fall onto the other.
        EXPECT_EQ(DistinctPoints(merge.points), merge.points.size() - 5);
        BaseObject::Free(left);
        BaseObject::Free(right);
    }
}

TEST_F(SeamStageTest, APatchWhoseShareIsNotItsLayoutsTakesNoPart)
{
    for (const Bool first : {true, false})
    {
        SCOPED_TRACE(first);
        BaseObject* left = AddLeftSquare(4, 4);
        BaseObject* right = AddRightSquare(4, 4);
        // The subdivision is changed only after this build. The cache keeps its 25 points while
        // the stored value of 5 asks for 5 x 6 = 30, so the patch's share of the merge cannot be
        // read as a grid.
        Evaluate();
        (first ? left : right)->GetDataInstance()->SetInt32(PATCH_USED_SUBDIV_V, 5);
        // Taken from a merge that was never welded. Weld merges again, and the exact comparison
        // shows that no point moved.
        const std::vector<Vector> before = MergeChildren().points;
        ASSERT_TRUE(Weld());
        EXPECT_EQ(SeamCount(), 0);
        EXPECT_EQ(merge.points, before);
        BaseObject::Free(left);
        BaseObject::Free(right);
    }
}

TEST_F(SeamStageTest, AStoredBorderCountOtherThanThreeOrFourIsNoBuild)
{
    // The -4 makes sure that the sign counts and not just the size. In contrast to a missing
    // border child, such a patch is left out and the stage still succeeds.
    for (const Int32 stored : {0, 5, -4})
    {
        SCOPED_TRACE(stored);
        BaseObject* left = AddLeftSquare(4, 4);
        BaseObject* right = AddRightSquare(4, 4);
        Evaluate();
        right->GetDataInstance()->SetInt32(PATCH_BORDER_COUNT, stored);
        ASSERT_TRUE(Weld());
        EXPECT_EQ(SeamCount(), 0);
        BaseObject::Free(left);
        BaseObject::Free(right);
    }
}

TEST_F(SeamStageTest, APatchMissingABorderChildEndsTheStage)
{
    BaseObject* left = AddLeftSquare(4, 4);
    AddRightSquare(4, 4);
    Evaluate();
    BaseObject* last = left->GetDownLast();
    // Freed after Evaluate, so the patch still has its cache and stored border count, and only the
    // child itself is gone.
    BaseObject::Free(last);
    Int32 error = 0;
    EXPECT_FALSE(Weld(error));
    EXPECT_EQ(error, MULTIPATCH_ERROR_BORDER_CHILDREN);
}

TEST_F(SeamStageTest, AStopRequestEndsTheStageAfterAChild)
{
    AddLeftSquare(4, 4);
    AddRightSquare(4, 4);
    Evaluate();
    BaseThread thread;
    // The request is set before the run, but the build above had no thread to ask. Only the stage
    // itself can answer it.
    thread.SetBreak(true);
    Int32 error = 0;
    EXPECT_FALSE(Weld(error, &thread));
    EXPECT_EQ(error, MULTIPATCH_ERROR_STOPPED);
}
