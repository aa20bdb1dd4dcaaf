/*
 * Brings up the plug-in against the loopback server for each test and resets shared state around
 * it. Certificates, server, settings and folder are built first, in declaration order, and SetUp
 * then loads the plug-in.
 */
#include "update_fixture.h"

#include "updater/server_reply.h"

#include "host/io/url.h"

#include <cstring>
#include <fstream>
#include <iterator>

void UpdateFixture::SetUp()
{
    ASSERT_FALSE(certificates.caFile.empty()) << "openssl made no test certificates";
    ASSERT_TRUE(server.Running());
    {
        // The start-up query is the query tests' own; these tests start without a server.
        ScopedEnvironment noServer("CORVELLA_UPDATE_SERVER", std::string());
        // Loaded here rather than as a plain member so that the override covers the load alone;
        // leaving the block restores the server address from settings.
        plugin.emplace(folder.AsFilename());
    }
    ASSERT_EQ(plugin->startAnswer, 1);
    HostClearMessageDialogs();
    HostClearMousePointers();
    HostClearOpenedAddresses();
    HostClearLoggerLines();
}

void UpdateFixture::TearDown()
{
    g_serverReply[0] = 0;
    HostFailStreamWriteAt(0);
}

std::string UpdateFixture::DownloadPath()
{
#if defined(CORVELLA_WINDOWS)
    return "/php/download_update-cv25";
#else
    return "/php/download_update-cv2023";
#endif
}

std::optional<std::string> UpdateFixture::ReadFile(const std::string& relative) const
{
    std::ifstream in(folder.Path() / relative, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void UpdateFixture::SetReply(const std::string& reply)
{
    std::memset(g_serverReply, 0, kServerReplySize);
    // A longer reply is cut one byte short of the buffer, which keeps the terminating zero from
    // memset.
    std::strncpy(g_serverReply, reply.c_str(), kServerReplySize - 1);
}
