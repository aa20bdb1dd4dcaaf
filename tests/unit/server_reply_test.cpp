// The update reply and how its readers take it apart.
#include "updater/server_reply.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(ServerReplyTest, ReadsTheBufferAsSevenBitText)
{
    // The byte 0xE9 lies outside seven-bit ASCII and comes back as a single "?". It stands last in
    // the literal because a hex escape would also take in any hex digits after it.
    std::strcpy(g_serverReply, "3.10.0|caf\xe9");
    EXPECT_EQ(ServerReplyText(), String("3.10.0|caf?"));
    // A zero first byte makes the global buffer an empty C string, and keeps this reply from
    // staying behind for later readers.
    g_serverReply[0] = 0;
    EXPECT_EQ(ServerReplyText(), String());
}

TEST(ServerReplyTest, SplitsAtTheFirstBar)
{
    struct Case
    {
        const char* reply;
        bool split;
        const char* version;
        const char* rest;
    };
    const Case cases[] = {
        {"3.10.0|https://example.com/a|b", true, "3.10.0", "https://example.com/a|b"},
        {"3.10.0|", true, "3.10.0", ""},
        {"|rest", true, "", "rest"},
        {"3.10.0", false, "-", "-"},
        {"", false, "-", "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // The dashes must survive a refused split, which shows that neither output is written
        // without a bar. An empty start value could not be told from the empty version of "|rest".
        String version("-");
        String rest("-");
        EXPECT_EQ(SplitServerReply(String(c.reply), &version, &rest), c.split);
        EXPECT_EQ(version, String(c.version));
        EXPECT_EQ(rest, String(c.rest));
    }
}

TEST(ServerReplyTest, ReadsTheAnnouncedSize)
{
    struct Case
    {
        const char* rest;
        Int32 size;
    };
    // A result of 0 stands both for a real zero and for text that cannot be read, so a caller
    // cannot tell the two apart. A negative value such as -5 comes through with its sign.
    const Case cases[] = {
        {"download size=1234&data=x", 1234},
        {"download size=1&data=", 1},
        {"download size=2147483647&data=", 2147483647},
        {"download size=0&data=", 0},
        {"download size=-5&data=", -5},
        // The value is no decimal Int32.
        {"download size=12x&data=", 0},
        {"download size=&data=", 0},
        {"download size=2147483648&data=", 0},
        // A key missing, or "&data=" before the value's place.
        {"download &data=x", 0},
        {"download size=1234", 0},
        {"download &data=size=1234", 0},
        {"download size&data=1234", 0},
        {"download &data=x size=1234&data=y", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(AnnouncedDownloadSize(String(c.rest)), c.size);
    }
}

TEST(ServerReplyTest, TakesOnlyHttpAndHttpsPagesAsWebAddresses)
{
    struct Case
    {
        const char* rest;
        bool web;
    };
    // The scheme must start at the first character and include both slashes, so a leading blank or
    // "https:/" is refused.
    const Case cases[] = {
        {"https://example.com/news", true},
        {"http://example.com/news", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/update", false},
        {"example.com/news", false},
        {"https:/example.com", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(IsWebPageAddress(String(c.rest)), c.web);
    }
}

} // namespace
