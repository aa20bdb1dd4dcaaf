// The macOS flavour's reply buffer: libcurl's write function.
#if !defined(CORVELLA_WINDOWS)

#include "updater/curl/reply_data.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Feeds body to the write function in chunks of chunk bytes, as libcurl does; each call must
// answer its full size, so the transfer is never cut.
ReplyText Receive(const std::string& body, std::size_t chunk)
{
    ReplyText reply;
    std::string data = body;
    for (std::size_t at = 0; at < data.size(); at += chunk)
    {
        const std::size_t n = std::min(chunk, data.size() - at);
        EXPECT_EQ(AppendReplyData(data.data() + at, 1, n, &reply), n);
    }
    return reply;
}

TEST(ReplyDataTest, KeepsWhatTheBufferCanHold)
{
    struct Case
    {
        std::size_t length;
        std::size_t chunk;
        std::size_t kept;
    };
    const Case cases[] = {
        {0, 1, 0}, {17, 4, 17}, {255, 255, 255}, {256, 7, 255}, {300, 16, 255}, {300, 300, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string body;
        for (std::size_t i = 0; i < c.length; ++i)
            body.push_back(static_cast<char>('a' + i % 26));
        EXPECT_EQ(Receive(body, c.chunk).kept, body.substr(0, c.kept));
    }
}

TEST(ReplyDataTest, AMegabyteReplyTakesNoMoreMemoryThanTheBuffer)
{
    const ReplyText reply = Receive(std::string(1 << 20, 'x'), 16384);
    EXPECT_EQ(reply.kept, std::string(255, 'x'));
    EXPECT_LT(reply.kept.capacity(), 1024u);
}

TEST(ReplyDataTest, CountsSizeTimesCount)
{
    ReplyText reply;
    char data[12] = "abcdefghijk";
    EXPECT_EQ(AppendReplyData(data, 4, 3, &reply), 12u);
    EXPECT_EQ(reply.kept, std::string(data, 12));
}

} // namespace

#endif
