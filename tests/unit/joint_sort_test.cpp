// The two orders of the joint list, including where the introsort leaves equal keys.
#include "cage/joint_sort.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Key
{
    Int32 id;
    Int32 spline;
    Float t;
};

// A joint list of the keys in order; each record's point is its place, to tell records apart.
void Fill(CageJointArray& joints, const std::vector<Key>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        CageJoint* joint = joints.AppendNew();
        ASSERT_NE(joint, nullptr);
        joint->id = keys[i].id;
        joint->spline = keys[i].spline;
        joint->t = keys[i].t;
        joint->point = static_cast<Int32>(i);
    }
}

std::vector<Int32> Places(const CageJointArray& joints)
{
    std::vector<Int32> places;
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        places.push_back(joints[i].point);
    return places;
}

} // namespace

TEST(JointSortTest, BySplineThenParameter)
{
    CageJointArray joints;
    Fill(joints, {{1, 2, 0.5}, {2, 0, 0.9}, {3, 1, 0.1}, {4, 0, 0.2}, {5, 2, 0.1}, {6, -1, 0.7}});
    SortJointsBySpline(joints);
    EXPECT_EQ(Places(joints), (std::vector<Int32>{5, 3, 1, 2, 4, 0}));
}

TEST(JointSortTest, ByIdThenParameter)
{
    CageJointArray joints;
    Fill(joints, {{3, 0, 0.5}, {1, 4, 0.9}, {3, 1, 0.1}, {2, 0, 0.2}, {1, 2, 0.1}});
    SortJointsById(joints);
    EXPECT_EQ(Places(joints), (std::vector<Int32>{4, 1, 3, 2, 0}));
}

TEST(JointSortTest, EmptyAndSingleListsStay)
{
    CageJointArray joints;
    SortJointsById(joints);
    EXPECT_EQ(joints.GetCount(), 0);
    Fill(joints, {{7, 3, 0.5}});
    SortJointsBySpline(joints);
    EXPECT_EQ(Places(joints), (std::vector<Int32>{0}));
}

// Up to 32 records the insertion sort keeps equal keys in list order; beyond, the partition
// exchanges them from both ends, so 33 equal keys come out reversed.
TEST(JointSortTest, EqualKeysEndWhereTheIntrosortLeavesThem)
{
    for (const Int32 count : {32, 33})
    {
        CageJointArray joints;
        Fill(joints, std::vector<Key>(count, Key{1, 1, 0.5}));
        SortJointsById(joints);
        std::vector<Int32> expected;
        for (Int32 i = 0; i < count; ++i)
            expected.push_back(count == 32 ? i : count - 1 - i);
        EXPECT_EQ(Places(joints), expected) << count << " records";
    }
}

// Long lists go through the partition phase and come out ordered.
TEST(JointSortTest, LongListsAreOrdered)
{
    std::vector<Key> keys;
    UInt32 state = 12345;
    for (Int32 i = 0; i < 1000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        keys.push_back({static_cast<Int32>(state % 97), static_cast<Int32>(state % 13),
                        static_cast<Float>((state >> 8) % 50) / 50.0});
    }
    CageJointArray joints;
    Fill(joints, keys);
    SortJointsBySpline(joints);
    ASSERT_EQ(joints.GetCount(), 1000);
    for (Int32 i = 1; i < joints.GetCount(); ++i)
    {
        const CageJoint& a = joints[i - 1];
        const CageJoint& b = joints[i];
        ASSERT_TRUE(a.spline < b.spline || (a.spline == b.spline && a.t <= b.t)) << i;
    }
    SortJointsById(joints);
    for (Int32 i = 1; i < joints.GetCount(); ++i)
    {
        const CageJoint& a = joints[i - 1];
        const CageJoint& b = joints[i];
        ASSERT_TRUE(a.id < b.id || (a.id == b.id && a.t <= b.t)) << i;
    }
}

// Short of memory for the key block, the sort runs on the references: the same order.
TEST(JointSortTest, WithoutMemoryTheOrderIsTheSame)
{
    std::vector<Key> keys;
    UInt32 state = 99;
    for (Int32 i = 0; i < 300; ++i)
    {
        state = state * 1664525u + 1013904223u;
        keys.push_back({static_cast<Int32>(state % 7), static_cast<Int32>((state >> 4) % 5),
                        static_cast<Float>((state >> 9) % 4) / 4.0});
    }
    for (const auto sort : {SortJointsBySpline, SortJointsById})
    {
        CageJointArray plenty;
        CageJointArray scarce;
        Fill(plenty, keys);
        Fill(scarce, keys);
        sort(plenty);
        HostResetAllocationCounters();
        HostFailAllocationAt(1);
        sort(scarce);
        HostFailAllocationAt(0);
        EXPECT_EQ(HostAllocationCount(), 1);
        EXPECT_EQ(Places(scarce), Places(plenty));
    }
}
