// SplineCage's handles: one per joint id, dragged through the host's default detection.
#include "cage_scene.h"
#include "vector_near.h"

#include "cage/cage_ids.h"

namespace
{

// Reaches the joint records directly, so a test can either lay them out by hand or let the build
// button make them.
class CageHandlesTest : public CageSceneTest
{
  public:
    void SetUp() override
    {
        ASSERT_EQ(plugin.startAnswer, 1);
        ASSERT_NE(cage, nullptr);
    }

    // Starts from a new HandleInfo on every call, so nothing from another handle can show through.
    HandleInfo Handle(Int32 i)
    {
        HandleInfo info;
        Data().GetHandle(cage, i, info);
        return info;
    }

    // Appends without any check or sorting, so the order of the calls is the order of the records.
    // A point of -1 makes the record lie on a segment instead of a vertex.
    void AddJoint(Int32 id, Int32 point, const Vector& position)
    {
        CageJoint* joint = Data().joints.AppendNew();
        ASSERT_NE(joint, nullptr);
        *joint = {id, 0, point, 0.0, position};
    }
};

} // namespace

TEST_F(CageHandlesTest, HandleNeedsTwoVertexRecordsAtTheHeadOfItsJoint)
{
    // Joint 1: two vertex records; 2: its second record on a segment; 3: its first record on
    // a segment; 4: no record; 5: its only record is the last of the list.
    AddJoint(1, 0, Vector(1, 0, 0));
    AddJoint(1, 3, Vector(1, 0, 0));
    AddJoint(2, 1, Vector(2, 0, 0));
    AddJoint(2, -1, Vector(2, 0, 0));
    AddJoint(3, -1, Vector(3, 0, 0));
    AddJoint(3, 2, Vector(3, 0, 0));
    AddJoint(5, 4, Vector(5, 0, 0));
    // Set by hand because no build ran. Joint ids start at 1 and handles at 0, so joint 4, which
    // has no record, is handle 3.
    Data().handleCount = 5;
    EXPECT_EQ(Handle(0).type, HANDLECONSTRAINTTYPE::FREE);
    EXPECT_EQ(Handle(0).position, Vector(1, 0, 0));
    for (Int32 i = 1; i < 5; ++i)
        EXPECT_EQ(Handle(i).type, HANDLECONSTRAINTTYPE::INVALID) << i;
}

TEST_F(CageHandlesTest, DraggingAJointMovesAllItsVertices)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    Evaluate();
    ASSERT_EQ(Data().GetHandleCount(cage), 4);
    Matrix moved = cage->GetMl();
    // The offset makes cage space and world space differ, so a mix-up of the two fails: the target
    // (-10, 3, -4) is (-5, 3, 3) in the world.
    moved.off = Vector(5, 0, 7);
    cage->SetMl(moved);
    const Vector target(-10, 3, -4); // cage space
    Data().SetHandle(cage, 0, target, Handle(0));
    for (Int32 j = 0; j < Data().joints.GetCount(); ++j)
    {
        const CageJoint& joint = Data().joints[j];
        // Handle 0 drags the joint with id 1; the records of other joints are not looked at.
        if (joint.id != 1)
            continue;
        ExpectVectorNear(joint.position, target);
        const SplineObject* spline = Data().splines[joint.spline].spline;
        // The record keeps cage space, but the spline's vertex is compared in world space.
        ExpectVectorNear(Point(spline, joint.point), cage->GetMg() * target);
    }
}

TEST_F(CageHandlesTest, DragOnRecordsOfAChangedSetDoesNothing)
{
    AddSquare();
    Press(SPLINECAGE_BUILD);
    Evaluate();
    const HandleInfo info = Handle(0);
    const Vector before = Data().joints[0].position;
    // The records were made for four splines. With a fifth child they no longer fit the set, and
    // the drag must leave both the record and the vertex where they were.
    AddSpline({Vector(0, 0, 300), Vector(100, 0, 300)});
    Data().SetHandle(cage, 0, Vector(-50, 0, -50), info);
    EXPECT_EQ(Data().joints[0].position, before);
    const CageJoint& first = Data().joints[0];
    // The cage is not moved in this test, so the position from the record also serves as the
    // expected vertex.
    ExpectVectorNear(Point(Data().splines[first.spline].spline, first.point), before);
}
