#include "cage/joint_sort.h"

#include "corvella/host_blocks.h"

#include <utility>

namespace
{

// Ranges of at most this many records are left to the insertion sort.
constexpr Int64 kInsertionRange = 32;

// A record's sort key beside its reference, so that the comparisons read one small block
// instead of records all over the heap. Sorting these moves them exactly as sorting the
// references would.
struct SortKey
{
    Int32 major; // spline index or joint id
    Float t;
    CageJoint* record;
};

Bool KeyLess(const SortKey& a, const SortKey& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    return a.t < b.t;
}

Int64 FloorLog2(Int64 n)
{
    Int64 k = 0;
    for (; n > 1; n >>= 1)
        ++k;
    return k;
}

// The median of the three items, as one of them.
template <typename T, typename Less> const T& Median(const T& a, const T& b, const T& c, Less less)
{
    if (less(a, b))
    {
        if (less(b, c))
            return b;
        return less(a, c) ? c : a;
    }
    if (less(a, c))
        return a;
    return less(b, c) ? c : b;
}

// Splits [first, end) around pivot and answers where the upper part begins. The scans need
// no bounds: an item not less (left) or not greater (right) than the pivot always stops
// them, the pivot's own item at first and an exchanged item afterwards.
template <typename T, typename Less> T* Partition(T* first, T* end, const T& pivot, Less less)
{
    for (;;)
    {
        while (less(*first, pivot))
            ++first;
        --end;
        while (less(pivot, *end))
            --end;
        if (!(first < end))
            return first;
        std::swap(*first, *end);
        ++first;
    }
}

// Restores the heap below hole after its top item was replaced by value.
template <typename T, typename Less>
void SiftDown(T* first, Int64 hole, Int64 count, T value, Less less)
{
    const Int64 top = hole;
    Int64 child = 2 * hole + 2;
    for (; child < count; child = 2 * child + 2)
    {
        if (less(first[child], first[child - 1]))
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
    while (hole > top && less(first[parent], value))
    {
        first[hole] = first[parent];
        hole = parent;
        parent = (hole - 1) / 2;
    }
    first[hole] = value;
}

template <typename T, typename Less> void HeapSort(T* first, T* end, Less less)
{
    const Int64 count = end - first;
    for (Int64 parent = (count - 2) / 2; parent >= 0; --parent)
        SiftDown(first, parent, count, first[parent], less);
    for (Int64 last = count - 1; last > 0; --last)
    {
        T value = first[last];
        first[last] = first[0];
        SiftDown(first, 0, last, value, less);
    }
}

template <typename T, typename Less>
void PartitionPhase(T* first, T* end, Int64 allowance, Less less)
{
    while (end - first > kInsertionRange)
    {
        if (allowance == 0)
        {
            HeapSort(first, end, less);
            return;
        }
        --allowance;
        const T pivot = Median(*first, first[(end - first) / 2], *(end - 1), less);
        T* cut = Partition(first, end, pivot, less);
        PartitionPhase(cut, end, allowance, less);
        end = cut;
    }
}

// Moves the item at place down past the greater items before it, no further than first.
template <typename T, typename Less> void InsertDown(T* first, T* place, Less less)
{
    T value = *place;
    for (; place > first && less(value, *(place - 1)); --place)
        *place = *(place - 1);
    *place = value;
}

template <typename T, typename Less> void IntroSort(T* first, T* end, Less less)
{
    PartitionPhase(first, end, 2 * FloorLog2(end - first), less);
    for (T* place = first + 1; place < end; ++place)
        InsertDown(first, place, less);
}

// Sorts by (major, t), major being the spline index or the joint id.
void SortJoints(CageJointArray& joints, Bool bySpline)
{
    const Int32 count = joints.GetCount();
    if (count < 2)
        return;
    CageJoint** references = joints.GetReferences();
    HostBlock<SortKey> keys = AllocHostBlock<SortKey>(count);
    if (!keys)
    {
        // The same procedure on the references themselves, only slower.
        IntroSort(references, references + count,
                  [bySpline](const CageJoint* a, const CageJoint* b)
                  {
                      return KeyLess({bySpline ? a->spline : a->id, a->t, nullptr},
                                     {bySpline ? b->spline : b->id, b->t, nullptr});
                  });
        return;
    }
    for (Int32 i = 0; i < count; ++i)
    {
        CageJoint* record = references[i];
        keys[i] = {bySpline ? record->spline : record->id, record->t, record};
    }
    IntroSort(keys.get(), keys.get() + count, KeyLess);
    for (Int32 i = 0; i < count; ++i)
        references[i] = keys[i].record;
}

} // namespace

void SortJointsBySpline(CageJointArray& joints)
{
    SortJoints(joints, true);
}

void SortJointsById(CageJointArray& joints)
{
    SortJoints(joints, false);
}
