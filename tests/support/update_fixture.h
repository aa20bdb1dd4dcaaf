// The plug-in loaded from a test folder, a trusted loopback update server, and the host's
// update settings pointing at it, for the tests of the update button, the download and the
// install.
#pragma once

#include "plugin_folder.h"
#include "test_server.h"
#include "update_settings.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class UpdateFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The download path with the flavour's default host major version.
    static std::string DownloadPath();
    // The file's contents below the plug-in folder; nothing when it is missing.
    std::optional<std::string> ReadFile(const std::string& relative) const;
    // Puts reply into g_serverReply.
    static void SetReply(const std::string& reply);

    const TestCertificates& certificates = TestCertificates::Get();
    TestHttpServer server{certificates.serverCert, certificates.serverKey};
    ScopedUpdateSettings settings{server.Authority(), certificates.caFile};
    TestPluginFolder folder;
    std::optional<LoadedPlugin> plugin;
};
