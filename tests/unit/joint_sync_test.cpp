/*
 * Checks that joint records and spline vertices stay together when one spline of a cage is edited
 * or a whole joint is moved. Each test builds splines in a CageNetwork, lists their joint records,
 * edits a point or a position and then calls SyncSpline or MoveJoint. Vertices are compared in
 * global space and record positions in cage space, which the fixture's cage offset keeps 100 apart
 * in x; InverseCage leads from the first to the second. A record with point -1 lies on a segment
 * and is placed by its t, any other names a vertex.
 */
#include "cage_network.h"
#include "vector_near.h"

#include "cage/closest_spline_param.h"
#include "cage/joint_sync.h"

#include "corvella/host_blocks.h"

#include <gtest/gtest.h>

namespace
{

class JointSyncTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The cage away from the origin, so that cage space and global space differ.
        net.cage->SetRelPos(Vector(100, 0, 0));
    }

    void AddJoint(const CageJoint& joint) { *joints.AppendNew() = joint; }
    Matrix InverseCage() const { return InvertMatrix(net.cage->GetMg()); }
    // Measures the spline as it is at the time of the call, so it has to be called after the sync
    // to give the t that a moved vertex should have.
    Float VertexT(Int32 i, Int32 j) const
    {
        LengthDataPtr length(SplineLengthData::Alloc());
        length->Init(net.splines[i].spline, 0);
        return length->GetSegmentLength(0, j);
    }

    CageNetwork net;
    CageJointArray joints;
};

// Three splines meeting at one vertex each, the joint first in the list.
void BuildStar(CageNetwork& net)
{
    // The shared place (10, 0, 0) is vertex 1 of spline 0, vertex 0 of spline 1 and vertex 2 of
    // spline 2. Different indices show up a mix-up of spline and point.
    net.Add({{0, 0, 0}, {10, 0, 0}});
    net.Add({{10, 0, 0}, {10, 10, 0}});
    net.Add({{0, 10, 0}, {5, 5, 0}, {10, 0, 0}});
    net.Collect();
}

} // namespace

TEST_F(JointSyncTest, AllVertexJointFollowsTheEditedVertex)
{
    BuildStar(net);
    AddJoint({1, 0, 1, 1.0, Vector(10, 0, 0)});
    AddJoint({1, 1, 0, 0.0, Vector(10, 0, 0)});
    AddJoint({1, 2, 2, 1.0, Vector(10, 0, 0)});
    AddJoint({2, 0, 0, 0.0, Vector(0, 0, 0)}); // no other spline: nothing moves
    SplineObject* edited = net.splines[1].spline;
    // Cage space (12, -1, 0) is (112, -1, 0) globally; the other two splines have to take exactly
    // that point.
    edited->GetPointW()[0] = Vector(12, -1, 0);
    edited->Message(MSG_UPDATE);

    ASSERT_TRUE(SyncSpline(net.splines, joints, InverseCage(), edited));
    const Vector g = net.Vertex(1, 0);
    EXPECT_EQ(net.Vertex(0, 1), g);
    EXPECT_EQ(net.Vertex(2, 2), g);
    for (Int32 r = 0; r < 3; ++r)
        EXPECT_TRUE(Near(joints[r].position, g - Vector(100, 0, 0), 1e-12)) << "record " << r;
    EXPECT_EQ(joints[0].t, VertexT(0, 1));
    EXPECT_EQ(joints[2].t, VertexT(2, 2));
    // Record 3 is the only one of joint 2, so vertex 0 of spline 0 stays where it was built: 0 +
    // 100 in x.
    EXPECT_EQ(net.Vertex(0, 0), Vector(100, 0, 0));
}

TEST_F(JointSyncTest, MoveJointWithSynchronisationMovesEveryVertexOfTheJoint)
{
    BuildStar(net);
    AddJoint({1, 0, 1, 1.0, Vector(10, 0, 0)});
    AddJoint({1, 1, 0, 0.0, Vector(10, 0, 0)});
    AddJoint({1, 2, -1, 0.9, Vector(10, 0, 0)}); // on a segment: left alone by the move
    AddJoint({2, 1, 5, 0.5, Vector()});          // a vertex spline 1 no longer has
    // Global (111, 2, 3) less the cage's 100 in x gives the (11, 2, 3) expected in the records.
    const Vector g(111, 2, 3);
    MoveJoint(net.splines, joints, 1, g, InverseCage(), false);
    EXPECT_EQ(net.Vertex(0, 1), g);
    EXPECT_EQ(net.Vertex(1, 0), g);
    EXPECT_EQ(joints[0].position, Vector(11, 2, 3));
    EXPECT_EQ(joints[2].position, Vector(10, 0, 0));
    // Spline 1 has two points, so point 5 does not exist; the call must skip the record and leave
    // its position at zero.
    MoveJoint(net.splines, joints, 2, g, InverseCage(), true);
    EXPECT_EQ(joints[3].position, Vector()) << "a missing vertex is left alone";
}

TEST_F(JointSyncTest, EditedVertexSlidesAlongTheOtherSpline)
{
    net.Add({{0, 0, 0}, {20, 0, 0}}); // g: the joint lies on its segment
    net.Add({{5, 0, 0}, {5, 10, 0}}); // b: its vertex 0 at the joint
    net.Collect();
    AddJoint({1, 1, 0, 0.0, Vector(5, 0, 0)});
    AddJoint({1, 0, -1, 0.25, Vector(5, 0, 0)});
    SplineObject* b = net.splines[1].spline;
    b->GetPointW()[0] = Vector(8, 2, 0); // dragged up and along
    b->Message(MSG_UPDATE);

    ASSERT_TRUE(SyncSpline(net.splines, joints, InverseCage(), b));
    LengthDataPtr length(SplineLengthData::Alloc());
    length->Init(net.splines[0].spline, 0);
    // The record's old t of 0.25 goes in as well, because the exact comparison below needs the
    // same inputs as the sync had.
    const Float expected =
        ClosestSplineParam(net.splines[0].spline, length.get(), Vector(108, 2, 0), 0.25);
    EXPECT_EQ(joints[1].t, expected);
    // Global (108, 2, 0) is nearest to (108, 0, 0) on the line from x = 100 to x = 120: 8 / 20 =
    // 0.4.
    EXPECT_NEAR(expected, 0.4, 1e-9);
    EXPECT_TRUE(Near(net.Vertex(1, 0), Vector(108, 0, 0), 1e-9)) << "pulled onto g";
    // Records take the position of their moment: b's own, before the pull, where it was
    // dragged to.
    EXPECT_TRUE(Near(joints[0].position, Vector(8, 2, 0), 1e-9));
    EXPECT_TRUE(Near(joints[1].position, Vector(8, 0, 0), 1e-9));
    EXPECT_EQ(joints[0].t, 0.0) << "b's own parameter stays";
}

TEST_F(JointSyncTest, OwnOnSegmentRecordCarriesTheOtherVertices)
{
    net.Add({{0, 0, 0}, {20, 0, 0}});  // b, edited: the joint lies on its segment
    net.Add({{5, 0, 0}, {5, 10, 0}});  // vertex 0 at the joint
    net.Add({{5, 0, 0}, {-5, -5, 0}}); // vertex 0 at the joint
    net.Collect();
    AddJoint({1, 0, -1, 0.25, Vector(5, 0, 0)});
    AddJoint({1, 1, 0, 0.0, Vector(5, 0, 0)});
    AddJoint({1, 2, 0, 0.0, Vector(5, 0, 0)});
    SplineObject* b = net.splines[0].spline;
    // The points stay as they are and only the object moves: t = 0.25 on the 20 long line gives
    // (5, 3, 0) in the cage, or (105, 3, 0) globally, while t itself keeps its value.
    b->SetRelPos(Vector(0, 3, 0)); // the whole spline moved
    ASSERT_TRUE(SyncSpline(net.splines, joints, InverseCage(), b));
    EXPECT_TRUE(Near(net.Vertex(1, 0), Vector(105, 3, 0), 1e-9));
    EXPECT_TRUE(Near(net.Vertex(2, 0), Vector(105, 3, 0), 1e-9));
    EXPECT_EQ(joints[0].t, 0.25);
    for (Int32 r = 0; r < 3; ++r)
        EXPECT_TRUE(Near(joints[r].position, Vector(5, 3, 0), 1e-9)) << "record " << r;
}

TEST_F(JointSyncTest, FailuresAndSplinesWithoutRecords)
{
    struct Case
    {
        const char* what;
        CageJoint own;   // of spline 0, the edited one
        CageJoint other; // of spline 1
        Bool measurableOther;
        Bool ok;
    };
    // Both splines have two points, so points 2 and 9 are missing. An other spline without length
    // fails only where the edited vertex must be placed along it; it does no harm where its own
    // vertex is moved or where both records lie on segments.
    const Case cases[] = {
        {"own vertex missing", {1, 0, 2, 0.0, Vector()}, {1, 1, 0, 0.0, Vector()}, true, false},
        {"other vertex missing", {1, 0, 0, 0.0, Vector()}, {1, 1, 9, 0.0, Vector()}, true, false},
        {"other cannot be measured",
         {1, 0, 0, 0.0, Vector()},
         {1, 1, -1, 0.0, Vector()},
         false,
         false},
        {"vertex onto an unmeasurable spline",
         {1, 0, 0, 0.0, Vector()},
         {1, 1, 0, 0.0, Vector()},
         false,
         true},
        {"both on segments", {1, 0, -1, 0.5, Vector()}, {1, 1, -1, 0.5, Vector()}, false, true},
    };
    for (const Case& c : cases)
    {
        CageNetwork other;
        other.Add({{0, 0, 0}, {10, 0, 0}});
        if (c.measurableOther)
            other.Add({{0, 0, 0}, {0, 10, 0}});
        else
            other.Add({{4, 4, 4}, {4, 4, 4}});
        // This network's cage is not moved, which is why the plain Matrix() below serves as its
        // inverse.
        other.Collect();
        CageJointArray list;
        *list.AppendNew() = c.own;
        *list.AppendNew() = c.other;
        EXPECT_EQ(SyncSpline(other.splines, list, Matrix(), other.splines[0].spline), c.ok)
            << c.what;
    }

    BuildStar(net);
    AddJoint({1, 0, 1, 1.0, Vector()});
    AddJoint({1, 1, 0, 0.0, Vector()});
    // Neither a null spline nor one without records is an error. The zero positions would turn
    // into (10, 0, 0) if the sync refreshed records regardless.
    EXPECT_TRUE(SyncSpline(net.splines, joints, InverseCage(), nullptr));
    EXPECT_TRUE(SyncSpline(net.splines, joints, InverseCage(), net.splines[2].spline));
    EXPECT_EQ(joints[0].position, Vector()) << "no record of spline 2: nothing follows";
}

TEST_F(JointSyncTest, OwnOnSegmentRecordOnAnUnmeasurableSplineFails)
{
    // Two equal points give a spline of no length, so the t of the edited spline's own record
    // leads to no place that the other vertex could follow.
    net.Add({{3, 3, 3}, {3, 3, 3}});
    net.Add({{3, 3, 3}, {0, 10, 0}});
    net.Collect();
    AddJoint({1, 0, -1, 0.5, Vector()});
    AddJoint({1, 1, 0, 0.0, Vector()});
    EXPECT_FALSE(SyncSpline(net.splines, joints, InverseCage(), net.splines[0].spline));
}
