// The download of the update archive into the plug-in folder.
#include "updater/download_update.h"

#include "update_fixture.h"

#include "host/io/url.h"

#include "test_replies.h"

#include <gtest/gtest.h>

namespace
{

// The fixture hands DownloadUpdate an address built from the running test server's authority. The
// replies are registered under DownloadPath(), and the first test checks that this is the target
// the server is asked for.
class DownloadUpdateTest : public UpdateFixture
{
  protected:
    Bool Download(Int32 size)
    {
        return DownloadUpdate(
            String(("https://" + server.Authority() + "/php/download_update-cv").c_str()), size);
    }
};

// Test content that repeats only after 251 bytes: it runs 0, 7, 14 and so on, and index 36 gives
// 252 % 251 = 1. A block that is shifted, dropped or doubled therefore shows up in a comparison.
std::string Bytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 251));
    return bytes;
}

TEST_F(DownloadUpdateTest, FetchesExactlyTheAnnouncedBytesFromTheMajorVersionsAddress)
{
    const std::string body = Bytes(5000);
    // The body comes in pieces of 700 and 4300 bytes, so the announced 1234 end 534 bytes into the
    // second piece.
    server.Serve(DownloadPath(), Reply(200, {body.substr(0, 700), body.substr(700)}));
    ASSERT_TRUE(Download(1234));
    EXPECT_EQ(ReadFile("update.zip"), body.substr(0, 1234));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, DownloadPath());
}

TEST_F(DownloadUpdateTest, ADownloadReplacesTheArchiveThere)
{
    // The old archive is longer than the new one, so an overwrite that did not shorten the file
    // would leave a tail of 'o'.
    folder.WriteFile("update.zip", std::string(4000, 'o'));
    server.Serve(DownloadPath(), Reply(200, {"new archive"}));
    ASSERT_TRUE(Download(11));
    EXPECT_EQ(ReadFile("update.zip"), "new archive");
}

TEST_F(DownloadUpdateTest, AFailedFetchWritesNoArchive)
{
    // This server offers a full 1234-byte body, which leaves its certificate as the reason to
    // refuse it.
    TestHttpServer unknownCa{certificates.unknownCert, certificates.unknownKey};
    unknownCa.Serve(DownloadPath(), Reply(200, {Bytes(1234)}));
    struct Case
    {
        const char* what;
        TestReply reply;
        std::string authority;
    };
    // Each reply fails for one reason: 1233 bytes is one short, and the 404 carries a body of the
    // right size, so its status alone must reject it.
    const Case cases[] = {
        {"fewer bytes", Reply(200, {Bytes(1233)}), server.Authority()},
        {"cut", CutReply({Bytes(600)}, 1234), server.Authority()},
        {"404", Reply(404, {Bytes(1234)}), server.Authority()},
        {"redirect to http", Redirect("http://" + server.Authority() + DownloadPath()),
         server.Authority()},
        {"unknown authority", Reply(200, {}), unknownCa.Authority()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.Serve(DownloadPath(), c.reply);
        ScopedEnvironment target("CORVELLA_UPDATE_SERVER", c.authority);
        EXPECT_FALSE(DownloadUpdate(
            String(("https://" + c.authority + "/php/download_update-cv").c_str()), 1234));
        // ReadFile gives an optional, so false means that there is no file, not even an empty one.
        EXPECT_FALSE(ReadFile("update.zip"));
    }
}

TEST_F(DownloadUpdateTest, AFailedWriteLeavesNoArchive)
{
    server.Serve(DownloadPath(), Reply(200, {Bytes(1234)}));
    HostFailStreamWriteAt(1);
    EXPECT_FALSE(Download(1234));
    EXPECT_FALSE(ReadFile("update.zip"));
}

TEST_F(DownloadUpdateTest, ASizeBelowOneSendsNoRequest)
{
    // The lowest Int32 is written as a subtraction because 2147483648 does not fit an int; a wider
    // type in the list would stop its element type from being deduced.
    for (Int32 size : {0, -1, -2147483647 - 1})
    {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Download(size));
    }
    EXPECT_TRUE(server.Requests().empty());
}

// Each allocation of a download failing in turn: a download that fails writes no archive.
TEST_F(DownloadUpdateTest, NoMemoryWritesNoArchive)
{
    server.Serve(DownloadPath(), Reply(200, {Bytes(1234)}));
    HostResetAllocationCounters();
    // A download without failures comes first, to count the allocations that the loop then fails
    // one by one.
    ASSERT_TRUE(Download(1234));
    const Int64 allocations = HostAllocationCount();
    ASSERT_GE(allocations, 1);
    Int64 failed = 0;
    for (Int64 n = 1; n <= allocations; ++n)
    {
        SCOPED_TRACE(n);
        // An archive left by the previous round would make a failed download look as if it had
        // written one.
        std::filesystem::remove(folder.Path() / "update.zip");
        HostFailAllocationAt(n);
        const Bool ok = Download(1234);
        // Switched off before the file is read, so that the armed failure cannot hit the check
        // itself.
        HostFailAllocationAt(0);
        // A download may survive a failed allocation, so the rule tested is that the result and
        // the file agree; the count below demands at least one real failure.
        EXPECT_EQ(ok, ReadFile("update.zip").has_value());
        failed += ok ? 0 : 1;
    }
    EXPECT_GE(failed, 1);
}

} // namespace
