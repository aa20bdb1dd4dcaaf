#include "cage/joint_sort.h"

#include <utility>

namespace
{

// Ranges of at most this many records are left to the insertion sort.
constexpr Int64 kInsertionRange = 32;

using Less = Bool (*)(const CageJoint&, const CageJoint&);

Bool LessBySpline(const CageJoint& a, const CageJoint& b)
{
    if (a.spline != b.spline)
        return a.spline < b.spline;
    return a.t < b.t;
}

Bool LessById(const CageJoint& a, const CageJoint& b)
{
    if (a.id != b.id)
        return a.id < b.id;
    return a.t < b.t;
}

Int64 FloorLog2(Int64 n)
{
    Int64 k = 0;
    for (; n > 1; n >>= 1)
        ++k;
    return k;
}

// The median of the three records, as one of them.
CageJoint* Median(CageJoint* a, CageJoint* b, CageJoint* c, Less less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

// Splits [first, end) around pivot and answers where the upper part begins. The scans need
// no bounds: a record not less (left) or not greater (right) than the pivot always stops
// them, the pivot's own record at first and an exchanged record afterwards.
CageJoint** Partition(CageJoint** first, CageJoint** end, const CageJoint& pivot, Less less)
{
    for (;;)
    {
        while (less(**first, pivot))
            ++first;
        --end;
        while (less(pivot, **end))
            --end;
        if (!(first < end))
            return first;
        std::swap(*first, *end);
        ++first;
    }
}

// Restores the heap below hole after its top record was replaced by value.
void SiftDown(CageJoint** first, Int64 hole, Int64 count, CageJoint* value, Less less)
{
    const Int64 top = hole;
    Int64 child = 2 * hole + 2;
    for (; child < count; child = 2 * child + 2)
    {
        if (less(*first[child], *first[child - 1]))
            --child;
        first[hole] = first[child];
        hole = child;
    }
    if (child == count)
    {
        first[hole] = first[child - 1];
        hole = child - 1;
    }
    Int64 parent = (hole - 1) / 2;
    while (hole > top && less(*first[parent], *value))
    {
        first[hole] = first[parent];
        hole = parent;
        parent = (hole - 1) / 2;
    }
    first[hole] = value;
}

void HeapSort(CageJoint** first, CageJoint** end, Less less)
{
    const Int64 count = end - first;
    for (Int64 parent = (count - 2) / 2; parent >= 0; --parent)
        SiftDown(first, parent, count, first[parent], less);
    for (Int64 last = count - 1; last > 0; --last)
    {
        CageJoint* value = first[last];
        first[last] = first[0];
        SiftDown(first, 0, last, value, less);
    }
}

void PartitionPhase(CageJoint** first, CageJoint** end, Int64 allowance, Less less)
{
    while (end - first > kInsertionRange)
    {
        if (allowance == 0)
        {
            HeapSort(first, end, less);
            return;
        }
        --allowance;
        const CageJoint pivot = *Median(*first, first[(end - first) / 2], *(end - 1), less);
        CageJoint** cut = Partition(first, end, pivot, less);
        PartitionPhase(cut, end, allowance, less);
        end = cut;
    }
}

// Moves the record at place down past the greater records before it, no further than first.
void InsertDown(CageJoint** first, CageJoint** place, Less less)
{
    CageJoint* value = *place;
    for (; place > first && less(*value, **(place - 1)); --place)
        *place = *(place - 1);
    *place = value;
}

void InsertionSort(CageJoint** first, CageJoint** end, Less less)
{
    for (CageJoint** place = first + 1; place < end; ++place)
        InsertDown(first, place, less);
}

void IntroSort(CageJointArray& joints, Less less)
{
    const Int64 count = joints.GetCount();
    if (count < 2)
        return;
    CageJoint** first = joints.GetReferences();
    CageJoint** end = first + count;
    PartitionPhase(first, end, 2 * FloorLog2(count), less);
    InsertionSort(first, end, less);
}

} // namespace

void SortJointsBySpline(CageJointArray& joints)
{
    IntroSort(joints, LessBySpline);
}

void SortJointsById(CageJointArray& joints)
{
    IntroSort(joints, LessById);
}
