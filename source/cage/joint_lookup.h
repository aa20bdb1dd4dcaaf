// Finding joint records: the plain lookup in list order, and an index over the records of
// each joint id that answers the same for lists too long to scan at every step.
#pragma once

#include "cage/cage_records.h"

#include "corvella/host_blocks.h"

// With id 0 or more: the index of the first record in list order whose id is id and, when
// spline is 0 or more, whose spline index is spline; -1 when there is none (point is not
// looked at). With id below 0: the id of the first record whose spline index is spline and
// whose vertex is point; -1 when there is none.
Int32 FindJoint(const CageJointArray& joints, Int32 spline, Int32 point, Int32 id);

// The records of a joint list grouped by joint id, each group in list order. It describes the
// list as it was when built; reordering or changing the ids of the list makes it stale.
class JointIdIndex
{
  public:
    // Indexes joints; false when memory is short, and the index is then empty.
    Bool Build(const CageJointArray& joints);

    // What FindJoint (spline, -1, id) answers on the indexed list, for an id of 0 or more.
    Int32 Find(Int32 spline, Int32 id) const;

    // The records of record's joint, in list order: places first to end - 1 of GetRecords.
    Int32 GroupBegin(Int32 record) const { return groupBegin_[record]; }
    Int32 GroupEnd(Int32 record) const { return groupEnd_[record]; }
    const Int32* GetRecords() const { return order_.get(); }

    // The number of distinct ids, and the one of record's id, from 0 in ascending id order.
    Int32 GetGroupCount() const { return groupCount_; }
    Int32 GroupNumber(Int32 record) const { return groupNumber_[record]; }

  private:
    Bool SortById(const CageJointArray& joints);

    const CageJointArray* joints_ = nullptr;
    Int32 count_ = 0;
    Int32 groupCount_ = 0;
    HostBlock<Int32> order_;       // record indexes ascending by (id, index)
    HostBlock<Int32> orderId_;     // the id of each of them
    HostBlock<Int32> orderSpline_; // the spline index of each of them
    HostBlock<Int32> groupBegin_;  // per record
    HostBlock<Int32> groupEnd_;    // per record
    HostBlock<Int32> groupNumber_; // per record
};
