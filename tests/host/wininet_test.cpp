// The WinInet layer of the Windows flavour, against loopback servers with a test authority.
#if defined(CORVELLA_WINDOWS)

#include "test_server.h"

#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

// Gives each test its own HTTPS server and its own session. TearDown closes the session while the
// server still exists, since server_ is destroyed only with the fixture.
class WinInetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        server_ = std::make_unique<TrustedTestServer>();
        // A failed assertion here makes GoogleTest skip the test body but still run TearDown,
        // which is why TearDown checks internet_ for null.
        ASSERT_TRUE(server_->Running()) << "openssl could not make the test authority";
        internet_ = InternetOpenW(L"vantrel", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(internet_, nullptr);
    }
    void TearDown() override
    {
        if (internet_)
            InternetCloseHandle(internet_);
    }

    std::string Address(const std::string& path) const
    {
        return "https://" + server_->Authority() + path;
    }
    // Returns null when the open fails; otherwise the caller has to close the handle. The flags
    // bypass the cache, so each open really reaches the server.
    HINTERNET Open(const std::string& address) const
    {
        return InternetOpenUrlA(internet_, address.c_str(), nullptr, 0,
                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    }
    // The body read in reads of 8 bytes; false when a read failed.
    static bool ReadAll(HINTERNET request, std::string& body)
    {
        // A successful read of 0 bytes marks the end of the body. When a read fails, body keeps
        // what the earlier reads delivered.
        for (;;)
        {
            char block[8];
            DWORD got = 0;
            if (!InternetReadFile(request, block, sizeof block, &got))
                return false;
            if (got == 0)
                return true;
            body.append(block, got);
        }
    }
    // An ASSERT needs a void function and leaves only this helper, so after a failure the calling
    // test carries on.
    static void SetOption(HINTERNET handle, DWORD option, DWORD value)
    {
        ASSERT_TRUE(InternetSetOptionW(handle, option, &value, sizeof value));
    }

    std::unique_ptr<TrustedTestServer> server_;
    HINTERNET internet_ = nullptr;
};

} // namespace

TEST_F(WinInetTest, ReadsTheBodyToTheEndAndSendsTheAgent)
{
    // The two pieces are 7 and 25 bytes long, so the first read of 8 spans both, and the 32 bytes
    // take four full reads and one empty one.
    server_->Serve("/php/checkupdate.php", ReplyOf({"3.10.0|", "download size=1234&data=x"}));
    HINTERNET request = Open(Address("/php/checkupdate.php?sid=cv&v=3.04.0"));
    ASSERT_NE(request, nullptr);
    std::string body;
    EXPECT_TRUE(ReadAll(request, body));
    EXPECT_EQ(body, "3.10.0|download size=1234&data=x");
    // Starts at 1 so that the 0 expected below must have been written by the call.
    DWORD got = 1;
    char block[8];
    EXPECT_TRUE(InternetReadFile(request, block, sizeof block, &got)) << "past the end: TRUE, 0";
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(InternetCloseHandle(request));
    // A closed handle has to be recognised as no longer valid and answered with FALSE.
    EXPECT_FALSE(InternetCloseHandle(request)) << "closed already";

    const std::vector<TestRequest> seen = server_->Requests();
    // One open makes one request; neither the reads nor the read past the end send another.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/php/checkupdate.php?sid=cv&v=3.04.0");
    EXPECT_EQ(seen[0].userAgent, "vantrel");
}

TEST_F(WinInetTest, AnErrorPageOpensAndTellsItsStatus)
{
    TestReply busy = ReplyOf({"busy"});
    busy.status = 503;
    server_->Serve("/busy", busy);
    server_->Serve("/file", ReplyOf({"x"}));
    // An HTTP error still yields a request handle, and only the status query tells it from
    // success. No reply is set for /missing, so the server answers 404.
    const struct
    {
        const char* path;
        DWORD status;
    } cases[] = {{"/file", 200}, {"/busy", 503}, {"/missing", 404}};
    for (const auto& c : cases)
    {
        HINTERNET request = Open(Address(c.path));
        ASSERT_NE(request, nullptr) << c.path;
        DWORD status = 0;
        // The length goes both ways: the size of the buffer on the way in, the size of the result
        // on the way out.
        DWORD length = sizeof status;
        EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                                   &status, &length, nullptr));
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(length, sizeof(DWORD));
        char text[4];
        length = 2;
        // A buffer of 2 is too small for "200". The call fails and sets length to 4, three digits
        // and the terminator, and that value serves as the buffer size of the next call.
        EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
        EXPECT_EQ(length, 4u) << "the bytes needed";
        EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
        EXPECT_EQ(std::string(text), std::to_string(c.status));
        // On success the terminator is not counted, so length drops from 4 to 3.
        EXPECT_EQ(length, 3u);
        EXPECT_FALSE(HttpQueryInfoA(request, 1, text, &length, nullptr)) << "another query";
        InternetCloseHandle(request);
    }
}

TEST_F(WinInetTest, ACutTransferFailsTheRead)
{
    TestReply cut = ReplyOf({"0123456789"});
    // Announces 150 bytes but sends 10. The first read gets 8, and the second finds 2 and then the
    // end of the connection, so it fails and those 2 never reach body.
    cut.announcedLength = 150;
    server_->Serve("/cut", cut);
    HINTERNET request = Open(Address("/cut"));
    ASSERT_NE(request, nullptr);
    std::string body;
    EXPECT_FALSE(ReadAll(request, body));
    EXPECT_EQ(body, "01234567") << "the last full read before the cut";
    // The failure is lasting: a further read fails as well and sets got to 0.
    DWORD got = 1;
    char block[8];
    EXPECT_FALSE(InternetReadFile(request, block, sizeof block, &got));
    EXPECT_EQ(got, 0u);
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, RefusesWhatIsNoVerifiedHttpsConnection)
{
    UntrustedServers untrusted;
    ASSERT_TRUE(untrusted.Running());
    TestReply toHttp;
    toHttp.status = 302;
    toHttp.location = "http://" + untrusted.plain.Authority() + "/file";
    server_->Serve("/to-http", toHttp);
    TestReply toHttps;
    toHttps.status = 302;
    // The counterpart to the refused redirect: this one stays on https and on the server whose
    // certificate is accepted.
    toHttps.location = Address("/file");
    server_->Serve("/to-https", toHttps);
    server_->Serve("/file", ReplyOf({"x"}));

    const struct
    {
        std::string address, what;
    } cases[] = {
        {Address("/to-http"), "redirect from https to http"},
        {"https://" + untrusted.plain.Authority() + "/file", "plain HTTP server"},
        {"https://" + untrusted.otherName.Authority() + "/file", "certificate for another name"},
        {"https://" + untrusted.unknown.Authority() + "/file", "unknown authority"},
        {"https://127.0.0.1:" + std::to_string(RefusingPort()) + "/file", "refused port"},
        {"http://" + untrusted.plain.Authority() + "/file", "http address"},
        {"https:///php/checkupdate.php?sid=cv", "no host"},
    };
    // A refused open returns null, so there is no handle to close.
    for (const auto& c : cases)
        EXPECT_EQ(Open(c.address), nullptr) << c.what;
    HINTERNET request = Open(Address("/to-https"));
    EXPECT_NE(request, nullptr) << "a redirect to https is followed";
    std::string body;
    EXPECT_TRUE(ReadAll(request, body));
    EXPECT_EQ(body, "x");
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, TheTimeoutsEndASilentServerAndAStalledBody)
{
    // Set on the session in milliseconds, before any open, so that the requests opened from it
    // inherit both limits.
    SetOption(internet_, INTERNET_OPTION_CONNECT_TIMEOUT, 300);
    SetOption(internet_, INTERNET_OPTION_RECEIVE_TIMEOUT, 300);
    SilentPort silent;
    ASSERT_GT(silent.Port(), 0);
    EXPECT_EQ(Open("https://127.0.0.1:" + std::to_string(silent.Port()) + "/x"), nullptr);

    TestReply slow = ReplyOf({"abc", "def"});
    // The pause between "abc" and "def" is longer than the 300 ms limit. The open succeeds because
    // the reply has begun; the read is what times out.
    slow.pauseMs = 1500;
    server_->Serve("/slow", slow);
    HINTERNET request = Open(Address("/slow"));
    ASSERT_NE(request, nullptr);
    std::string body;
    EXPECT_FALSE(ReadAll(request, body));
    InternetCloseHandle(request);

    request = Open(Address("/slow"));
    ASSERT_NE(request, nullptr);
    // With 10000 ms on this request, the pause of 1500 ms fits and both pieces arrive, although
    // the session still has 300.
    SetOption(request, INTERNET_OPTION_RECEIVE_TIMEOUT, 10000);
    body.clear();
    EXPECT_TRUE(ReadAll(request, body)) << "a request's own timeout replaces the inherited one";
    EXPECT_EQ(body, "abcdef");
    InternetCloseHandle(request);
}

// What the layer does not support is refused with NULL or FALSE and not silently ignored, so a
// caller never believes that a proxy, an asynchronous session or an extra header took effect.
TEST_F(WinInetTest, TakesOnlyWhatTheLayerSupports)
{
    EXPECT_EQ(InternetOpenW(L"vantrel", 0, nullptr, nullptr, 0), nullptr) << "preconfigured";
    EXPECT_EQ(InternetOpenW(L"vantrel", INTERNET_OPEN_TYPE_DIRECT, L"proxy", nullptr, 0), nullptr);
    EXPECT_EQ(InternetOpenW(L"vantrel", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0x10000000),
              nullptr)
        << "asynchronous";
    server_->Serve("/file", ReplyOf({"x"}));
    EXPECT_EQ(InternetOpenUrlA(internet_, Address("/file").c_str(), nullptr, 0, 0x00001000, 0),
              nullptr)
        << "an unknown flag";
    EXPECT_EQ(InternetOpenUrlA(internet_, Address("/file").c_str(), "X-A: 1\r\n", 8, 0, 0), nullptr)
        << "extra headers";
    EXPECT_EQ(InternetOpenUrlA(nullptr, Address("/file").c_str(), nullptr, 0, 0, 0), nullptr);
    DWORD value = 5;
    EXPECT_FALSE(InternetSetOptionW(internet_, 31, &value, sizeof value)) << "another option";
    // The value is a DWORD, so a size of 2 is refused even for a supported option.
    EXPECT_FALSE(InternetSetOptionW(internet_, INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
    DWORD got = 0;
    char block[8];
    // A session handle is valid but has no body to read.
    EXPECT_FALSE(InternetReadFile(internet_, block, sizeof block, &got)) << "no request handle";
}

#endif
