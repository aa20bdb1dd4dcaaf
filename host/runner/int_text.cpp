/*
 * Converts with one from_chars call; "12x" fails because stop falls short of end.
 */
#include "int_text.h"

#include <charconv>

bool ParseInt32(std::string_view text, Int32& out)
{
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, out);
    return status == std::errc() && stop == end && !text.empty();
}
