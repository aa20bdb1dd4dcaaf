// The update button's caption from the start-up reply.
#include "updater/update_caption.h"

#include "plugin_folder.h"
#include "updater/server_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace
{

// The plug-in loaded from a folder whose captions hold two "#", so the test sees which one
// the version replaces.
class UpdateCaptionTest : public ::testing::Test
{
  protected:
    // The captions are changed before the plug-in is loaded, because it reads its strings from the
    // folder when it starts.
    UpdateCaptionTest()
    {
        const std::filesystem::path file = folder.Path() / "res/strings_en/strings.json";
        std::ifstream in(file);
        // The extra parentheses around the first iterator keep this line from being read as a
        // function declaration.
        std::string strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Replace(strings, "Download update #", "Get # now (#)");
        Replace(strings, "Update # available (web page)", "Visit # (#)");
        folder.WriteFile("res/strings_en/strings.json", strings);
        plugin.emplace(folder.AsFilename());
    }
    // The reply buffer is global and would otherwise carry the last reply into the next test.
    ~UpdateCaptionTest() override { g_serverReply[0] = 0; }

    // Fails the test when the caption is not found. Without that, a changed resource text would
    // leave a single "#" and the tests would no longer show which one is replaced.
    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    // The button's settings after the caption step with reply in the buffer.
    static BaseContainer Caption(const char* reply)
    {
        std::strcpy(g_serverReply, reply);
        BaseContainer settings;
        // A known name and a set hide flag, so a test can tell an untouched button from a changed
        // one.
        settings.SetString(DESC_NAME, String("resource"));
        settings.SetBool(DESC_HIDE, true);
        SetUpdateCaption(settings);
        return settings;
    }

    // Declared before the plug-in so that it is destroyed after it; the plug-in still has its
    // folder when it ends.
    TestPluginFolder folder;
    std::optional<LoadedPlugin> plugin;
};

TEST_F(UpdateCaptionTest, NamesTheOfferedVersionAndShowsTheButton)
{
    struct Case
    {
        const char* reply;
        const char* caption;
    };
    // The version is the text before the first bar and replaces only the first "#" of the caption.
    // "3.10.0|a|b" therefore gives "Visit 3.10.0 (#)".
    const Case cases[] = {
        {"3.10.0|download size=1234&data=x", "Get 3.10.0 now (#)"},
        {"3.10.0|https://example.com/news", "Visit 3.10.0 (#)"},
        {"3.10.0|", "Visit 3.10.0 (#)"},
        {"3.10.0|a|b", "Visit 3.10.0 (#)"},
        // "download" anywhere in the reply gives the download caption.
        {"3download|https://example.com", "Get 3download now (#)"},
        {"4|#", "Visit 4 (#)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        const BaseContainer settings = Caption(c.reply);
        EXPECT_EQ(settings.GetString(DESC_NAME), String(c.caption));
        // The default of true makes a missing flag count as hidden, so the step must store false.
        EXPECT_FALSE(settings.GetBool(DESC_HIDE, true));
    }
}

TEST_F(UpdateCaptionTest, AReplyOfferingNoUpdateLeavesTheButtonHidden)
{
    // An offer needs a digit as its very first character and a bar after the version; each reply
    // here lacks at least one of them. Even the leading space in " 3|x" is enough to refuse it.
    for (const char* reply : {"v3.10.0|download size=1&data=", "https://example.com|x", "3.10.0",
                              "3.10.0 download", " 3|x", ""})
    {
        SCOPED_TRACE(reply);
        const BaseContainer settings = Caption(reply);
        EXPECT_EQ(settings.GetString(DESC_NAME), String("resource"));
        EXPECT_TRUE(settings.GetBool(DESC_HIDE));
    }
}

} // namespace
