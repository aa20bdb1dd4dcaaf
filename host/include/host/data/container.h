// BaseContainer: an ordered list of id -> value. Reads of an absent id answer the default
// the caller gives. Lookups by id take constant time, however many entries there are.
#pragma once

#include "host/data/gedata.h"

#include <utility>
#include <vector>

class BaseDocument;
class BaseObject;

class BaseContainer
{
  public:
    BaseContainer() = default;
    explicit BaseContainer(Int32 id) : id_(id) {}

    Int32 GetId() const { return id_; }
    void SetId(Int32 id) { id_ = id; }

    Int32 GetInt32(Int32 id, Int32 def = 0) const;
    bool GetBool(Int32 id, bool def = false) const;
    Float GetFloat(Int32 id, Float def = 0.0) const;
    Vector GetVector(Int32 id, const Vector& def = Vector()) const;
    Matrix GetMatrix(Int32 id, const Matrix& def = Matrix()) const;
    String GetString(Int32 id, const String& def = String()) const;
    BaseContainer GetContainer(Int32 id) const;
    // The object a link value under id points to, resolved in doc; null without a document,
    // without a link or when the target is not in doc.
    BaseObject* GetObjectLink(Int32 id, const BaseDocument* doc) const;
    // The stored value, or null when the id is absent.
    const GeData* GetDataPointer(Int32 id) const
    {
        const Int32 i = Find(id);
        return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
    }
    GeData* GetDataPointerW(Int32 id)
    {
        const Int32 i = Find(id);
        return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
    }
    GeData GetData(Int32 id) const;
    bool Contains(Int32 id) const { return GetDataPointer(id) != nullptr; }

    // Numbers and vectors overwrite a value already under id in place.
    void SetInt32(Int32 id, Int32 v);
    void SetBool(Int32 id, bool v) { SetInt32(id, v ? 1 : 0); }
    void SetFloat(Int32 id, Float v);
    void SetVector(Int32 id, const Vector& v);
    void SetMatrix(Int32 id, const Matrix& v) { SetData(id, GeData(v)); }
    void SetString(Int32 id, const String& v) { SetData(id, GeData(v)); }
    void SetContainer(Int32 id, const BaseContainer& v) { SetData(id, GeData(v)); }
    void SetLink(Int32 id, BaseList2D* target);
    void SetData(Int32 id, const GeData& v);
    void SetData(Int32 id, GeData&& v);
    bool RemoveData(Int32 id);
    void FlushAll()
    {
        entries_.clear();
        slots_.clear();
    }

    // Reads the Float under id (default 0), raises it to min, lowers it to max, stores it.
    void ClampFloat(Int32 id, Float min, Float max);
    // Copies every entry of other into this container, replacing equal ids.
    void MergeContainer(const BaseContainer& other);

    Int32 GetCount() const { return static_cast<Int32>(entries_.size()); }
    // Entry i in storage order: its id and value.
    Int32 GetIndexId(Int32 i) const { return entries_[static_cast<size_t>(i)].first; }
    const GeData& GetIndexData(Int32 i) const { return entries_[static_cast<size_t>(i)].second; }

    bool operator==(const BaseContainer& b) const { return id_ == b.id_ && entries_ == b.entries_; }
    bool operator!=(const BaseContainer& b) const { return !(*this == b); }

  private:
    // Containers of up to this many entries are searched entry by entry.
    static constexpr size_t kSearchedEntries = 8;

    // The index of id's entry, or -1.
    Int32 Find(Int32 id) const;
    // Makes room for and records the entry just appended.
    void IndexLastEntry();
    // Records every entry anew.
    void IndexEntries();

    Int32 id_ = 0;
    std::vector<std::pair<Int32, GeData>> entries_;
    // Beyond kSearchedEntries, where each id's entry lies: an open-addressing table (a power
    // of two in size, at most half full) of entry index + 1, 0 marking a free slot.
    std::vector<Int32> slots_;
};
