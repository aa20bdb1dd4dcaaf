/*
 * Splits and joins paths by character position, with '/' as the only separator. Both splitters
 * scan for the last separator: "a/b.c" gives "b.c" as the file and "a" as the directory.
 */
#include "host/core/filename.h"

namespace
{
constexpr Int32 kSeparator = '/';
}

String Filename::GetFileString() const
{
    Int32 last = -1;
    for (Int32 i = 0; i < path_.GetLength(); ++i)
        if (path_.GetChar(i) == kSeparator)
            last = i;
    // Without a separator last stays -1, so the whole path is the file name.
    return path_.SubStr(last + 1, -1);
}

Filename Filename::GetDirectory() const
{
    Int32 last = -1;
    for (Int32 i = 0; i < path_.GetLength(); ++i)
        if (path_.GetChar(i) == kSeparator)
            last = i;
    return last < 0 ? Filename() : Filename(path_.SubStr(0, last));
}

Filename Filename::Join(const String& name) const
{
    if (path_.IsEmpty())
        return Filename(name);
    if (path_.GetChar(path_.GetLength() - 1) == kSeparator)
        return Filename(path_ + name);
    return Filename(path_ + String("/") + name);
}
