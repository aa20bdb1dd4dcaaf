/*
 * Checks that InsertJointPoints turns on-segment joint records, those with point -1, into real
 * spline vertices and keeps the vertex numbers of the other records right. Most tests replace the
 * host's insertion command with a function steered by a global, so they can choose where the new
 * point lands or make the insertion fail; the last test runs without that replacement. The tests
 * add splines to a network, collect them, append records, and then compare the points, the
 * records, the undo steps and the command log.
 */
#include "cage_network.h"

#include "cage/joint_points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

enum class Insertion
{
    Inside,
    Append,
    // The command reports success but leaves the point count as it was, so its return value alone
    // does not show that nothing was added.
    Nothing,
    Fail
};

// The command receives nothing but its ModelingCommandData, so the tests steer it through this
// global. It outlives a test, which is why SetUp puts it back to Inside.
Insertion g_insertion = Insertion::Inside;

// Stands in for the host's point insertion: the new point at the natural parameter, placed
// after the vertex that begins its span (Inside) or after the last one (Append).
Bool InsertPointCommand(ModelingCommandData& cd)
{
    if (g_insertion == Insertion::Fail)
        return false;
    if (g_insertion == Insertion::Nothing)
        return true;
    SplineObject* spline = static_cast<SplineObject*>(cd.op);
    const Float natural = cd.bc->GetFloat(MDATA_SPLINE_INSERT_PARAMETER);
    const Vector p = spline->GetSplinePoint(natural, 0);
    const Int32 count = spline->GetPointCount();
    // The product is cut down to the vertex that begins the span. With 3 vertices, 0.25 gives 0.5,
    // so vertex 0 and place 1; 1.0 gives 2, so place 3, behind the last vertex.
    const Int32 at = g_insertion == Insertion::Append
                         ? count
                         : std::min(count - 1, static_cast<Int32>(natural * (count - 1))) + 1;
    spline->ResizeObject(count + 1, 0);
    Vector* points = spline->GetPointW();
    // Runs from the end downwards so that no point is overwritten before it has been moved.
    for (Int32 i = count; i > at; --i)
        points[i] = points[i - 1];
    points[at] = p;
    spline->Message(MSG_UPDATE);
    return true;
}

class InsertJointPointsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_insertion = Insertion::Inside;
        HostRegisterModelingCommand(ID_MODELING_SPLINE_INSERT_POINT, InsertPointCommand);
        HostClearModelingCommandLog();
    }
    void TearDown() override
    {
        // The registration is global too; clearing it keeps the replacement out of tests that do
        // not use this fixture.
        HostRegisterModelingCommand(ID_MODELING_SPLINE_INSERT_POINT, nullptr);
    }

    void AddJoint(const CageJoint& joint) { *joints.AppendNew() = joint; }

    // A record's spline is an index into net.splines, which follows the order of the Add calls.
    CageNetwork net;
    CageJointArray joints;
};

} // namespace

TEST_F(InsertJointPointsTest, WithoutOnSegmentRecordsOnlyTheCageGetsAnUndoStep)
{
    net.Add({{0, 0, 0}, {10, 0, 0}});
    net.Add({{0, 0, 0}, {0, 10, 0}});
    net.Collect();
    AddJoint({1, 0, 0, 0.0, Vector()});
    AddJoint({1, 1, 0, 0.0, Vector()});
    // Set before the call so that the undo step holds 7; the later change to 8 is what DoUndo has
    // to take back.
    net.cage->GetDataInstance()->SetInt32(1, 7);
    ASSERT_TRUE(InsertJointPoints(net.doc, net.cage, net.splines, joints));
    EXPECT_TRUE(HostModelingCommandLog().empty());
    net.cage->GetDataInstance()->SetInt32(1, 8);
    ASSERT_TRUE(net.doc->DoUndo());
    EXPECT_EQ(net.cage->GetDataInstance()->GetInt32(1), 7);
    EXPECT_FALSE(net.doc->DoUndo()) << "one step only";
}

TEST_F(InsertJointPointsTest, InsertedVertexTakesTheRecordAndLaterVerticesMoveUp)
{
    SplineObject* s = net.Add({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    s->SetRelPos(Vector(0, 3, 0));
    net.Add({{5, -5, 0}, {5, 5, 0}});
    net.Collect();
    AddJoint({1, 0, 0, 0.0, Vector(0, 3, 0)});
    AddJoint({2, 0, -1, 0.25, Vector(5, 3.5, 0)}); // a little off the line: placed as recorded
    AddJoint({2, 1, 1, 0.9, Vector(5, 3.5, 0)});
    AddJoint({3, 0, 1, 0.5, Vector(10, 3, 0)});
    AddJoint({3, 0, 2, 1.0, Vector(20, 3, 0)});

    // The outer bracket joins everything the call records into one step, so the single DoUndo
    // below brings back all three vertices.
    ASSERT_TRUE(net.doc->StartUndo());
    ASSERT_TRUE(InsertJointPoints(net.doc, net.cage, net.splines, joints));
    net.doc->EndUndo();

    ASSERT_EQ(s->GetPointCount(), 4);
    // The spline sits at y 3, so the recorded y of 3.5 becomes 0.5 locally. The command itself had
    // put the point on the line at y 0, so this value can come only from the record.
    EXPECT_EQ(s->GetPointR()[1], Vector(5, 0.5, 0)) << "the record's position in s's space";
    EXPECT_EQ(s->GetPointR()[2], Vector(10, 0, 0));
    EXPECT_EQ(joints[0].point, 0);
    EXPECT_EQ(joints[1].point, 1);
    EXPECT_EQ(joints[1].t, 0.25);
    EXPECT_EQ(joints[2].point, 1) << "another spline's record";
    EXPECT_EQ(joints[3].point, 2);
    EXPECT_EQ(joints[4].point, 3);

    const auto log = HostModelingCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 116);
    EXPECT_EQ(log[0].mode, MODELINGCOMMANDMODE::ALL);
    // The default of -1 tells a stored 0 from an entry that was never set.
    EXPECT_EQ(log[0].settings.GetInt32(2023, -1), 0);
    EXPECT_DOUBLE_EQ(log[0].settings.GetFloat(2024), 0.25);

    ASSERT_TRUE(net.doc->DoUndo());
    EXPECT_EQ(s->GetPointCount(), 3);
}

TEST_F(InsertJointPointsTest, AppendedPointTakesTheOldCountAndTheWalkGoesOn)
{
    g_insertion = Insertion::Append;
    SplineObject* s = net.Add({{0, 0, 0}, {10, 0, 0}});
    net.Collect();
    AddJoint({1, 0, -1, 0.25, Vector(2.5, 0, 0)});
    AddJoint({2, 0, -1, 0.75, Vector(7.5, 0, 0)});
    ASSERT_TRUE(InsertJointPoints(net.doc, net.cage, net.splines, joints));
    ASSERT_EQ(s->GetPointCount(), 4);
    // An appended vertex takes the count from before its insertion: 2 for the first record, 3 for
    // the second. No other vertex moves, so the first record keeps its 2.
    EXPECT_EQ(joints[0].point, 2);
    EXPECT_EQ(joints[1].point, 3);
    EXPECT_EQ(s->GetPointR()[2], Vector(2.5, 0, 0));
    EXPECT_EQ(s->GetPointR()[3], Vector(7.5, 0, 0));
}

TEST_F(InsertJointPointsTest, FailsWhenTheCommandFailsOrAddsNoPoint)
{
    // Each pass builds its own network and list, because the first insertion of a pass changes
    // them for good.
    for (const Insertion insertion : {Insertion::Fail, Insertion::Nothing})
    {
        CageNetwork other;
        other.Add({{0, 0, 0}, {10, 0, 0}});
        other.Add({{0, 0, 0}, {0, 10, 0}});
        other.Collect();
        CageJointArray list;
        *list.AppendNew() = {1, 0, -1, 0.5, Vector(5, 0, 0)};
        *list.AppendNew() = {2, 1, -1, 0.5, Vector(0, 5, 0)};
        g_insertion = Insertion::Inside;
        // The first insertion succeeds and stays; the second is refused.
        HostRegisterModelingCommand(ID_MODELING_SPLINE_INSERT_POINT,
                                    [](ModelingCommandData& cd)
                                    {
                                        const Bool ok = InsertPointCommand(cd);
                                        g_insertion = Insertion::Nothing;
                                        return ok;
                                    });
        if (insertion == Insertion::Fail)
            HostRegisterModelingCommand(ID_MODELING_SPLINE_INSERT_POINT,
                                        [](ModelingCommandData& cd)
                                        {
                                            const Bool ok = InsertPointCommand(cd);
                                            g_insertion = Insertion::Fail;
                                            return ok;
                                        });
        EXPECT_FALSE(InsertJointPoints(other.doc, other.cage, other.splines, list));
        // A failure does not roll back earlier work: the first spline keeps its third vertex, and
        // its record already names vertex 1.
        EXPECT_EQ(other.splines[0].spline->GetPointCount(), 3);
        EXPECT_EQ(list[0].point, 1);
        EXPECT_EQ(list[1].point, -1);
        EXPECT_EQ(other.splines[1].spline->GetPointCount(), 2) << "nothing written past it";
    }
}

TEST_F(InsertJointPointsTest, OnSegmentRecordOnAnUnmeasurableSplineFails)
{
    // Both vertices coincide, so the spline has no length along which to place a parameter. The
    // call must give up before any command is sent, as the empty log shows.
    net.Add({{1, 1, 1}, {1, 1, 1}});
    net.Collect();
    AddJoint({1, 0, -1, 0.0, Vector(1, 1, 1)});
    EXPECT_FALSE(InsertJointPoints(net.doc, net.cage, net.splines, joints));
    EXPECT_TRUE(HostModelingCommandLog().empty());
}

TEST(InsertJointPoints, HostInsertionPutsTheVertexAtTheJoint)
{
    CageNetwork net;
    SplineObject* s = net.Add({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    net.Collect();
    CageJointArray joints;
    *joints.AppendNew() = {1, 0, -1, 0.75, Vector(15, 0, 0)};
    *joints.AppendNew() = {2, 0, 2, 1.0, Vector(20, 0, 0)};
    ASSERT_TRUE(InsertJointPoints(net.doc, net.cage, net.splines, joints));
    ASSERT_EQ(s->GetPointCount(), 4);
    EXPECT_EQ(joints[0].point, 2);
    EXPECT_EQ(joints[1].point, 3);
    EXPECT_EQ(s->GetPointR()[2], Vector(15, 0, 0));
    EXPECT_EQ(s->GetPointR()[3], Vector(20, 0, 0));
}
