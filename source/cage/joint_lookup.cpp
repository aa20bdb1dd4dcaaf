/*
 * Answers joint lookups either by scanning the list or by binary search over a sorted copy of its
 * ids. Build sorts the record indexes, then cuts the sorted places into runs of equal id, which
 * Find and the group accessors read. Until a Build succeeds, Find falls back on the scan, so a
 * failed Build costs speed but not answers.
 */
#include "cage/joint_lookup.h"

#include <algorithm>

Int32 FindJoint(const CageJointArray& joints, Int32 spline, Int32 point, Int32 id)
{
    for (Int32 i = 0; i < joints.GetCount(); ++i)
    {
        const CageJoint& joint = joints[i];
        if (id >= 0)
        {
            if (joint.id == id && (spline < 0 || joint.spline == spline))
                return i;
        }
        else if (joint.spline == spline && joint.point == point)
            return joint.id;
    }
    return -1;
}

// Orders the record indexes by (id, index), as one packed key each: the id with its sign bit
// turned, so that unsigned order is signed order, above the index.
Bool JointIdIndex::SortById(const CageJointArray& joints)
{
    const Int32 count = joints.GetCount();
    HostBlock<UInt64> keys = AllocHostBlock<UInt64>(count);
    if (count > 0 && !keys)
        return false;
    // Id -1 becomes 0x7fffffff and id 0 becomes 0x80000000, so -1 sorts first. The index in the
    // low half makes every key distinct and keeps equal ids in list order, though std::sort is not
    // stable.
    for (Int32 i = 0; i < count; ++i)
        keys[i] = static_cast<UInt64>(static_cast<UInt32>(joints[i].id) ^ 0x80000000u) << 32 |
                  static_cast<UInt32>(i);
    std::sort(keys.get(), keys.get() + count);
    for (Int32 place = 0; place < count; ++place)
    {
        order_[place] = static_cast<Int32>(keys[place] & 0xffffffffu);
        orderId_[place] = static_cast<Int32>(static_cast<UInt32>(keys[place] >> 32) ^ 0x80000000u);
    }
    return true;
}

Bool JointIdIndex::Build(const CageJointArray& joints)
{
    joints_ = &joints;
    count_ = 0;
    groupCount_ = 0;
    const Int32 count = joints.GetCount();
    order_ = AllocHostBlock<Int32>(count);
    orderId_ = AllocHostBlock<Int32>(count);
    orderSpline_ = AllocHostBlock<Int32>(count);
    groupBegin_ = AllocHostBlock<Int32>(count);
    groupEnd_ = AllocHostBlock<Int32>(count);
    groupNumber_ = AllocHostBlock<Int32>(count);
    if (count > 0 &&
        !(order_ && orderId_ && orderSpline_ && groupBegin_ && groupEnd_ && groupNumber_))
        return false;

    if (!SortById(joints))
        return false;
    const Int32* order = order_.get();
    for (Int32 place = 0; place < count; ++place)
        orderSpline_[place] = joints[order[place]].spline;
    // Ids 5, 2, 5 give order 1, 0, 2: record 1 gets places 0 to 1 as group 0, records 0 and 2 get
    // places 1 to 3 as group 1.
    for (Int32 begin = 0; begin < count;)
    {
        Int32 end = begin + 1;
        while (end < count && orderId_[end] == orderId_[begin])
            ++end;
        for (Int32 place = begin; place < end; ++place)
        {
            groupBegin_[order[place]] = begin;
            groupEnd_[order[place]] = end;
            groupNumber_[order[place]] = groupCount_;
        }
        ++groupCount_;
        begin = end;
    }
    // Set last, because a count of 0 is what sends Find to the scan after an early return.
    count_ = count;
    return true;
}

Int32 JointIdIndex::Find(Int32 spline, Int32 id) const
{
    if (count_ == 0)
        return joints_ ? FindJoint(*joints_, spline, -1, id) : -1;
    const Int32* ids = orderId_.get();
    // Indexes ascend within an id's run, so the first match is also the first in list order.
    Int32 place = static_cast<Int32>(std::lower_bound(ids, ids + count_, id) - ids);
    for (; place < count_ && ids[place] == id; ++place)
        if (spline < 0 || orderSpline_[place] == spline)
            return order_[place];
    return -1;
}
