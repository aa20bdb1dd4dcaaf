// Conversions into Int32 that saturate instead of overflowing.
#pragma once

#include "host/host.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The value truncated towards zero; NaN gives 0 and values beyond Int32 saturate.
inline Int32 TruncateToInt32(Float value)
{
    constexpr Int32 kMin = std::numeric_limits<Int32>::min();
    constexpr Int32 kMax = std::numeric_limits<Int32>::max();
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<Float>(kMin))
        return kMin;
    if (value >= static_cast<Float>(kMax))
        return kMax;
    return static_cast<Int32>(value);
}

// The value clamped into Int32.
inline Int32 ClampToInt32(Int64 value)
{
    return static_cast<Int32>(std::clamp<Int64>(value, std::numeric_limits<Int32>::min(),
                                                std::numeric_limits<Int32>::max()));
}
