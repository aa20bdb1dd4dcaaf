/*
 * Checks how joint records travel between a CageJointArray and sub-container 2990 of a
 * BaseContainer. The store keeps a record count under id 1000 and gives record r eight ids from
 * 1001 + 8 * r, of which five are used. Some tests write with StoreJoints and read back with
 * LoadJoints; others build the sub-container by hand with StoreOf and StoreRecord, so that count
 * and records can disagree. LoadJoints appends to the list it is given and sets the handle count
 * to the greatest id it loaded.
 */
#include "cage/joint_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

constexpr Int32 kJointData = 2990;
constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Float kInf = std::numeric_limits<Float>::infinity();

// ASSERT_NE needs a void function and leaves only this helper when it fails, so the calling test
// runs on without the record.
void Add(CageJointArray& joints, const CageJoint& joint)
{
    CageJoint* record = joints.AppendNew();
    ASSERT_NE(record, nullptr);
    *record = joint;
}

// A list as joint finding leaves it: ascending ids, a joint on a segment among them.
void FillSample(CageJointArray& joints)
{
    // Ids run 1, 1, 2, 4, 4: five records, a gap at 3 and a greatest id of 4, so a handle count
    // taken from the number of records would show up as 5.
    Add(joints, {1, 0, 3, 0.25, Vector(1.0, 2.0, 3.0)});
    Add(joints, {1, 1, 0, 0.0, Vector(1.0, 2.0, 3.0)});
    Add(joints, {2, 0, -1, 0.125, Vector(-4.5, 0.0, 1e-9)});
    Add(joints, {4, 2, 7, 1.0, Vector(0.1, 0.2, 0.3)});
    Add(joints, {4, 1, -1, 0.7071067811865476, Vector(0.1, 0.2, 0.3)});
}

// Compares floats exactly on purpose: 1e-9 and 0.7071067811865476 must come back without rounding.
// A record holding NaN could not pass here, even against itself.
void ExpectSame(const CageJoint& a, const CageJoint& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.spline, b.spline);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.position, b.position);
}

// Writes only the count, so a test can claim more records than it then adds.
BaseContainer StoreOf(Int32 count)
{
    BaseContainer data;
    data.SetInt32(1000, count);
    return data;
}

// Record 0 takes ids 1001 to 1005 and record 1 takes 1009 to 1013; the three ids between them stay
// unset.
void StoreRecord(BaseContainer& data, Int32 r, const CageJoint& joint)
{
    data.SetInt32(1001 + 8 * r, joint.id);
    data.SetInt32(1002 + 8 * r, joint.spline);
    data.SetInt32(1003 + 8 * r, joint.point);
    data.SetFloat(1004 + 8 * r, joint.t);
    data.SetVector(1005 + 8 * r, joint.position);
}

} // namespace

TEST(JointStore, RoundTripGivesTheSameRecordsInOrderAndTheGreatestId)
{
    CageJointArray joints;
    FillSample(joints);
    BaseContainer bc;
    EXPECT_TRUE(StoreJoints(bc, joints));

    const BaseContainer data = bc.GetContainer(kJointData);
    EXPECT_EQ(data.GetInt32(1000), 5);
    EXPECT_EQ(data.GetInt32(1001 + 8 * 2), 2);
    EXPECT_EQ(data.GetInt32(1003 + 8 * 2), -1);
    for (Int32 r = 0; r < 5; ++r)
        for (Int32 unused = 1006; unused <= 1008; ++unused)
            EXPECT_FALSE(data.Contains(unused + 8 * r));

    CageJointArray loaded;
    // No load gives -7, so the 4 expected below can only have been written by LoadJoints.
    Int32 handleCount = -7;
    ASSERT_TRUE(LoadJoints(bc, loaded, handleCount));
    ASSERT_EQ(loaded.GetCount(), joints.GetCount());
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        ExpectSame(loaded[i], joints[i]);
    EXPECT_EQ(handleCount, 4);
}

TEST(JointStore, StoreReplacesTheWholeSubContainer)
{
    BaseContainer bc;
    BaseContainer old = StoreOf(9);
    // Id 5000 belongs to no record; it would survive if StoreJoints wrote into the old
    // sub-container instead of replacing it.
    old.SetInt32(5000, 1);
    bc.SetContainer(kJointData, old);
    CageJointArray joints;
    Add(joints, {1, 0, 0, 0.0, Vector()});
    StoreJoints(bc, joints);
    const BaseContainer data = bc.GetContainer(kJointData);
    EXPECT_EQ(data.GetInt32(1000), 1);
    EXPECT_FALSE(data.Contains(5000));
}

TEST(JointStore, LoadAppendsToHeldRecords)
{
    BaseContainer bc;
    CageJointArray stored;
    FillSample(stored);
    StoreJoints(bc, stored);
    CageJointArray joints;
    Add(joints, {9, 3, 1, 0.5, Vector()});
    // The held id 9 is above every stored id. The expected 4 shows that the handle count comes
    // from the loaded records alone and is not a maximum over the whole list.
    Int32 handleCount = 9;
    ASSERT_TRUE(LoadJoints(bc, joints, handleCount));
    ASSERT_EQ(joints.GetCount(), 6);
    EXPECT_EQ(joints[0].id, 9);
    ExpectSame(joints[1], stored[0]);
    EXPECT_EQ(handleCount, 4);
}

TEST(JointStore, EmptyOrAbsentStoreFailsAndChangesNothing)
{
    struct Case
    {
        const char* what;
        Bool hasStore;
        Int32 count;
    };
    for (const Case& c : {Case{"absent", false, 0}, Case{"zero records", true, 0}})
    {
        BaseContainer bc;
        // The second case goes through StoreJoints with an empty list, so it covers what that call
        // leaves behind, not a hand-made container.
        if (c.hasStore)
        {
            CageJointArray none;
            StoreJoints(bc, none);
        }
        CageJointArray joints;
        Add(joints, {3, 0, 0, 0.0, Vector()});
        Int32 handleCount = 3;
        EXPECT_FALSE(LoadJoints(bc, joints, handleCount)) << c.what;
        EXPECT_EQ(joints.GetCount(), 1) << c.what;
        EXPECT_EQ(handleCount, 3) << c.what;
    }
}

TEST(JointStore, NegativeCountLoadsNothingAndSucceeds)
{
    BaseContainer bc;
    // Record 0 is complete, so only the count of -3 keeps it from loading. Unlike a count of zero,
    // this succeeds and resets the handle count from 5 to 0.
    BaseContainer data = StoreOf(-3);
    StoreRecord(data, 0, {1, 0, 0, 0.0, Vector()});
    bc.SetContainer(kJointData, data);
    CageJointArray joints;
    Int32 handleCount = 5;
    EXPECT_TRUE(LoadJoints(bc, joints, handleCount));
    EXPECT_EQ(joints.GetCount(), 0);
    EXPECT_EQ(handleCount, 0);
}

TEST(JointStore, CountBeyondThePresentRecordsIsLowered)
{
    // The greatest Int32: 1001 + 8 * r would overflow long before r got there, so the load has to
    // stop at the first record that is not complete.
    BaseContainer data = StoreOf(0x7fffffff);
    StoreRecord(data, 0, {1, 0, 0, 0.0, Vector()});
    StoreRecord(data, 1, {2, 1, 0, 0.5, Vector()});
    StoreRecord(data, 3, {7, 1, 0, 0.5, Vector()}); // after a gap: not reached
    data.RemoveData(1005 + 8 * 1);                  // record 1 incomplete
    BaseContainer bc;
    bc.SetContainer(kJointData, data);
    CageJointArray joints;
    Int32 handleCount = 0;
    ASSERT_TRUE(LoadJoints(bc, joints, handleCount));
    ASSERT_EQ(joints.GetCount(), 1);
    EXPECT_EQ(handleCount, 1);

    // The list still holds the record loaded above, so its count of 1 also shows that the failed
    // load took nothing away.
    BaseContainer none = StoreOf(4);
    bc.SetContainer(kJointData, none);
    EXPECT_FALSE(LoadJoints(bc, joints, handleCount)) << "a positive count without records";
    EXPECT_EQ(joints.GetCount(), 1);
}

TEST(JointStore, NonFiniteParameterOrPositionFailsTheRestore)
{
    const CageJoint good{1, 0, 0, 0.5, Vector(1.0, 1.0, 1.0)};
    struct Case
    {
        const char* what;
        CageJoint bad;
    };
    for (const Case& c :
         {Case{"NaN t", {1, 1, -1, kNaN, Vector()}}, Case{"infinite t", {1, 1, -1, kInf, Vector()}},
          Case{"NaN position", {1, 1, 0, 0.0, Vector(0.0, kNaN, 0.0)}},
          Case{"infinite position", {1, 1, 0, 0.0, Vector(0.0, 0.0, -kInf)}}})
    {
        // The bad record comes second: the list must end up empty although record 0 by itself
        // would load.
        BaseContainer data = StoreOf(2);
        StoreRecord(data, 0, good);
        StoreRecord(data, 1, c.bad);
        BaseContainer bc;
        bc.SetContainer(kJointData, data);
        CageJointArray joints;
        Int32 handleCount = 0;
        EXPECT_FALSE(LoadJoints(bc, joints, handleCount)) << c.what;
        EXPECT_EQ(joints.GetCount(), 0) << c.what;
    }
}

TEST(JointStore, RestoredIndicesMustFitTheSplines)
{
    struct Case
    {
        const char* what;
        CageJoint joint;
        Bool fits;
    };
    // With three splines the valid indices are 0 to 2, and a point may be -1 or more. Point 5 fits
    // because the check is given only the number of splines, not their point counts.
    for (const Case& c : {Case{"vertex", {1, 2, 5, 0.0, Vector()}, true},
                          Case{"on a segment", {1, 0, -1, 0.0, Vector()}, true},
                          Case{"spline at the count", {1, 3, 0, 0.0, Vector()}, false},
                          Case{"negative spline", {1, -1, 0, 0.0, Vector()}, false},
                          Case{"point below -1", {1, 0, -2, 0.0, Vector()}, false}})
    {
        CageJointArray joints;
        Add(joints, {1, 0, 0, 0.0, Vector()});
        Add(joints, c.joint);
        EXPECT_EQ(JointsFitSplines(joints, 3), c.fits) << c.what;
    }
}

TEST(JointStore, LoadFailsCleanlyWhenMemoryRunsOut)
{
    CageJointArray stored;
    FillSample(stored);
    BaseContainer bc;
    StoreJoints(bc, stored);
    // Fails the first allocation, then the second and so on, until n lies beyond what the load
    // needs and it succeeds.
    for (Int64 n = 1;; ++n)
    {
        CageJointArray joints;
        Int32 handleCount = 0;
        HostFailAllocationAt(n);
        const Bool ok = LoadJoints(bc, joints, handleCount);
        // Switched off before the checks, so that their own allocations cannot be the ones to
        // fail.
        HostFailAllocationAt(0);
        if (ok)
        {
            EXPECT_EQ(joints.GetCount(), 5);
            break;
        }
        EXPECT_LT(joints.GetCount(), 5);
    }
}
