/*
 * Holds a set of selected element numbers as bits, in blocks of 64-bit words kept in a map sorted
 * by block number; an absent block means that none of its elements are selected. The edits keep
 * count_ in step with the bits, and blocks that become empty are dropped. A change raises serial_,
 * by which GetRange knows whether its stored cursor still fits. NextSelected and NextUnselected do
 * the scanning for the other readers, in Int64, because the position after the last element no
 * longer fits an Int32.
 */
#include "host/scene/base_select.h"

#include "host/memory/memory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace
{

constexpr Int64 kLastElement = std::numeric_limits<Int32>::max();

// Bit k set for each of the n (at most 64) states from states[0] on that is non-zero; eight
// at a time.
UInt64 StateBits(const UChar* states, Int32 n)
{
    constexpr UInt64 kLow7 = 0x7f7f7f7f7f7f7f7f;
    constexpr UInt64 kHigh = 0x8080808080808080;
    constexpr UInt64 kGather = 0x0102040810204080; // bit 8k to bit 56 + k
    static_assert(std::endian::native == std::endian::little, "state k is byte k of the word");
    UInt64 bits = 0;
    Int32 k = 0;
    for (; k + 8 <= n; k += 8)
    {
        UInt64 eight;
        std::memcpy(&eight, states + k, sizeof(eight));
        // The top bit of each byte: the byte is non-zero (its low seven bits plus 0x7f carry
        // into it, or it was set), without carries between bytes.
        const UInt64 nonZero = (((eight & kLow7) + kLow7) | eight) & kHigh;
        // If byte 1 is 3, then 3 + 0x7f = 0x82 sets its top bit, the shift by 7 leaves bit 8, and
        // the product moves it to bit 57, which ends as bit 1.
        bits |= (((nonZero >> 7) * kGather) >> 56) << k;
    }
    for (; k < n; ++k)
        bits |= UInt64(states[k] != 0) << k;
    return bits;
}

} // namespace

Bool BaseSelect::Select(Int32 element)
{
    if (element < 0)
        return false;
    const Int32 key = element >> kBlockBits;
    // last_ keeps the block of the previous call to spare the map lookup when neighbours are
    // selected in turn. Code that erases or swaps blocks must Forget it, or the pointer would lead
    // to the wrong place.
    if (key != last_.key)
    {
        last_.block = &blocks_[key];
        last_.key = key;
    }
    UInt64& word = (*last_.block)[(element >> 6) & (kWords - 1)];
    const UInt64 bit = UInt64(1) << (element & 63);
    // Selecting an element twice changes neither the count nor the serial, so GetRange's cursor
    // survives it.
    if (!(word & bit))
    {
        word |= bit;
        ++count_;
        ++serial_;
    }
    return true;
}

Bool BaseSelect::Deselect(Int32 element)
{
    if (element < 0)
        return true;
    const auto it = blocks_.find(element >> kBlockBits);
    if (it == blocks_.end())
        return true;
    UInt64& word = it->second[(element >> 6) & (kWords - 1)];
    const UInt64 bit = UInt64(1) << (element & 63);
    if (word & bit)
    {
        word &= ~bit;
        --count_;
        ++serial_;
        Bool empty = true;
        for (const UInt64 w : it->second)
            empty = empty && w == 0;
        if (empty)
        {
            last_.Forget();
            blocks_.erase(it);
        }
    }
    return true;
}

Bool BaseSelect::DeselectAll()
{
    blocks_.clear();
    last_.Forget();
    count_ = 0;
    ++serial_;
    return true;
}

Bool BaseSelect::IsSelected(Int32 element) const
{
    if (element < 0)
        return false;
    const auto it = blocks_.find(element >> kBlockBits);
    return it != blocks_.end() &&
           (it->second[(element >> 6) & (kWords - 1)] >> (element & 63) & 1) != 0;
}

Int64 BaseSelect::NextSelected(Int64 from) const
{
    // lower_bound skips absent blocks at once. Only in the block of from can the search start
    // midway: an offset of 70 begins at word 1 and masks off its bits 0 to 5.
    for (auto it = blocks_.lower_bound(static_cast<Int32>(from >> kBlockBits)); it != blocks_.end();
         ++it)
    {
        const Int64 base = static_cast<Int64>(it->first) << kBlockBits;
        Int64 bit = from > base ? from - base : 0;
        for (Int32 w = static_cast<Int32>(bit >> 6); w < kWords; ++w)
        {
            UInt64 word = it->second[w];
            if (w == bit >> 6)
                word &= ~UInt64(0) << (bit & 63);
            if (word)
                return base + w * 64 + std::countr_zero(word);
        }
    }
    return -1;
}

Int64 BaseSelect::NextUnselected(Int64 from) const
{
    // A missing block ends the search, since from itself is then unselected; a full block passes
    // it on to the start of the next. The result can be one past the largest Int32.
    for (auto it = blocks_.find(static_cast<Int32>(from >> kBlockBits)); it != blocks_.end();
         it = blocks_.find(static_cast<Int32>(from >> kBlockBits)))
    {
        const Int64 base = static_cast<Int64>(it->first) << kBlockBits;
        for (Int32 w = static_cast<Int32>((from - base) >> 6); w < kWords; ++w)
        {
            UInt64 word = ~it->second[w];
            if (w == (from - base) >> 6)
                word &= ~UInt64(0) << ((from - base) & 63);
            if (word)
                return base + w * 64 + std::countr_zero(word);
        }
        from = base + (Int64(1) << kBlockBits);
    }
    return from;
}

Bool BaseSelect::GetRange(Int32 range, Int32 maxElement, Int32* a, Int32* b) const
{
    if (range < 0)
        return false;
    Int32 run = 0;
    Int64 from = 0;
    // The cursor lets a loop over rising range numbers go on where the last call stopped instead
    // of counting from the first range. The same or a lower number, another maxElement or a
    // changed selection starts over.
    if (cursorSerial_ == serial_ && cursorMax_ == maxElement && cursorRange_ >= 0 &&
        cursorRange_ < range)
    {
        run = cursorRange_ + 1;
        from = cursorNext_;
    }
    for (;; ++run)
    {
        const Int64 first = from > kLastElement ? -1 : NextSelected(from);
        if (first < 0 || first > maxElement)
            return false;
        // With 2, 3, 4 and 8 selected, range 0 is 2 to 4 and the next search starts at 6; a
        // maxElement of 3 cuts it to 2 to 3.
        const Int64 last = std::min<Int64>(NextUnselected(first) - 1, maxElement);
        from = last + 2; // last + 1 is unselected or beyond maxElement
        if (run == range)
        {
            *a = static_cast<Int32>(first);
            *b = static_cast<Int32>(last);
            cursorRange_ = run;
            cursorNext_ = from;
            cursorMax_ = maxElement;
            cursorSerial_ = serial_;
            return true;
        }
    }
}

UChar* BaseSelect::ToArray(Int32 count) const
{
    if (count < 0)
        return nullptr;
    // At least one byte is allocated, so for a count of 0 null still means that memory was short.
    UChar* states = NewMemClear<UChar>(count > 0 ? count : 1);
    if (!states)
        return nullptr;
    for (Int64 e = NextSelected(0); e >= 0 && e < count; e = NextSelected(e + 1))
        states[e] = 1;
    return states;
}

Bool BaseSelect::FromArray(const UChar* array, Int32 count)
{
    if (count < 0 || (count > 0 && !array))
        return false;
    constexpr Int64 kBlockSize = Int64(1) << kBlockBits;
    for (Int64 base = 0; base < count; base += kBlockSize)
    {
        const Int32 key = static_cast<Int32>(base >> kBlockBits);
        const auto it = blocks_.find(key);
        Block block = it != blocks_.end() ? it->second : Block{};
        const Int64 states = std::min<Int64>(count - base, kBlockSize);
        Bool empty = true;
        for (Int32 w = 0; w < kWords; ++w)
        {
            const Int64 first = Int64{w} * 64;
            if (first < states)
            {
                const Int32 n = static_cast<Int32>(std::min<Int64>(states - first, 64));
                // Mask of the bits the array supplies; elements beyond count keep their state. Six
                // states left give 0x3f, while 64 is treated apart because a shift by 64 is
                // undefined.
                const UInt64 taken = n == 64 ? ~UInt64(0) : (UInt64(1) << n) - 1;
                const UInt64 word = (block[w] & ~taken) | StateBits(array + base + first, n);
                count_ += std::popcount(word) - std::popcount(block[w]);
                block[w] = word;
            }
            empty = empty && block[w] == 0;
        }
        if (it != blocks_.end() && empty)
            blocks_.erase(it);
        else if (it != blocks_.end())
            it->second = block;
        else if (!empty)
            blocks_.emplace(key, block);
    }
    last_.Forget();
    ++serial_;
    return true;
}

std::set<Int32> BaseSelect::Elements() const
{
    std::set<Int32> elements;
    for (Int64 e = NextSelected(0); e >= 0; e = NextSelected(e + 1))
        elements.insert(elements.end(), static_cast<Int32>(e));
    return elements;
}

void BaseSelect::Swap(BaseSelect& other)
{
    blocks_.swap(other.blocks_);
    last_.Forget();
    other.last_.Forget();
    std::swap(count_, other.count_);
    // The serials are raised instead of swapped: a swapped serial could match a cursor recorded
    // for the old content.
    ++serial_;
    ++other.serial_;
}
