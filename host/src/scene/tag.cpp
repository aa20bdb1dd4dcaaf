/*
 * Creates, clones and frees tags, and manages the record arrays that some of them carry.
 * RecordSize decides the kind: a type with a nonzero size becomes a VariableTag, any other a plain
 * tag. A VariableTag owns one block with count_ records in use and room_ records of space.
 * Resizing happens only inside that room, so callers ask RecordsFitInPlace before
 * ResizeRecordsInPlace.
 */
#include "host/scene/tag.h"

#include "array_room.h"
#include "host/memory/memory.h"
#include "host/scene/object.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace
{
template <typename T, typename... Args> T* NewTag(Args... args)
{
    void* block = HostAllocClear(sizeof(T));
    return block ? new (block) T(args...) : nullptr;
}
} // namespace

// Gives the protected constructors to the allocation helpers.
struct PlainTag : BaseTag
{
    explicit PlainTag(Int32 type) : BaseTag(type) {}
};
struct PlainVariableTag : VariableTag
{
    explicit PlainVariableTag(Int32 type) : VariableTag(type) {}
};

BaseTag* BaseTag::Alloc(Int32 type)
{
    // A type with records must become a VariableTag even when empty, because CopyTagTo casts its
    // target to one without a check.
    if (VariableTag::RecordSize(type) > 0)
        return VariableTag::Alloc(type, 0);
    return NewTag<PlainTag>(type);
}

void BaseTag::Free(BaseTag*& tag)
{
    DeleteObj(tag);
}

BaseDocument* BaseTag::GetDocument() const
{
    return owner_ ? owner_->GetDocument() : nullptr;
}

C4DAtom* BaseTag::GetClone(Int32) const
{
    BaseTag* copy = VariableTag::RecordSize(type_) > 0
                        ? static_cast<BaseTag*>(VariableTag::Alloc(type_, 0))
                        : NewTag<PlainTag>(type_);
    if (copy && !CopyTagTo(copy))
        Free(copy);
    return copy;
}

Bool BaseTag::CopyTagTo(BaseTag* dest) const
{
    CopyBaseTo(dest);
    return true;
}

VariableTag::~VariableTag()
{
    HostFree(data_);
}

Int32 VariableTag::RecordSize(Int32 type)
{
    switch (type)
    {
    case Tuvw:
        return static_cast<Int32>(sizeof(UVWStruct));
    case Tline:
        return static_cast<Int32>(sizeof(LineParameter));
    default:
        return 0;
    }
}

VariableTag* VariableTag::Alloc(Int32 type, Int32 count)
{
    return Allocate(type, count, true);
}

VariableTag* VariableTag::AllocUncleared(Int32 type, Int32 count)
{
    return Allocate(type, count, false);
}

VariableTag* VariableTag::Allocate(Int32 type, Int32 count, Bool clear)
{
    const Int32 size = RecordSize(type);
    // Types without records have size 0 and so get null here; a count of 0 is valid and gives a
    // tag without a block.
    if (size <= 0 || count < 0)
        return nullptr;
    VariableTag* tag = NewTag<PlainVariableTag>(type);
    if (!tag || count == 0)
        return tag;
    // Room like a mesh's arrays have, so that the records grow in place with the polygons.
    const Int32 room = RoomFor(count);
    tag->data_ = HostAlloc(static_cast<size_t>(size) * static_cast<size_t>(room));
    if (!tag->data_)
    {
        BaseTag* base = tag;
        Free(base);
        return nullptr;
    }
    // Only the used records are zeroed; the spare room behind them stays as allocated.
    if (clear)
        std::memset(tag->data_, 0, static_cast<size_t>(size) * static_cast<size_t>(count));
    tag->count_ = count;
    tag->room_ = room;
    return tag;
}

Bool VariableTag::CopyTagTo(BaseTag* dest) const
{
    auto* target = static_cast<VariableTag*>(dest);
    if (!BaseTag::CopyTagTo(dest))
        return false;
    const size_t bytes = static_cast<size_t>(RecordSize(type_)) * static_cast<size_t>(count_);
    if (bytes == 0)
        return true;
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // target's records intact.
    void* data = HostAlloc(bytes);
    if (!data)
        return false;
    std::memcpy(data, data_, bytes);
    HostFree(target->data_);
    target->data_ = data;
    target->count_ = count_;
    // The copy gets no spare room: 10 records in room for 16 are copied with room for 10.
    target->room_ = count_;
    return true;
}

void VariableTag::ExchangeRecordsWith(VariableTag& other)
{
    // Only pointers and counts are swapped, so both tags must share one record size.
    assert(other.GetType() == GetType());
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    std::swap(room_, other.room_);
}

Bool VariableTag::RecordsFitInPlace(Int32 count) const
{
    return data_ && FitsInPlace(count, room_);
}

void VariableTag::ResizeRecordsInPlace(Int32 count)
{
    assert(RecordsFitInPlace(count));
    // Needs the old count_ to tell which records are new, so count_ is updated afterwards.
    ClearNewElements(data_, static_cast<size_t>(RecordSize(type_)), count_, count);
    count_ = count;
}
