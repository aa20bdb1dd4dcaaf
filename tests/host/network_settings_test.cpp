// The network settings: the environment replaces the build's values at each call.
#include "host/io/network_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Sets, changes and removes process-wide variables around calls to the getters. Each test unsets
// its variable first and last, so that neither a value from outside nor one left by another test
// decides a result.
TEST(NetworkSettingsTest, TheEnvironmentReplacesTheBuildsServerEvenWhenEmpty)
{
    unsetenv("CORVELLA_UPDATE_SERVER");
    EXPECT_EQ(GetUpdateServer(), String(CORVELLA_UPDATE_SERVER));
    setenv("CORVELLA_UPDATE_SERVER", "127.0.0.1:8443", 1);
    EXPECT_EQ(GetUpdateServer(), String("127.0.0.1:8443"));
    // Set but empty still counts as set: the build's server does not come back.
    setenv("CORVELLA_UPDATE_SERVER", "", 1);
    EXPECT_TRUE(GetUpdateServer().IsEmpty());
    unsetenv("CORVELLA_UPDATE_SERVER");
}

TEST(NetworkSettingsTest, TheCaFileComesFromTheEnvironment)
{
    unsetenv("CORVELLA_CA_FILE");
    EXPECT_TRUE(GetCaFile().IsEmpty());
    setenv("CORVELLA_CA_FILE", "/tmp/ca.pem", 1);
    EXPECT_EQ(GetCaFile(), String("/tmp/ca.pem"));
    unsetenv("CORVELLA_CA_FILE");
}
