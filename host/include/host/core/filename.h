// A file path. Joins add one path component with the platform separator.
#pragma once

#include "host/core/ge_string.h"

class Filename
{
  public:
    Filename() = default;
    Filename(const String& path) : path_(path) {}
    Filename(const char* path) : path_(path) {}

    bool IsPopulated() const { return path_.IsPopulated(); }
    const String& GetString() const { return path_; }
    std::string ToUtf8() const { return path_.ToUtf8(); }
    // The last path component.
    String GetFileString() const;
    // The path without its last component.
    Filename GetDirectory() const;

    // This path with name appended as one more component.
    Filename Join(const String& name) const;
    Filename operator+(const String& name) const { return Join(name); }
    Filename& operator+=(const String& name) { return *this = Join(name); }
    bool operator==(const Filename& b) const { return path_ == b.path_; }

  private:
    String path_;
};
