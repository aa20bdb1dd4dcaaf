// What the host showed, kept in order for tests to read; safe to use from any thread.
#pragma once

#include <mutex>
#include <vector>

template <typename T> class Recorded
{
  public:
    void Add(const T& value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(value);
    }
    std::vector<T> Values() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<T> values_;
};
