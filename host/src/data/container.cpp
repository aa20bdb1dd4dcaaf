/*
 * Stores id and value pairs in one array in insertion order and finds them by id: by a linear
 * search while there are few, through a hash index with linear probing once there are more than
 * kSearchedEntries. A slot holds an entry's position plus one, and 0 marks it free, so the index
 * must follow every append and removal. Setters overwrite an existing value where it stands and
 * append otherwise; typed getters return the default when the id is absent or its value has an
 * unsuitable type.
 */
#include "host/data/container.h"

#include "host/scene/atom.h"
#include "host/scene/object.h"

#include <bit>
#include <cassert>

namespace
{

// The slot an id's search starts at, in a table of mask + 1 (a power of two, at least 32, below
// 2^32) slots. Ids that differ only in their last four bits keep their order on one run of 16
// slots, so that the reads of neighbouring ids (a patch's border records) share a cache line;
// the runs themselves are spread over the table by Fibonacci hashing of the rest of the id.
// The table's bit count is mask's run of ones: counted from the bottom, which takes one
// instruction on every processor, where a population count calls the library.
size_t HomeSlot(Int32 id, size_t mask)
{
    constexpr Int32 kRunBits = 4;
    const Int32 runSlotBits = std::countr_one(mask) - kRunBits;
    assert(runSlotBits >= 1);
    const UInt32 bits = static_cast<UInt32>(id);
    const UInt32 spread = (bits >> kRunBits) * 2654435769u;
    // The top bits of the product are the best mixed. With 32 slots mask has five ones,
    // runSlotBits is 1 and one bit picks between two runs; a value of 0 would shift by 32, which
    // is undefined.
    const size_t run = static_cast<size_t>(spread >> (32 - runSlotBits));
    return run << kRunBits | (bits & ((1u << kRunBits) - 1));
}

} // namespace

// Probing ends at the first free slot. There always is one, because IndexLastEntry never lets the
// table get more than half full, and no removal leaves a gap inside a run of slots because
// RemoveData rebuilds the index.
Int32 BaseContainer::Find(Int32 id) const
{
    if (slots_.empty())
    {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == id)
                return static_cast<Int32>(i);
        return -1;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t s = HomeSlot(id, mask);; s = (s + 1) & mask)
    {
        const Int32 slot = slots_[s];
        if (slot == 0)
            return -1;
        if (entries_[static_cast<size_t>(slot - 1)].first == id)
            return slot - 1;
    }
}

// To be called right after an entry is appended. It takes the first free slot from the id's home
// slot on, the same path Find walks later.
void BaseContainer::IndexLastEntry()
{
    if (entries_.size() <= kSearchedEntries)
        return;
    // Also true when the container has just outgrown the linear search, as slots_ is still empty
    // then.
    if (slots_.size() < 2 * entries_.size())
    {
        IndexEntries();
        return;
    }
    const size_t mask = slots_.size() - 1;
    size_t s = HomeSlot(entries_.back().first, mask);
    while (slots_[s] != 0)
        s = (s + 1) & mask;
    slots_[s] = static_cast<Int32>(entries_.size());
}

void BaseContainer::IndexEntries()
{
    // An empty slots_ is what tells Find to search linearly, so a container that shrinks goes back
    // to that.
    slots_.clear();
    if (entries_.size() <= kSearchedEntries)
        return;
    size_t size = 4 * kSearchedEntries;
    // A new table has at least four and less than eight times as many slots as entries, so many
    // appends fit before the next rebuild at half full. Doubling keeps the size a power of two,
    // which the masks need.
    while (size < 4 * entries_.size())
        size *= 2;
    slots_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        size_t s = HomeSlot(entries_[i].first, mask);
        while (slots_[s] != 0)
            s = (s + 1) & mask;
        slots_[s] = static_cast<Int32>(i + 1);
    }
}

GeData BaseContainer::GetData(Int32 id) const
{
    const GeData* d = GetDataPointer(id);
    return d ? *d : GeData();
}

Int32 BaseContainer::GetInt32(Int32 id, Int32 def) const
{
    const GeData* d = GetDataPointer(id);
    // Integers and Floats convert into each other here; other types, Int64 among them, give def. A
    // Float outside the Int32 range gives 0, not def.
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetInt32() : def;
}

bool BaseContainer::GetBool(Int32 id, bool def) const
{
    const GeData* d = GetDataPointer(id);
    // A Float is cut to an integer first, so 0.5 reads as false.
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetInt32() != 0 : def;
}

Float BaseContainer::GetFloat(Int32 id, Float def) const
{
    const GeData* d = GetDataPointer(id);
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetFloat() : def;
}

Vector BaseContainer::GetVector(Int32 id, const Vector& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_VECTOR ? d->GetVector() : def;
}

Matrix BaseContainer::GetMatrix(Int32 id, const Matrix& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_MATRIX ? d->GetMatrix() : def;
}

String BaseContainer::GetString(Int32 id, const String& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_STRING ? d->GetString() : def;
}

BaseContainer BaseContainer::GetContainer(Int32 id) const
{
    const GeData* d = GetDataPointer(id);
    // The caller gets a copy; changes to it do not reach this container until it is set again.
    return d && d->GetContainer() ? *d->GetContainer() : BaseContainer();
}

BaseObject* BaseContainer::GetObjectLink(Int32 id, const BaseDocument* doc) const
{
    const GeData* d = GetDataPointer(id);
    if (!doc || !d || !d->GetBaseLink())
        return nullptr;
    // A link to something that is not an object gives null.
    return dynamic_cast<BaseObject*>(d->GetBaseLink()->GetLink(doc));
}

void BaseContainer::SetLink(Int32 id, BaseList2D* target)
{
    BaseLink link;
    link.SetLink(target);
    if (GeData* d = GetDataPointerW(id))
        d->SetBaseLink(link);
    else
        SetData(id, GeData(link));
}

void BaseContainer::SetInt32(Int32 id, Int32 v)
{
    if (GeData* d = GetDataPointerW(id))
        d->SetInt32(v);
    else
        SetData(id, GeData(v));
}

void BaseContainer::SetFloat(Int32 id, Float v)
{
    if (GeData* d = GetDataPointerW(id))
        d->SetFloat(v);
    else
        SetData(id, GeData(v));
}

void BaseContainer::SetVector(Int32 id, const Vector& v)
{
    if (GeData* d = GetDataPointerW(id))
        d->SetVector(v);
    else
        SetData(id, GeData(v));
}

void BaseContainer::SetData(Int32 id, const GeData& v)
{
    // Overwriting in place keeps the entry's position and id, so the index stays valid and needs
    // no update.
    if (GeData* d = GetDataPointerW(id))
        *d = v;
    else
    {
        entries_.emplace_back(id, v);
        IndexLastEntry();
    }
}

void BaseContainer::SetData(Int32 id, GeData&& v)
{
    if (GeData* d = GetDataPointerW(id))
        *d = std::move(v);
    else
    {
        entries_.emplace_back(id, std::move(v));
        IndexLastEntry();
    }
}

bool BaseContainer::RemoveData(Int32 id)
{
    const Int32 i = Find(id);
    if (i < 0)
        return false;
    entries_.erase(entries_.begin() + i);
    // Erasing moves all later entries down by one, which makes their stored positions wrong, so
    // the whole index is rebuilt. Removing many ids one by one from a large container is therefore
    // slow.
    IndexEntries();
    return true;
}

// Always writes the result back as a Float: an integer changes its type, and an absent id counts
// as 0 and is created. With a range of 1 to 5 an absent id becomes 1.
void BaseContainer::ClampFloat(Int32 id, Float min, Float max)
{
    Float v = GetFloat(id, 0.0);
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    SetFloat(id, v);
}

// Values of other win over those already here; ids that are new are appended in other's order.
void BaseContainer::MergeContainer(const BaseContainer& other)
{
    for (const auto& [key, value] : other.entries_)
        SetData(key, value);
}
