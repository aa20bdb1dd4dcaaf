// Counted Unicode text. Characters are read one by one as code points.
#pragma once

#include "host/core/types.h"

#include <string>

enum class STRINGENCODING : Int32
{
    XBIT = 0, // 8-bit, each byte one character (Latin-1)
    UTF8 = 1,
    BIT7 = 2, // 7-bit ASCII; higher bytes become '?'
};

class String
{
  public:
    String() = default;
    String(const char* utf8);
    String(const std::string& utf8);

    Int32 GetLength() const { return static_cast<Int32>(chars_.size()); }
    bool IsEmpty() const { return chars_.empty(); }
    bool IsPopulated() const { return !chars_.empty(); }
    // The code point at pos; 0 outside the text.
    Int32 GetChar(Int32 pos) const;
    // count characters from start, clipped to the text; count < 0 means up to the end.
    String SubStr(Int32 start, Int32 count) const;
    // The first occurrence of s at or after start; answers false when there is none.
    Bool FindFirst(const String& s, Int32* pos, Int32 start = 0) const;
    Bool FindFirst(Int32 ch, Int32* pos, Int32 start = 0) const;
    // The decimal integer the text holds (leading/trailing blanks allowed); 0 and error
    // set to 1 when the text is not one or is out of range.
    Int32 ParseToInt32(Int32* error = nullptr) const;
    // Replaces the text by the first count bytes of text (count < 0: up to the zero).
    void SetCString(const char* text, Int32 count = -1, STRINGENCODING enc = STRINGENCODING::XBIT);
    // Writes at most maxLen bytes including the terminating zero; answers the bytes written
    // without the zero. maxLen < 1 writes nothing.
    Int32 GetCString(char* buffer, Int32 maxLen, STRINGENCODING enc = STRINGENCODING::XBIT) const;
    std::string ToUtf8() const;

    static String IntToString(Int64 value);
    static String FloatToString(Float value);

    String operator+(const String& b) const;
    String& operator+=(const String& b);
    bool operator==(const String& b) const { return chars_ == b.chars_; }
    bool operator!=(const String& b) const { return chars_ != b.chars_; }
    bool operator<(const String& b) const { return chars_ < b.chars_; }

  private:
    std::u32string chars_;
};
