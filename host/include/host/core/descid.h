// Description ids: a path of levels, each {id, data type, creator}.
#pragma once

#include "host/core/types.h"

#include <vector>

struct DescLevel
{
    Int32 id = 0;
    Int32 dtype = 0;
    Int32 creator = 0;

    DescLevel() = default;
    DescLevel(Int32 id_, Int32 dtype_ = 0, Int32 creator_ = 0)
        : id(id_), dtype(dtype_), creator(creator_)
    {
    }
    // Only the id decides equality: levels {5, 1, 0} and {5, 2, 9} are equal.
    bool operator==(const DescLevel& b) const { return id == b.id; }
};

class DescID
{
  public:
    DescID() = default;
    DescID(const DescLevel& level) { levels_.push_back(level); }
    DescID(Int32 id) { levels_.push_back(DescLevel(id)); }
    DescID(const DescLevel& a, const DescLevel& b) : levels_{a, b} {}

    Int32 GetDepth() const { return static_cast<Int32>(levels_.size()); }
    // Level i; a zero level outside the path.
    DescLevel operator[](Int32 i) const
    {
        // A missing level reads the same as a stored level of zeros; GetDepth tells them apart.
        return i >= 0 && i < GetDepth() ? levels_[static_cast<size_t>(i)] : DescLevel();
    }
    void PushId(const DescLevel& level) { levels_.push_back(level); }
    // Paths are equal when they have the same depth and the same ids in order, whatever their data
    // types and creators.
    bool operator==(const DescID& b) const { return levels_ == b.levels_; }

  private:
    std::vector<DescLevel> levels_;
};
