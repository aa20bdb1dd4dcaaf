// The stand-in host's counted text and its conversions.
#include "host/host.h"

#include <gtest/gtest.h>

// Checks length, slicing, search, C string export and integer parsing on short literals.
TEST(HostText, CountedTextAndItsConversions)
{
    const String s("Corvella 3.04.0");
    EXPECT_EQ(s.GetLength(), 15);
    EXPECT_EQ(s.GetChar(0), 'C');
    // A count of -1 takes the rest of the text, and one past the end is cut to it.
    EXPECT_EQ(s.SubStr(9, -1), String("3.04.0"));
    EXPECT_EQ(s.SubStr(9, 100), String("3.04.0"));
    Int32 pos = -1;
    EXPECT_TRUE(s.FindFirst(String("3."), &pos));
    EXPECT_EQ(pos, 9);
    char buffer[4];
    EXPECT_EQ(s.GetCString(buffer, 4), 3); // the limit counts the terminating zero
    EXPECT_STREQ(buffer, "Cor");
    String bit7;
    bit7.SetCString("a\xe9", -1, STRINGENCODING::BIT7);
    EXPECT_EQ(bit7, String("a?"));
    Int32 error = 0;
    EXPECT_EQ(String(" 42 ").ParseToInt32(&error), 42);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(String("4x").ParseToInt32(&error), 0);
    EXPECT_EQ(error, 1);
    // Above the 32-bit limit of 2147483647, so the result is 0 with an error, not a clamped
    // number.
    EXPECT_EQ(String("99999999999").ParseToInt32(&error), 0);
    EXPECT_EQ(error, 1);
}
