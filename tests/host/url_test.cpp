// URL streams: HTTPS input against loopback servers with a test authority, file output with a
// failing write, and deletion.
#include "host/io/url.h"

#include "test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// A server the process trusts for the test's length.
class UrlStreamTest : public ::testing::Test
{
  protected:
    // Each test builds a server of its own, so replies registered by one test do not reach the
    // next. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override
    {
        server_ = std::make_unique<TrustedTestServer>();
        ASSERT_TRUE(server_->Running()) << "openssl could not make the test authority";
    }
    // The stall limit is set through a free function and outlives the stream, so the value set by
    // one test would otherwise carry over to later ones. This runs even when the test body has
    // failed.
    void TearDown() override { HostSetUrlStallLimit(0); }

    // The path is joined straight to the authority, so it has to begin with a slash.
    Url Address(const std::string& path) const
    {
        Url url;
        url.SetUrl(String("https://" + server_->Authority() + path));
        return url;
    }

    // Created in SetUp, where ASSERT macros can be used, and destroyed with the fixture, after the
    // streams local to a test body are gone.
    std::unique_ptr<TrustedTestServer> server_;
};

// Reads in binary so that the bytes compare exactly as stored. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadText(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

std::string TempFolder()
{
    // mkdtemp overwrites the six X characters in place, so this must be a writable array; on
    // success it holds the name of the new folder. The caller removes that folder.
    char pattern[] = "/tmp/corvella-url-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

} // namespace

TEST_F(UrlStreamTest, ReadsExactlyTheBytesAskedForAndFailsPastTheEnd)
{
    // The body arrives as pieces of 6 and 5 bytes, while the reads below ask for 5 and then 6, so
    // the second read has to cross the border between the pieces.
    server_->Serve("/file", ReplyOf({"hello ", "world"}));
    InputStreamRef stream = Address("/file").OpenInputStream();
    ASSERT_TRUE(stream);
    char block[16] = {};
    ASSERT_TRUE(stream.ReadExactly(block, 5));
    EXPECT_EQ(std::string(block, 5), "hello");
    ASSERT_TRUE(stream.ReadExactly(block, 6));
    EXPECT_EQ(std::string(block, 6), " world");
    // All 11 bytes are used up here. Asking for nothing still succeeds at the end, and asking for
    // one more byte fails.
    EXPECT_TRUE(stream.ReadExactly(block, 0));
    EXPECT_FALSE(stream.ReadExactly(block, 1));
    stream.Close();
    EXPECT_FALSE(stream);
    // After Close even an empty read fails, which tells a closed stream from one that is merely at
    // its end.
    EXPECT_FALSE(stream.ReadExactly(block, 0));
}

TEST_F(UrlStreamTest, FewerBytesThanAskedForAreAnError)
{
    TestReply cut = ReplyOf({"abc"});
    // The header promises 10 bytes but only 3 follow, so this transfer itself breaks off, whereas
    // the one for /short completes and is just smaller than the read.
    cut.announcedLength = 10;
    server_->Serve("/short", ReplyOf({"abc"}));
    server_->Serve("/cut", cut);
    for (const char* path : {"/short", "/cut"})
    {
        InputStreamRef stream = Address(path).OpenInputStream();
        ASSERT_TRUE(stream) << path;
        char block[10] = {};
        EXPECT_FALSE(stream.ReadExactly(block, 10)) << path;
        // A failed read still leaves the bytes that did arrive at the front of the block.
        EXPECT_EQ(std::string(block, 3), "abc") << path;
    }
    // The broken transfer does not spoil what came before the break: the first 3 bytes can be
    // read, and the error shows only with the fourth.
    InputStreamRef stream = Address("/cut").OpenInputStream();
    char block[3];
    EXPECT_TRUE(stream.ReadExactly(block, 3));
    EXPECT_FALSE(stream.ReadExactly(block, 1));
}

TEST_F(UrlStreamTest, ALargeBodyComesWholeInOneReadOrInManySmallOnes)
{
    std::string big(5 * 1024 * 1024, '\0');
    // i * 7 alone repeats every 256 bytes, so a lost or swapped 4096-byte block would go
    // unnoticed. Adding i / 4096 shifts the pattern per block: byte 0 is 0, byte 4096 is 28673
    // modulo 256, which is 1.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    server_->Serve("/big", ReplyOf({big.substr(0, 1000), big.substr(1000)}));
    InputStreamRef stream = Address("/big").OpenInputStream();
    ASSERT_TRUE(stream);
    std::string block(big.size(), '\0');
    ASSERT_TRUE(stream.ReadExactly(block.data(), static_cast<Int64>(block.size())));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 5 MiB.
    EXPECT_TRUE(block == big);

    // In small reads the transfer waits between them while its buffer is full.
    stream = Address("/big").OpenInputStream();
    ASSERT_TRUE(stream);
    std::string pieces;
    char piece[1000];
    // 5242880 bytes make 5242 full reads and a last one of 880, hence the minimum both here and in
    // the body.
    for (std::size_t left = big.size(); left > 0; left -= std::min(left, sizeof piece))
    {
        const std::size_t n = std::min(left, sizeof piece);
        ASSERT_TRUE(stream.ReadExactly(piece, static_cast<Int64>(n)));
        pieces.append(piece, n);
    }
    EXPECT_FALSE(stream.ReadExactly(piece, 1));
    EXPECT_TRUE(pieces == big);
}

TEST_F(UrlStreamTest, FollowsUpToFiveRedirectsToHttps)
{
    server_->Serve("/file", ReplyOf({"end"}));
    // Hop 1 leads to the file and hop i to hop i - 1, so starting at /hopN costs exactly N
    // redirects: /hop5 is the longest chain accepted and /hop6 is one too many.
    for (int i = 1; i <= 6; ++i)
    {
        TestReply hop;
        hop.status = 302;
        hop.location = "https://" + server_->Authority() +
                       (i == 1 ? std::string("/file") : "/hop" + std::to_string(i - 1));
        server_->Serve("/hop" + std::to_string(i), hop);
    }
    InputStreamRef stream = Address("/hop5").OpenInputStream();
    ASSERT_TRUE(stream);
    char block[3];
    ASSERT_TRUE(stream.ReadExactly(block, 3));
    EXPECT_EQ(std::string(block, 3), "end");
    EXPECT_FALSE(Address("/hop6").OpenInputStream());
}

TEST_F(UrlStreamTest, OpensNothingButAVerifiedHttpsAnswerOf200)
{
    UntrustedServers untrusted;
    ASSERT_TRUE(untrusted.Running());
    TestReply unavailable = ReplyOf({"busy"});
    unavailable.status = 503;
    server_->Serve("/busy", unavailable);
    TestReply toHttp;
    toHttp.status = 301;
    // The target is the plain server already checked to be running, so the refusal is not just a
    // dead address.
    toHttp.location = "http://" + untrusted.plain.Authority() + "/file";
    server_->Serve("/to-http", toHttp);
    server_->Serve("/file", ReplyOf({"x"}));

    const std::string refused = "127.0.0.1:" + std::to_string(RefusingPort());
    const struct
    {
        std::string address, what;
    } cases[] = {
        {"https://" + server_->Authority() + "/missing", "404"},
        {"https://" + server_->Authority() + "/busy", "503"},
        {"https://" + server_->Authority() + "/to-http", "redirect to http"},
        {"https://" + untrusted.plain.Authority() + "/file", "plain HTTP server"},
        {"https://" + untrusted.otherName.Authority() + "/file", "certificate for another name"},
        {"https://" + untrusted.unknown.Authority() + "/file", "unknown authority"},
        {"https://" + refused + "/file", "refused port"},
        {"http://" + untrusted.plain.Authority() + "/file", "http address"},
        {"https:///php/download_update-cv25", "no host"},
        {"/tmp/file", "local file"},
    };
    for (const auto& c : cases)
    {
        Url url;
        url.SetUrl(String(c.address));
        EXPECT_FALSE(url.OpenInputStream()) << c.what;
    }
    // The counterpart to the refusals: the same server still opens a good address, so the cases
    // above did not fail because it had stopped.
    EXPECT_TRUE(Address("/file").OpenInputStream());
}

TEST_F(UrlStreamTest, TrustsTheSystemsAuthoritiesWithoutACaFile)
{
    server_->Serve("/file", ReplyOf({"x"}));
    // The variable is removed after the server is up and the open still fails, so it counts when a
    // stream is opened.
    unsetenv("CORVELLA_CA_FILE");
    EXPECT_FALSE(Address("/file").OpenInputStream());
}

TEST_F(UrlStreamTest, ATransferWithNoByteForTheStallLimitFails)
{
    TestReply slow = ReplyOf({"abc", "def"});
    // The pause falls between the two parts, so a read of 6 bytes has to sit through it.
    slow.pauseMs = 1500;
    server_->Serve("/slow", slow);
    char block[6];
    {
        // The inner scope ends this stream before the limit changes, so only the second stream
        // meets the shorter limit.
        InputStreamRef stream = Address("/slow").OpenInputStream();
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream.ReadExactly(block, 6)) << "a pause below 30 s is waited for";
    }
    HostSetUrlStallLimit(200);
    InputStreamRef stream = Address("/slow").OpenInputStream();
    ASSERT_TRUE(stream);
    // The open succeeds, and the failure comes from the read, as 200 lies far below the pause of
    // 1500 ms.
    EXPECT_FALSE(stream.ReadExactly(block, 6));
}

TEST(UrlTest, AppendAddsOnePathComponent)
{
    Url url(Filename("/plugins/corvella"));
    // Neither side brings a slash, so Append supplies the separator, for file paths and network
    // addresses alike.
    url.Append("update.zip");
    EXPECT_EQ(url.GetUrl(), String("/plugins/corvella/update.zip"));
    EXPECT_FALSE(url.IsNetworkAddress());
    url.SetUrl("https://updates.example/php");
    url.Append("x");
    EXPECT_EQ(url.GetUrl(), String("https://updates.example/php/x"));
    EXPECT_TRUE(url.IsNetworkAddress());
}

TEST(UrlTest, AnOutputStreamReplacesTheFile)
{
    const std::string folder = TempFolder();
    const std::string path = folder + "/update.zip";
    // The temporary closes at the end of the statement, so the old text is on disk before the
    // stream opens. Its 27 characters outlast the 8 of "new data", so a file that was not
    // truncated would show a leftover tail.
    std::ofstream(path) << "an older and longer content";
    OutputStreamRef stream = Url(Filename(String(path))).OpenOutputStream();
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream.Write("new ", 4));
    EXPECT_TRUE(stream.Write("data", 4));
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream);
    EXPECT_FALSE(stream.Write("x", 1));
    EXPECT_EQ(ReadText(path), "new data");

    Url network;
    network.SetUrl("https://updates.example/update.zip");
    EXPECT_FALSE(network.OpenOutputStream());
    // Opening for output does not create missing parent folders.
    EXPECT_FALSE(Url(Filename(String(folder + "/missing/update.zip"))).OpenOutputStream());
    std::filesystem::remove_all(folder);
}

TEST(UrlTest, TheTestHookFailsTheNthWrite)
{
    const std::string folder = TempFolder();
    const std::string path = folder + "/out.bin";
    OutputStreamRef stream = Url(Filename(String(path))).OpenOutputStream();
    ASSERT_TRUE(stream);
    // Counting starts with this call: the first write passes, the second fails, and the third
    // passes again because the hook hits a single write.
    HostFailStreamWriteAt(2);
    EXPECT_TRUE(stream.Write("ab", 2));
    EXPECT_FALSE(stream.Write("cd", 2));
    EXPECT_TRUE(stream.Write("ef", 2));
    // Turns the hook off, so that writes in later tests are not counted.
    HostFailStreamWriteAt(0);
    EXPECT_TRUE(stream.Close());
    // The failed write leaves no trace in the file, and the later one follows directly on the
    // first.
    EXPECT_EQ(ReadText(path), "abef");
    std::filesystem::remove_all(folder);
}

TEST(UrlTest, IoDeleteRemovesFilesAndWithForceWriteProtectedOnes)
{
    namespace fs = std::filesystem;
    const std::string folder = TempFolder();
    const std::string file = folder + "/update.zip";
    const std::string locked = folder + "/locked";
    const std::string sub = folder + "/sub";
    std::ofstream(file) << "x";
    std::ofstream(locked) << "x";
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(sub);
    std::ofstream(sub + "/inner") << "x";
    const auto at = [](const std::string& path) { return Url(Filename(String(path))); };

    EXPECT_TRUE(at(file).IoDelete(true));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(at(file).IoDelete(true)) << "nothing left to delete";
    // On POSIX systems deletion depends on the rights to the folder, not the file, so this refusal
    // has to come from IoDelete itself.
    EXPECT_FALSE(at(locked).IoDelete(false));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(at(locked).IoDelete(true));
    // The folder is not empty. Force alone does not remove it; the second argument must also allow
    // deleting the contents.
    EXPECT_FALSE(at(sub).IoDelete(true, false));
    EXPECT_TRUE(at(sub).IoDelete(true, true));
    EXPECT_FALSE(fs::exists(sub));
    Url network;
    network.SetUrl("https://updates.example/update.zip");
    EXPECT_FALSE(network.IoDelete(true));
    fs::remove_all(folder);
}
