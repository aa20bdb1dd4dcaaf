// The stand-in host's containers: typed reads and writes by id.
#include "host/host.h"

#include <gtest/gtest.h>

TEST(HostContainer, TypedReadsAnswerTheCallersDefaultForAbsentOrOtherTypes)
{
    BaseContainer bc;
    bc.SetInt32(1, 7);
    bc.SetFloat(2, 0.25);
    bc.SetString(3, "text");
    bc.SetVector(4, Vector(1, 2, 3));
    EXPECT_EQ(bc.GetInt32(1), 7);
    EXPECT_EQ(bc.GetFloat(2), 0.25);
    EXPECT_EQ(bc.GetFloat(9, -1.0), -1.0);
    EXPECT_EQ(bc.GetInt32(3, -5), -5);
    EXPECT_FALSE(bc.GetBool(9, false));
    EXPECT_TRUE(bc.GetBool(9, true));
    EXPECT_EQ(bc.GetVector(4), Vector(1, 2, 3));
    EXPECT_TRUE(bc.RemoveData(3));
    EXPECT_FALSE(bc.RemoveData(3));
    bc.SetFloat(5, 3.0);
    bc.ClampFloat(5, 0.0, 1.0);
    EXPECT_EQ(bc.GetFloat(5), 1.0);
}
