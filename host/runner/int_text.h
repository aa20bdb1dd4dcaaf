// Integers written as text, as command-line values and parameter ids are.
#pragma once

#include "host/core/types.h"

#include <string_view>

// The whole of text as a decimal Int32 (an optional minus sign, then digits) into out; false
// for empty text, other characters or a value beyond the Int32 range.
bool ParseInt32(std::string_view text, Int32& out);
