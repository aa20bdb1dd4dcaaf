// The update query's HTTP request, in the flavour's client: what it keeps of a reply, and
// what it leaves when the request or the transfer fails.
#include "updater/query_server.h"

#include "test_server.h"
#include "update_settings.h"
#include "updater/server_reply.h"

#include "test_replies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

#if defined(CORVELLA_WINDOWS)
// The number of reply characters this flavour keeps: a body of 150 letters comes back as its first
// 100.
constexpr std::size_t kKept = 100;
#else
// Here a body of 150 letters comes back whole, and one of 300 is cut to 255.
constexpr std::size_t kKept = 255;
#endif

const char* const kPath = "/php/checkupdate.php";

class QueryServerTest : public ::testing::Test
{
  protected:
    // A fatal failure here keeps the test body from running, so missing certificates or a server
    // that did not start show up as such and not as a failed query.
    void SetUp() override
    {
        ASSERT_FALSE(certificates.caFile.empty()) << "openssl made no test certificates";
        ASSERT_TRUE(server.Running());
    }

    static std::string Address(const std::string& authority)
    {
        // An empty authority is allowed and gives an https address without a host, which one of
        // the tests below uses.
        return "https://" + authority + kPath + "?sid=cv";
    }

    // Runs the query for address in a reply buffer; answers the buffer's text after it.
    std::string Query(const std::string& address, Bool& answer)
    {
        // The one buffer carries the address in and the reply out. It starts zeroed and the copy
        // leaves its last byte alone, so even an address that is too long stays terminated.
        char buffer[kServerReplySize] = {};
        std::strncpy(buffer, address.c_str(), kServerReplySize - 1);
        answer = QueryServer(buffer);
        return std::string(buffer);
    }

    // Members are initialised in the order they are declared, so the certificates must stay ahead
    // of the two members that read them.
    const TestCertificates& certificates = TestCertificates::Get();
    ScopedEnvironment trust{"CORVELLA_CA_FILE", certificates.caFile};
    TestHttpServer server{certificates.serverCert, certificates.serverKey};
};

// Repeats the alphabet, so 28 letters end in "ab". A piece that is lost or out of place shifts the
// letters and shows in the comparison.
std::string Letters(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

TEST_F(QueryServerTest, KeepsTheFlavoursShareOfTheReply)
{
    struct Case
    {
        std::size_t length;
        std::size_t parts;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {17, 3}, {150, 1}, {150, 7}, {300, 2}, {1 << 20, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string body = Letters(c.length);
        TestReply reply;
        // Adding 1 keeps the step above zero and the pieces within the wanted number: 17 letters
        // in 3 parts go out as 6, 6 and 5. An empty body gets no parts at all.
        const std::size_t part = c.length / c.parts + 1;
        for (std::size_t at = 0; at < body.size(); at += part)
            reply.parts.push_back(body.substr(at, part));
        server.Serve(kPath, reply);
        Bool answer = false;
        EXPECT_EQ(Query(Address(server.Authority()), answer), body.substr(0, kKept));
        // An empty body also counts as a reply, so only the answer, not the empty text, tells it
        // from a failed transfer.
        EXPECT_TRUE(answer);
    }
}

TEST_F(QueryServerTest, SendsOneGetForTheAddressAsItIs)
{
    server.Serve(kPath, Reply(200, {"3.10.0|x"}));
    Bool answer = false;
    Query(Address(server.Authority()) + "&v=3.04.0&lang=en", answer);
    // The count must hold before the first request is read below.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, std::string(kPath) + "?sid=cv&v=3.04.0&lang=en");
#if defined(CORVELLA_WINDOWS)
    EXPECT_EQ(server.Requests()[0].userAgent, "vantrel");
#endif
}

TEST_F(QueryServerTest, AFailedOrCutTransferOrAnErrorStatusEmptiesTheBuffer)
{
    struct Case
    {
        const char* what;
        TestReply reply;
    };
    const Case cases[] = {
        {"cut", CutReply({"3.10.0|down"}, 400)},
        {"503", Reply(503, {"3.10.0|https://example.com/busy"})},
        {"404", Reply(404, {"3.10.0|https://example.com/missing"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.Serve(kPath, c.reply);
        // The answer starts as the opposite of what is expected, so a query that leaves it unset
        // fails the test.
        Bool answer = true;
        EXPECT_EQ(Query(Address(server.Authority()), answer), "");
        EXPECT_FALSE(answer);
    }
}

// The macOS flavour follows no redirect at all; WinInet follows one to https and refuses one
// to http, so that request does not open and the address stays.
TEST_F(QueryServerTest, RedirectsAreTheFlavoursOwn)
{
    server.Serve(kPath, Redirect("https://" + server.Authority() + "/moved"));
    server.Serve("/moved", Reply(200, {"3.10.0|moved"}));
    server.Serve("/to-http", Redirect("http://" + server.Authority() + "/moved"));
    Bool toHttps = false;
    const std::string followed = Query(Address(server.Authority()), toHttps);
    Bool toHttp = true;
    const std::string address = "https://" + server.Authority() + "/to-http";
    const std::string refused = Query(address, toHttp);
    EXPECT_FALSE(toHttp);
#if defined(CORVELLA_WINDOWS)
    EXPECT_EQ(followed, "3.10.0|moved");
    EXPECT_TRUE(toHttps);
    EXPECT_EQ(refused, address);
#else
    EXPECT_EQ(followed, "");
    EXPECT_FALSE(toHttps);
    EXPECT_EQ(refused, "");
    // One request for each of the two redirects; neither target was asked for.
    EXPECT_EQ(server.Requests().size(), 2u);
#endif
}

// No server, or none to trust: no reply. The Windows flavour keeps the address when the
// request does not open; it begins with a letter, so no update is offered either way.
TEST_F(QueryServerTest, AServerThatCannotBeTrustedOrReachedGivesNoReply)
{
    TestHttpServer unknownCa{certificates.unknownCert, certificates.unknownKey};
    TestHttpServer otherName{certificates.otherNameCert, certificates.otherNameKey};
    TestHttpServer plain;
    SilentPort silent;
    // All three servers hold a good reply, so an empty result comes from the connection and not
    // from a missing page.
    for (TestHttpServer* s : {&unknownCa, &otherName, &plain})
        s->Serve(kPath, Reply(200, {"3.10.0|x"}));
    const std::string cases[] = {
        unknownCa.Authority(),
        otherName.Authority(),
        plain.Authority(),
        "127.0.0.1:" + std::to_string(RefusingPort()),
        "127.0.0.1:" + std::to_string(silent.Port()),
        "",
    };
    for (const std::string& authority : cases)
    {
        SCOPED_TRACE(authority);
        // The address is https for the plain server too, so the client tries TLS against a server
        // that was given no certificate.
        const std::string address = Address(authority);
        Bool answer = true;
        const std::string kept = Query(address, answer);
        EXPECT_FALSE(answer);
#if defined(CORVELLA_WINDOWS)
        EXPECT_EQ(kept, address);
#else
        EXPECT_EQ(kept, "");
#endif
    }
}

TEST_F(QueryServerTest, TakesNoPlainHttpAddress)
{
    server.Serve(kPath, Reply(200, {"3.10.0|x"}));
    const std::string address = "http://" + server.Authority() + kPath;
    Bool answer = true;
    const std::string kept = Query(address, answer);
    EXPECT_FALSE(answer);
    // The flavours may leave different text behind, so the test only asks that it does not begin
    // like the served version. On an empty string substr(0, 1) is empty and does not throw.
    EXPECT_NE(kept.substr(0, 1), "3");
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
