#include "vector_near.h"

#include <gtest/gtest.h>

void ExpectVectorNear(const Vector& actual, const Vector& expected, Float tolerance,
                      const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
