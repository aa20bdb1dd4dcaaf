// The stand-in host's resources: strings by id.
#include "plugin_folder.h"

#include <gtest/gtest.h>

namespace
{

class HostResourceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder.WriteFile("res/strings_en/strings.json",
                         R"({"strings": {"1": "Version # ready", "2": "plain"}})");
        ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
    }
    void TearDown() override { resource.Free(); }
    TestPluginFolder folder{};
    GeResource resource;
};

} // namespace

TEST_F(HostResourceTest, StringsLoadByIdWithTheHashReplacement)
{
    EXPECT_EQ(resource.LoadString(1), String("Version # ready"));
    EXPECT_EQ(resource.LoadString(3), String());
    GeResource missing;
    EXPECT_FALSE(missing.Init(Filename(String((folder.Path() / "nothing").string()))));
}
