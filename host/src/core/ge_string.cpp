/*
 * Keeps text as UTF-32 code points, so that positions and counts in the methods mean characters,
 * not bytes. Bytes are decoded once on the way in and encoded again on the way out; searching,
 * cutting and joining work on the code points between. Malformed UTF-8 never fails a call but
 * becomes U+FFFD.
 */
#include "host/core/ge_string.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

// The lead byte's top bits give the number of continuation bytes, and each of those adds six bits.
// E2 82 AC: the lead leaves 2, then 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
std::u32string DecodeUtf8(const char* text, size_t size)
{
    std::u32string out;
    out.reserve(size);
    for (size_t i = 0; i < size;)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // A stray continuation byte, or a sequence that would run past the end, costs one byte and
        // gives one U+FFFD. The size test also keeps the loop below from reading beyond the text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= size)
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The shifted mask strips the length marker from the lead byte: 0x1F, 0x0F or 0x07 of
        // payload for one, two or three extra bytes.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2)
                valid = false;
            code = (code << 6) | (cc & 0x3F);
        }
        out.push_back(valid ? code : 0xFFFD);
        // After a bad sequence only the lead byte is skipped, so a valid character right behind it
        // is still decoded.
        i += static_cast<size_t>(valid ? extra + 1 : 1);
    }
    return out;
}

// The inverse of DecodeUtf8: the size of the code point picks one to four bytes, the lead byte
// taking the highest bits. 0x20AC is below 0x10000 and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

// A null pointer gives an empty string.
String::String(const char* utf8)
    : chars_(DecodeUtf8(utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0))
{
}

String::String(const std::string& utf8) : chars_(DecodeUtf8(utf8.data(), utf8.size())) {}

Int32 String::GetChar(Int32 pos) const
{
    // A position out of range reads as 0, so callers may probe without checking the length first.
    return pos >= 0 && pos < GetLength() ? static_cast<Int32>(chars_[static_cast<size_t>(pos)]) : 0;
}

// A negative start counts as 0, and a negative or too large count runs to the end: from "abcdef",
// start 4 and count 5 give "ef". A start at or past the end gives an empty string.
String String::SubStr(Int32 start, Int32 count) const
{
    String out;
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return out;
    const Int32 available = GetLength() - start;
    const Int32 n = count < 0 || count > available ? available : count;
    out.chars_ = chars_.substr(static_cast<size_t>(start), static_cast<size_t>(n));
    return out;
}

// On failure pos keeps its old value, so callers must look at the result first. On success it is
// counted from the beginning of the string, not from start.
Bool String::FindFirst(const String& s, Int32* pos, Int32 start) const
{
    if (start < 0)
        start = 0;
    const size_t found = chars_.find(s.chars_, static_cast<size_t>(start));
    if (found == std::u32string::npos)
        return false;
    if (pos)
        *pos = static_cast<Int32>(found);
    return true;
}

Bool String::FindFirst(Int32 ch, Int32* pos, Int32 start) const
{
    String s;
    s.chars_.push_back(static_cast<char32_t>(ch));
    return FindFirst(s, pos, start);
}

// Parses in a wider type, so that a number beyond Int32 is noticed instead of wrapping. Trailing
// spaces and tabs are accepted: "12 " gives 12, while "12a" gives 0 with error set to 1.
Int32 String::ParseToInt32(Int32* error) const
{
    const std::string text = ToUtf8();
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only when it fails, so a stale ERANGE from earlier would otherwise reject
    // a good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    const bool bad = end == begin || (end && *end != 0) || errno == ERANGE ||
                     value < std::numeric_limits<Int32>::min() ||
                     value > std::numeric_limits<Int32>::max();
    if (error)
        *error = bad ? 1 : 0;
    return bad ? 0 : static_cast<Int32>(value);
}

void String::SetCString(const char* text, Int32 count, STRINGENCODING enc)
{
    chars_.clear();
    if (!text)
        return;
    // A negative count means that the text ends at its null byte; otherwise exactly count bytes
    // are read, null bytes included.
    const size_t size = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    if (enc == STRINGENCODING::UTF8)
    {
        chars_ = DecodeUtf8(text, size);
        return;
    }
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Outside UTF-8 each byte becomes the code point of the same value; under BIT7 bytes above
        // 0x7F turn into '?'.
        chars_.push_back(enc == STRINGENCODING::BIT7 && c > 0x7F ? U'?' : c);
    }
}

// Writes at most maxLen - 1 bytes and always a closing null byte, and returns the bytes written
// without it. Outside UTF-8, characters above the encoding's limit become '?'.
Int32 String::GetCString(char* buffer, Int32 maxLen, STRINGENCODING enc) const
{
    if (!buffer || maxLen < 1)
        return 0;
    std::string bytes;
    if (enc == STRINGENCODING::UTF8)
        bytes = ToUtf8();
    else
        for (char32_t c : chars_)
        {
            const char32_t limit = enc == STRINGENCODING::BIT7 ? 0x7F : 0xFF;
            bytes.push_back(static_cast<char>(c > limit ? '?' : c));
        }
    const size_t n = bytes.size() < static_cast<size_t>(maxLen - 1)
                         ? bytes.size()
                         : static_cast<size_t>(maxLen - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = 0;
    return static_cast<Int32>(n);
}

std::string String::ToUtf8() const
{
    std::string out;
    out.reserve(chars_.size());
    for (char32_t c : chars_)
        AppendUtf8(out, c);
    return out;
}

String String::IntToString(Int64 value)
{
    return String(std::to_string(value));
}

String String::FloatToString(Float value)
{
    char buffer[64];
    // 17 significant digits let a double survive the way to text and back unchanged; the price is
    // output such as 0.10000000000000001 for 0.1.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return String(buffer);
}

String String::operator+(const String& b) const
{
    String out = *this;
    out.chars_ += b.chars_;
    return out;
}

String& String::operator+=(const String& b)
{
    chars_ += b.chars_;
    return *this;
}
