// Comparing vectors coordinate by coordinate within a tolerance.
#pragma once

#include "host/core/types.h"

#include <gtest/gtest.h>

#include <string>

// Expects each coordinate of actual within tolerance of expected's; what, when given, tells
// the failures apart.
void ExpectVectorNear(const Vector& actual, const Vector& expected, Float tolerance = 1e-9,
                      const std::string& what = "");

// Whether each coordinate of a lies within eps of b's, for EXPECT_TRUE; a failure shows both.
::testing::AssertionResult Near(const Vector& a, const Vector& b, Float eps);
