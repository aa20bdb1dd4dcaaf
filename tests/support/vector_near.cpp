/*
 * Compares vectors per coordinate, not by distance: ExpectVectorNear reports each failing
 * coordinate on its own, while Near gives one result that prints both vectors.
 */
#include "vector_near.h"

#include <gtest/gtest.h>

#include <cmath>

void ExpectVectorNear(const Vector& actual, const Vector& expected, Float tolerance,
                      const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

::testing::AssertionResult Near(const Vector& a, const Vector& b, Float eps)
{
    // A difference equal to eps passes; a NaN coordinate fails, since its comparison is false.
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}
