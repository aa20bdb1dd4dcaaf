// A selection of elements (points, polygons, or edges numbered 4 x polygon + side) by index.
#pragma once

#include "host/core/types.h"

#include <array>
#include <map>
#include <set>

class BaseSelect
{
  public:
    BaseSelect() = default;
    // Copies are plain copies; a move copies too, so that no block is left shared.
    BaseSelect(const BaseSelect&) = default;
    BaseSelect& operator=(const BaseSelect&) = default;

    // Each answers whether the selection holds the element afterwards (Select), or true.
    // Elements are indices from 0 to 2147483647; a negative element is never selected
    // (Select answers false). Select, Deselect and IsSelected take time logarithmic in the
    // number of blocks of 4096 elements that hold a selected one.
    Bool Select(Int32 element);
    Bool Deselect(Int32 element);
    Bool DeselectAll();
    Bool IsSelected(Int32 element) const;
    // The number of selected elements.
    Int32 GetCount() const { return count_; }
    // The range-th run of consecutive selected elements (from 0, in rising order) as the
    // inclusive bounds a..b, cut at maxElement; false after the last run. Asking for the runs
    // in turn (0, 1, 2, ...) with one maxElement and without changing the selection in between
    // walks it once. The walk's place is kept in the selection, so one selection is read from
    // one thread at a time.
    Bool GetRange(Int32 range, Int32 maxElement, Int32* a, Int32* b) const;
    // The states of elements 0 to count - 1, one byte each (1 selected, 0 not), in a block
    // from the host allocator that the caller frees (DeleteMem); null for a negative count or
    // when memory is short.
    UChar* ToArray(Int32 count) const;
    // Gives elements 0 to count - 1 the states of array (non-zero: selected); elements from
    // count on keep theirs. False, with the selection unchanged, for a negative count or no
    // array with a positive count.
    Bool FromArray(const UChar* array, Int32 count);
    // Host internal: a copy of the selected elements in rising order.
    std::set<Int32> Elements() const;
    void Swap(BaseSelect& other);

  private:
    static constexpr Int32 kBlockBits = 12; // 4096 elements per block
    static constexpr Int32 kWords = (1 << kBlockBits) / 64;
    using Block = std::array<UInt64, kWords>;

    // The first selected element at or after from, or -1.
    Int64 NextSelected(Int64 from) const;
    // The first unselected element at or after from.
    Int64 NextUnselected(Int64 from) const;

    // The block of the last Select, for the next one, which mostly falls in it too; map nodes
    // stay put, so it holds until its block is erased. Never copied along.
    struct LastBlock
    {
        LastBlock() = default;
        LastBlock(const LastBlock&) {}
        LastBlock& operator=(const LastBlock&)
        {
            Forget();
            return *this;
        }
        void Forget()
        {
            key = -1;
            block = nullptr;
        }
        Int32 key = -1;
        Block* block = nullptr;
    };

    std::map<Int32, Block> blocks_; // by element >> kBlockBits; no block is empty
    LastBlock last_;
    Int32 count_ = 0;
    // Where the last GetRange ended: run index and the element after it, valid for the same
    // maxElement while the selection is unchanged since (serial_).
    mutable Int32 cursorRange_ = -1;
    mutable Int64 cursorNext_ = 0;
    mutable Int32 cursorMax_ = 0;
    mutable UInt64 cursorSerial_ = 0;
    UInt64 serial_ = 1;
};
