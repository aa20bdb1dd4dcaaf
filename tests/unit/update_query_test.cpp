// The start-up query: its address, and that every start sends it once, whatever follows.
#include "updater/update_query.h"

#include "main/plugin_ids.h"
#include "plugin_folder.h"
#include "test_server.h"
#include "update_settings.h"
#include "updater/server_reply.h"

#include "test_replies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Used both to set up the server's answer and to build the expected request.
const std::string kQueryPath = "/php/checkupdate.php";

TEST(UpdateQueryTest, ComposesTheAddressUnencoded)
{
    struct Case
    {
        Int32 os;
        const char* language;
        Int32 majorVersion;
        const char* query;
    };
    // The last digit of the version is dropped: 250 gives 25 and 20241 gives 2024. The space in
    // "pt br" goes into the address as it is.
    const Case cases[] = {
        {1, "en", 250, "?sid=cv&v=3.04.0&os=1&lang=en&c4dv=25"},
        {2, "en", 20230, "?sid=cv&v=3.04.0&os=2&lang=en&c4dv=2023"},
        {1, "de", 260, "?sid=cv&v=3.04.0&os=1&lang=de&c4dv=26"},
        {2, "pt br", 20241, "?sid=cv&v=3.04.0&os=2&lang=pt br&c4dv=2024"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ComposeQueryUrl(String("updates.example.com:8443"), c.os, String(c.language),
                                  c.majorVersion),
                  String("https://updates.example.com:8443/php/checkupdate.php") + String(c.query));
    }
}

// Runs a local HTTPS server that answers the query and points the plug-in to it. A test starts the
// plug-in with LoadedPlugin and then reads which requests the server recorded.
class StartUpQueryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(certificates.caFile.empty()) << "openssl made no test certificates";
        ASSERT_TRUE(server.Running());
        server.Serve(kQueryPath, Reply(200, {"3.10.0|download size=1234&data=x"}));
    }
    // The buffer is global, so a reply left in it would look like an offer to later tests.
    void TearDown() override { g_serverReply[0] = 0; }

    // The language code of the folder's string resource.
    void SetLanguageCode(const std::string& code)
    {
        const std::filesystem::path file = folder.Path() / "res/strings_en/strings.json";
        std::ifstream in(file);
        std::string strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Searches for the key together with its value, so no other "en" in the file is changed.
        const std::string from = "\"10008\": \"en\"";
        const std::size_t at = strings.find(from);
        ASSERT_NE(at, std::string::npos);
        strings.replace(at, from.size(), "\"10008\": \"" + code + "\"");
        folder.WriteFile("res/strings_en/strings.json", strings);
    }

    // Gives the targets in the order the server recorded them, so the last one belongs to the
    // latest start.
    std::vector<std::string> QueryTargets() const
    {
        std::vector<std::string> targets;
        for (const TestRequest& request : server.Requests())
            targets.push_back(request.target);
        return targets;
    }

    const TestCertificates& certificates = TestCertificates::Get();
    // Members are built in the order they are declared: the server needs the certificates, and the
    // settings need the server's address. Keep this order.
    TestHttpServer server{certificates.serverCert, certificates.serverKey};
    ScopedUpdateSettings settings{server.Authority(), certificates.caFile};
    TestPluginFolder folder;
};

TEST_F(StartUpQueryTest, EachStartAsksOnceWithTheHostsVersionAndLanguage)
{
#if defined(CORVELLA_WINDOWS)
    const std::string os = "1";
    // Dividing by 1000 gives the expected major version: 25004 becomes 25 and 26010 becomes 26.
    const Int32 versions[] = {25004, 26010};
    const char* majors[] = {"25", "26"};
#else
    const std::string os = "2";
    // The same division gives 2023 for 2023000 and 2024 for 2024104.
    const Int32 versions[] = {2023000, 2024104};
    const char* majors[] = {"2023", "2024"};
#endif
    // Changed before the first start, so a fixed "en" in the query would be noticed.
    SetLanguageCode("de");
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(versions[i]);
        // Lives for one pass only, so the second pass is a new start with a different host
        // version.
        LoadedPlugin plugin(folder.AsFilename(), versions[i]);
        ASSERT_EQ(plugin.startAnswer, 1);
        EXPECT_EQ(QueryTargets().back(),
                  kQueryPath + "?sid=cv&v=3.04.0&os=" + os + "&lang=de&c4dv=" + majors[i]);
        EXPECT_STREQ(g_serverReply, "3.10.0|download size=1234&data=x");
    }
    // One request for each start also means that ending the plug-in sends none.
    EXPECT_EQ(QueryTargets().size(), 2u);
}

TEST_F(StartUpQueryTest, AStartThatFailsItsFirstRegistrationHasAskedAlready)
{
    // The refused registration makes the start answer 0, yet one request was recorded, so the
    // query goes out before the objects are registered.
    RefusePluginRegistration(ID_CORVELLA_OBJECT);
    LoadedPlugin plugin(folder.AsFilename());
    EXPECT_EQ(plugin.startAnswer, 0);
    EXPECT_EQ(QueryTargets().size(), 1u);
}

TEST_F(StartUpQueryTest, AHostTooOldToStartIsNotAsked)
{
#if defined(CORVELLA_WINDOWS)
    const Int32 tooOld = 24999;
#else
    // One below 2023000, which starts in the test above.
    const Int32 tooOld = 2022999;
#endif
    LoadedPlugin plugin(folder.AsFilename(), tooOld);
    // The host's version is therefore checked before the query is sent.
    EXPECT_TRUE(QueryTargets().empty());
}

// Without a server the address has no host: nothing leaves the machine and no update is
// offered.
TEST_F(StartUpQueryTest, WithoutAServerNothingIsSent)
{
    // Has to stand before the plug-in, since the query is sent while it starts.
    ScopedEnvironment noServer("CORVELLA_UPDATE_SERVER", std::string());
    LoadedPlugin plugin(folder.AsFilename());
    // A query that cannot be sent must not keep the plug-in from starting.
    EXPECT_EQ(plugin.startAnswer, 1);
    EXPECT_TRUE(QueryTargets().empty());
    // An update is offered only when the reply begins with a digit, so an empty buffer and other
    // text both pass.
    EXPECT_FALSE(g_serverReply[0] >= '0' && g_serverReply[0] <= '9');
}

} // namespace
