/*
 * Saves the joint list as flat numbered keys in a sub-container and reads it back. Loading checks
 * presence and finiteness over the stored records before it appends the first one, so rejected
 * data leaves the caller's list untouched. Whether the indices suit the current splines is a
 * separate question, answered by JointsFitSplines.
 */
#include "cage/joint_store.h"

#include <cmath>

namespace
{

constexpr Int32 kJointData = 2990;
enum : Int32
{
    JOINTDATA_COUNT = 1000,
    JOINTDATA_ID = 1001,
    JOINTDATA_SPLINE = 1002,
    JOINTDATA_POINT = 1003,
    JOINTDATA_T = 1004,
    JOINTDATA_POSITION = 1005,
    JOINTDATA_STRIDE = 8,
};

// Record 2's point is at 1003 + 8 * 2 = 1019. A record uses five of its eight keys, so neighbours
// cannot collide: record 0 ends at 1005 and record 1 starts at 1009.
Int32 Key(Int32 field, Int32 r)
{
    return field + JOINTDATA_STRIDE * r;
}

Bool RecordPresent(const BaseContainer& data, Int32 r)
{
    // Relies on the field ids being consecutive; a field added after the position must also move
    // the end of this loop.
    for (Int32 field = JOINTDATA_ID; field <= JOINTDATA_POSITION; ++field)
        if (!data.Contains(Key(field, r)))
            return false;
    return true;
}

// The stored count, lowered to the records present; keys stay within Int32 for any count.
Int32 PresentRecordCount(const BaseContainer& data, Int32 stored)
{
    // This gives 268435330, so the greatest key formed is 1005 + 8 * 268435329 = 2147483637, still
    // within Int32.
    constexpr Int32 kMaxRecords = (0x7fffffff - JOINTDATA_POSITION) / JOINTDATA_STRIDE;
    Int32 r = 0;
    // Stops at the first gap: with 4 stored and record 2 incomplete the answer is 2, even if
    // record 3 is whole. A negative count gives 0.
    while (r < stored && r < kMaxRecords && RecordPresent(data, r))
        ++r;
    return r;
}

CageJoint ReadRecord(const BaseContainer& data, Int32 r)
{
    CageJoint joint;
    joint.id = data.GetInt32(Key(JOINTDATA_ID, r));
    joint.spline = data.GetInt32(Key(JOINTDATA_SPLINE, r));
    joint.point = data.GetInt32(Key(JOINTDATA_POINT, r));
    joint.t = data.GetFloat(Key(JOINTDATA_T, r));
    joint.position = data.GetVector(Key(JOINTDATA_POSITION, r));
    return joint;
}

Bool AllFinite(const BaseContainer& data, Int32 count)
{
    for (Int32 r = 0; r < count; ++r)
    {
        const CageJoint joint = ReadRecord(data, r);
        if (!std::isfinite(joint.t) || !IsFinite(joint.position))
            return false;
    }
    return true;
}

} // namespace

Bool StoreJoints(BaseContainer& bc, const CageJointArray& joints)
{
    BaseContainer data;
    data.SetInt32(JOINTDATA_COUNT, joints.GetCount());
    for (Int32 r = 0; r < joints.GetCount(); ++r)
    {
        const CageJoint& joint = joints[r];
        data.SetInt32(Key(JOINTDATA_ID, r), joint.id);
        data.SetInt32(Key(JOINTDATA_SPLINE, r), joint.spline);
        data.SetInt32(Key(JOINTDATA_POINT, r), joint.point);
        data.SetFloat(Key(JOINTDATA_T, r), joint.t);
        data.SetVector(Key(JOINTDATA_POSITION, r), joint.position);
    }
    bc.SetContainer(kJointData, data);
    return true;
}

Bool LoadJoints(const BaseContainer& bc, CageJointArray& joints, Int32& handleCount)
{
    const BaseContainer data = bc.GetContainer(kJointData);
    const Int32 stored = data.GetInt32(JOINTDATA_COUNT);
    const Int32 count = PresentRecordCount(data, stored);
    // A negative stored count passes with nothing to read, whereas 0 is refused.
    if ((stored >= 0 && count == 0) || !AllFinite(data, count))
        return false;
    handleCount = 0;
    for (Int32 r = 0; r < count; ++r)
    {
        CageJoint* joint = joints.AppendNew();
        if (!joint)
            return false;
        *joint = ReadRecord(data, r);
        if (joint->id > handleCount)
            handleCount = joint->id;
    }
    return true;
}

Bool JointsFitSplines(const CageJointArray& joints, Int32 splineCount)
{
    // Only the lower bound of point is tested here; MoveJoint and SyncSpline compare it with the
    // spline's point count when they use it.
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        if (joints[i].spline < 0 || joints[i].spline >= splineCount || joints[i].point < -1)
            return false;
    return true;
}
