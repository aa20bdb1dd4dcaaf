// Looking up joint records: the plain lookup and the index that must answer the same.
#include "cage/joint_lookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A row reads id, spline, point; a point of -1 marks a record on a segment instead of at a vertex.
struct Record
{
    Int32 id;
    Int32 spline;
    Int32 point;
};

// The assertion returns from Fill alone, so after a failed append the calling test runs on with a
// shorter list.
void Fill(CageJointArray& joints, const std::vector<Record>& records)
{
    for (const Record& r : records)
    {
        CageJoint* joint = joints.AppendNew();
        ASSERT_NE(joint, nullptr);
        joint->id = r.id;
        joint->spline = r.spline;
        joint->point = r.point;
    }
}

// Not sorted by id: the lookups answer by list order all the same.
const std::vector<Record> kRecords = {{2, 0, 4}, {1, 1, 0}, {2, 3, -1}, {1, 0, 7},
                                      {3, 1, 2}, {2, 1, 5}, {1, 1, 9},  {0, 2, 1}};

} // namespace

// With an id given, the result is a list index, and spline -1 accepts any spline. Id 2 sits at 0,
// 2 and 5, so any spline gives 0 while spline 1 gives 5.
TEST(FindJointTest, ByIdAnswersTheFirstRecordInListOrder)
{
    CageJointArray joints;
    Fill(joints, kRecords);
    EXPECT_EQ(FindJoint(joints, -1, -1, 2), 0);
    EXPECT_EQ(FindJoint(joints, 1, -1, 2), 5);
    EXPECT_EQ(FindJoint(joints, 1, -1, 1), 1);
    EXPECT_EQ(FindJoint(joints, 0, 99, 1), 3); // the point is not looked at
    EXPECT_EQ(FindJoint(joints, 0, -1, 0), -1);
    EXPECT_EQ(FindJoint(joints, 2, -1, 0), 7);
    EXPECT_EQ(FindJoint(joints, -1, -1, 4), -1);
}

// With id -1 the call matches spline and point together and returns the record's id, not its
// index: spline 1, point 5 is record 5, whose id is 2.
TEST(FindJointTest, BySplineAndPointAnswersTheId)
{
    CageJointArray joints;
    Fill(joints, kRecords);
    EXPECT_EQ(FindJoint(joints, 1, 5, -1), 2);
    EXPECT_EQ(FindJoint(joints, 3, -1, -1), 2); // an on-segment record
    EXPECT_EQ(FindJoint(joints, 0, 5, -1), -1);
    CageJointArray none;
    EXPECT_EQ(FindJoint(none, 0, 0, -1), -1);
    EXPECT_EQ(FindJoint(none, 0, 0, 1), -1);
}

TEST(JointIdIndexTest, AnswersAsTheListLookup)
{
    CageJointArray joints;
    Fill(joints, kRecords);
    JointIdIndex index;
    ASSERT_TRUE(index.Build(joints));
    // Id 4 and spline 4 are absent from the records, so misses are compared as well as hits.
    for (Int32 id = 0; id <= 4; ++id)
        for (Int32 spline = -1; spline <= 4; ++spline)
            EXPECT_EQ(index.Find(spline, id), FindJoint(joints, spline, -1, id))
                << "id " << id << " spline " << spline;
}

TEST(JointIdIndexTest, GroupsTheRecordsOfAJointInListOrder)
{
    CageJointArray joints;
    Fill(joints, kRecords);
    JointIdIndex index;
    ASSERT_TRUE(index.Build(joints));
    EXPECT_EQ(index.GetGroupCount(), 4);
    std::vector<Int32> group;
    // The bounds take a list index, not an id: record 6 has id 1.
    for (Int32 place = index.GroupBegin(6); place < index.GroupEnd(6); ++place)
        group.push_back(index.GetRecords()[place]);
    EXPECT_EQ(group, (std::vector<Int32>{1, 3, 6}));
    // Groups are numbered by ascending id, not by first appearance: record 7 comes last but has id
    // 0.
    EXPECT_EQ(index.GroupNumber(7), 0);
    EXPECT_EQ(index.GroupNumber(3), 1);
    EXPECT_EQ(index.GroupNumber(5), 2);
    EXPECT_EQ(index.GroupNumber(4), 3);
}

TEST(JointIdIndexTest, WithoutMemoryStillAnswersThroughTheList)
{
    CageJointArray joints;
    Fill(joints, kRecords);
    JointIdIndex index;
    // The list is filled before this point so that the forced failure falls on Build and not on an
    // append.
    HostResetAllocationCounters();
    HostFailAllocationAt(1);
    EXPECT_FALSE(index.Build(joints));
    HostFailAllocationAt(0);
    EXPECT_EQ(index.Find(1, 2), 5);
    EXPECT_EQ(index.Find(-1, 3), 4);
}
