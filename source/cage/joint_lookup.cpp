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

Bool JointIdIndex::Build(const CageJointArray& joints)
{
    joints_ = &joints;
    count_ = 0;
    groupCount_ = 0;
    const Int32 count = joints.GetCount();
    order_ = AllocHostBlock<Int32>(count);
    groupBegin_ = AllocHostBlock<Int32>(count);
    groupEnd_ = AllocHostBlock<Int32>(count);
    groupNumber_ = AllocHostBlock<Int32>(count);
    if (count > 0 && !(order_ && groupBegin_ && groupEnd_ && groupNumber_))
        return false;

    Int32* order = order_.get();
    for (Int32 i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order, order + count,
              [&joints](Int32 a, Int32 b)
              { return joints[a].id != joints[b].id ? joints[a].id < joints[b].id : a < b; });
    for (Int32 begin = 0; begin < count;)
    {
        Int32 end = begin + 1;
        while (end < count && joints[order[end]].id == joints[order[begin]].id)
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
    count_ = count;
    return true;
}

Int32 JointIdIndex::Find(Int32 spline, Int32 id) const
{
    if (count_ == 0)
        return joints_ ? FindJoint(*joints_, spline, -1, id) : -1;
    const CageJointArray& joints = *joints_;
    const Int32* order = order_.get();
    const Int32* place =
        std::lower_bound(order, order + count_, id,
                         [&joints](Int32 record, Int32 key) { return joints[record].id < key; });
    for (; place < order + count_ && joints[*place].id == id; ++place)
        if (spline < 0 || joints[*place].spline == spline)
            return *place;
    return -1;
}
