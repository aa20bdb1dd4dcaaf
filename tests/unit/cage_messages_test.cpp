// SplineCage's messages: the buttons, the document store and the document read.
#include "cage_scene.h"

#include "cage/cage_ids.h"
#include "main/plugin_ids.h"

namespace
{

// Sends the cage its messages and checks the answer separately from the effect, because the cage
// answers true even where it does nothing.
class CageMessagesTest : public CageSceneTest
{
  public:
    void SetUp() override
    {
        ASSERT_EQ(plugin.startAnswer, 1);
        ASSERT_NE(cage, nullptr);
    }

    // The answer is expected to be true for whatever type is passed, so callers must look at the
    // stored container to learn whether anything was written.
    void Store(Int32 type)
    {
        DocumentStoreData store;
        store._type = type;
        EXPECT_TRUE(cage->Message(MSG_DOCUMENT_STORE, &store));
    }

    Int32 StoredCount() { return Settings().GetContainer(SPLINECAGE_JOINTDATA).GetInt32(1000); }
};

} // namespace

TEST_F(CageMessagesTest, BuildFindsJointsAndCellsAndSwitchesOn)
{
    AddSquare();
    // Switched off first, so that the check below shows the button turning the cage on and not a
    // state it already had.
    cage->SetDeformMode(false);
    Press(SPLINECAGE_BUILD);
    EXPECT_TRUE(cage->GetDeformMode());
    EXPECT_EQ(Data().splines.GetCount(), 4);
    // A record is one spline's part in a joint: four corners with two splines meeting at each give
    // 8 records but 4 handles.
    EXPECT_EQ(Data().joints.GetCount(), 8);
    EXPECT_EQ(Data().GetHandleCount(cage), 4);
    EXPECT_EQ(Data().patches.GetCount(), 1);
    EXPECT_EQ(Settings().GetInt32(SPLINECAGE_PATCHCOUNT), 1);
    // The tolerance above 0 put the splines' steps into one undo group.
    EXPECT_TRUE(doc.DoUndo());
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(CageMessagesTest, BuildWithoutUsedSplinesSwitchesOff)
{
    AddSquare();
    // With its children switched off the cage has splines but none it may use, which must give the
    // same result as having none.
    for (BaseObject* child = cage->GetDown(); child; child = child->GetNext())
        child->SetDeformMode(false);
    Press(SPLINECAGE_BUILD);
    EXPECT_FALSE(cage->GetDeformMode());
    EXPECT_TRUE(Data().joints.IsEmpty());
    EXPECT_TRUE(Data().patches.IsEmpty());
}

TEST_F(CageMessagesTest, ButtonsOutsideADocumentDoNothing)
{
    ObjectPtr loose(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ASSERT_NE(loose, nullptr);
    SplineObject* spline = AddSpline({Vector(0, 0, 0), Vector(100, 0, 0)});
    // The spline was added under the test's cage and has to leave that place before it can go
    // under another parent.
    spline->Remove();
    spline->InsertUnder(loose.get());
    // The command is filled in by hand because it goes to the loose cage and not to the one in the
    // document.
    DescriptionCommand command;
    command._descId = DescID(DescLevel(SPLINECAGE_BUILD, DTYPE_BUTTON, 0));
    // Off beforehand, so a build that ran by mistake would be seen switching it on.
    loose->SetDeformMode(false);
    EXPECT_TRUE(loose->Message(MSG_DESCRIPTION_COMMAND, &command));
    EXPECT_FALSE(loose->GetDeformMode());
    EXPECT_TRUE(loose->GetNodeData<SplineCage>()->splines.IsEmpty());
    // A message without its record does nothing either.
    EXPECT_TRUE(cage->Message(MSG_DESCRIPTION_COMMAND, nullptr));
}

TEST_F(CageMessagesTest, CreateWithoutCellsDoesNothing)
{
    // One open line encloses no cell, and Build was not pressed either, so Create finds nothing to
    // work on.
    AddSpline({Vector(0, 0, 0), Vector(100, 0, 0)});
    Press(SPLINECAGE_CREATE);
    // No undo step, no event and no new object: the button must return before it touches the
    // document.
    EXPECT_FALSE(doc.DoUndo());
    EXPECT_TRUE(HostTakeEvents().empty());
    EXPECT_EQ(doc.GetFirstObject(), cage);
    EXPECT_EQ(cage->GetNext(), nullptr);
}

TEST_F(CageMessagesTest, ButtonsOnRecordsOfAChangedSetDoNothing)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    ASSERT_EQ(Data().patches.GetCount(), 1);
    // Empties the event queue of what Build left there, so the check after Create sees only
    // Create's own events.
    HostTakeEvents();
    // A fifth spline the records do not know.
    AddSpline({Vector(0, 0, 300), Vector(100, 0, 300)});
    Press(SPLINECAGE_CREATE);
    EXPECT_TRUE(HostTakeEvents().empty());
    EXPECT_EQ(cage->GetNext(), nullptr);
}

TEST_F(CageMessagesTest, StoreOnlyOnTheSaveData)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    Store(1000);
    // Build keeps its records in memory; nothing reaches the settings until a store message of the
    // save type comes in.
    EXPECT_TRUE(Settings().GetData(SPLINECAGE_JOINTDATA).IsNil());
    EXPECT_TRUE(cage->Message(MSG_DOCUMENT_STORE, nullptr));
    EXPECT_TRUE(Settings().GetData(SPLINECAGE_JOINTDATA).IsNil());
    Store(DOCUMENT_STORE_SAVE);
    EXPECT_EQ(StoredCount(), 8);
}

TEST_F(CageMessagesTest, DocumentReadReplacesHeldRecordsWithTheStoredOnes)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    Store(DOCUMENT_STORE_SAVE);
    // A value the read must overwrite, so the version check cannot pass on what was there before.
    Settings().SetString(SPLINECAGE_VERSION, String("old"));
    EXPECT_TRUE(cage->Message(MSG_DOCUMENTINFO, nullptr));
    EXPECT_EQ(Settings().GetString(SPLINECAGE_VERSION), String("Corvella 3.04.0"));
    // Still 8 and not 16: the stored records take the place of the held ones and are not added to
    // them.
    EXPECT_EQ(Data().joints.GetCount(), 8);
    EXPECT_EQ(Data().splines.GetCount(), 4);
    EXPECT_EQ(Data().patches.GetCount(), 1);
    EXPECT_EQ(Data().GetHandleCount(cage), 4);
}

TEST_F(CageMessagesTest, DocumentReadWithBadStoredIndicesRestoresNothing)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    Store(DOCUMENT_STORE_SAVE);
    BaseContainer stored = Settings().GetContainer(SPLINECAGE_JOINTDATA);
    // Four splines have the indices 0 to 3, so 4 is just past the end and must be caught before it
    // is used to reach a spline.
    stored.SetInt32(1002, 4); // record 0 names a fifth spline
    Settings().SetContainer(SPLINECAGE_JOINTDATA, stored);
    EXPECT_TRUE(cage->Message(MSG_DOCUMENTINFO, nullptr));
    EXPECT_TRUE(Data().patches.IsEmpty());
}

TEST_F(CageMessagesTest, AddPointsGivesOnSegmentJointsAVertex)
{
    // A T: the column ends on the middle of the row.
    SplineObject* row = AddSpline({Vector(0, 0, 0), Vector(100, 0, 0)});
    AddSpline({Vector(50, 0, 0), Vector(50, 0, 100)});
    Press(SPLINECAGE_BUILD);
    // One joint, two records: the column's end is a vertex, while the row's record lies on its
    // segment.
    ASSERT_EQ(Data().joints.GetCount(), 2);
    Press(SPLINECAGE_ADDPOINTS);
    EXPECT_TRUE(cage->GetDeformMode());
    // The row had two points and gains one where the column meets it. The loop below then finds no
    // record with a negative point, the sign of a record on a segment.
    EXPECT_EQ(row->GetPointCount(), 3);
    for (Int32 j = 0; j < Data().joints.GetCount(); ++j)
        EXPECT_GE(Data().joints[j].point, 0) << j;
}
