#include "host/scene/base_select.h"

#include "host/memory/memory.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace
{

constexpr Int64 kLastElement = std::numeric_limits<Int32>::max();

} // namespace

Bool BaseSelect::Select(Int32 element)
{
    if (element < 0)
        return false;
    const Int32 key = element >> kBlockBits;
    if (key != last_.key)
    {
        last_.block = &blocks_[key];
        last_.key = key;
    }
    UInt64& word = (*last_.block)[(element >> 6) & (kWords - 1)];
    const UInt64 bit = UInt64(1) << (element & 63);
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
    for (Int32 e = 0; e < count; ++e)
    {
        if (array[e])
            Select(e);
        else
            Deselect(e);
    }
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
    ++serial_;
    ++other.serial_;
}
