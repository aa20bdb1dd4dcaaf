// An owning array of records from the host allocator, held by reference: records are
// allocated zero-filled, reordering moves only the references, and emptying or destroying
// the array frees them.
#pragma once

#include "host/host.h"

#include <cassert>

template <typename T> class RecordArray
{
  public:
    RecordArray() = default;
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    ~RecordArray()
    {
        Clear();
        DeleteMem(items_);
    }

    Int32 GetCount() const { return count_; }
    Bool IsEmpty() const { return count_ == 0; }

    T& operator[](Int32 i)
    {
        assert(i >= 0 && i < count_);
        return *items_[i];
    }
    const T& operator[](Int32 i) const
    {
        assert(i >= 0 && i < count_);
        return *items_[i];
    }

    // The references in list order, for reordering in place.
    T** GetReferences() { return items_; }

    // A new zero-filled record at the end of the list; null when memory is short.
    T* AppendNew()
    {
        T* record = NewObjClear<T>();
        if (record && !Append(record))
            DeleteObj(record);
        return record;
    }

    // Takes record (not null) over at the end of the list; false when the list cannot grow,
    // and record then stays the caller's.
    Bool Append(T* record)
    {
        assert(record);
        if (count_ == capacity_ && !Grow())
            return false;
        items_[count_++] = record;
        return true;
    }

    // Frees every record; the list keeps its room.
    void Clear()
    {
        for (Int32 i = 0; i < count_; ++i)
            DeleteObj(items_[i]);
        count_ = 0;
    }

  private:
    Bool Grow()
    {
        const Int64 capacity = capacity_ < 8 ? 8 : 2 * static_cast<Int64>(capacity_);
        if (capacity > kMaxCount)
            return false;
        T** items = NewMemClear<T*>(capacity);
        if (!items)
            return false;
        for (Int32 i = 0; i < count_; ++i)
            items[i] = items_[i];
        DeleteMem(items_);
        items_ = items;
        capacity_ = static_cast<Int32>(capacity);
        return true;
    }

    static constexpr Int64 kMaxCount = 0x7fffffff;

    T** items_ = nullptr;
    Int32 count_ = 0;
    Int32 capacity_ = 0;
};
