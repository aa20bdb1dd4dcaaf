/*
 * Decides from the text of an entry name alone, without asking the file system. IsSafeEntryPath
 * first looks at how the name begins, then splits it with Components and checks the parts for
 * "..", and last compares the one name TopLevelName finds with the two reserved files.
 */
#include "updater/entry_path.h"

#include <vector>

namespace
{

Bool IsSeparator(Int32 c)
{
    return c == '/' || c == '\\';
}

Bool IsAsciiLetter(Int32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Int32 AsciiLower(Int32 c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

Bool EqualsIgnoringAsciiCase(const String& a, const char* b)
{
    const String other(b);
    if (a.GetLength() != other.GetLength())
        return false;
    for (Int32 i = 0; i < a.GetLength(); ++i)
    {
        if (AsciiLower(a.GetChar(i)) != AsciiLower(other.GetChar(i)))
            return false;
    }
    return true;
}

// The components of name between separators, empty ones included.
std::vector<String> Components(const String& name)
{
    std::vector<String> parts;
    Int32 start = 0;
    for (Int32 i = 0; i <= name.GetLength(); ++i)
    {
        // The extra pass at i == GetLength() closes the last component: "a/b" gives "a" and "b",
        // "a/" gives "a" and "".
        if (i == name.GetLength() || IsSeparator(name.GetChar(i)))
        {
            parts.push_back(name.SubStr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The one component that names a top-level file, when the others ("" and ".") name the
// folder itself; empty otherwise.
String TopLevelName(const std::vector<String>& parts)
{
    String top;
    Int32 named = 0;
    for (const String& part : parts)
    {
        if (part.IsEmpty() || part == String("."))
            continue;
        top = part;
        ++named;
    }
    // "./temp.dat" has one naming component and gives "temp.dat"; "sub/temp.dat" has two and gives
    // an empty text, which equals neither reserved name.
    return named == 1 ? top : String();
}

} // namespace

Bool IsSafeEntryPath(const String& name)
{
    if (name.IsEmpty() || IsSeparator(name.GetChar(0)))
        return false;
    if (IsAsciiLetter(name.GetChar(0)) && name.GetChar(1) == ':')
        return false;
    const std::vector<String> parts = Components(name);
    for (const String& part : parts)
    {
        if (part == String(".."))
            return false;
    }
    const String top = TopLevelName(parts);
    return !EqualsIgnoringAsciiCase(top, "temp.dat") && !EqualsIgnoringAsciiCase(top, "update.zip");
}
