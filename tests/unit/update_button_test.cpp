// The press of the update button: the web page, the download and what the user sees.
#include "updater/update_button.h"

#include "corvella/buttons.h"
#include "corvella/corvella_ids.h"
#include "host_ptrs.h"
#include "main/plugin_ids.h"
#include "main/resource_ids.h"
#include "update_fixture.h"

#include "test_replies.h"

#include <gtest/gtest.h>

namespace
{

// Records pointer changes and message boxes in one list, so a test can check their order and not
// only that they happened.
class UpdateButtonTest : public UpdateFixture
{
  protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        HostSetEventListener([this](const String& kind, const String& text)
                             { events.push_back(kind.ToUtf8() + " " + text.ToUtf8()); });
    }
    void TearDown() override
    {
        // The listener holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        HostSetEventListener(nullptr);
        UpdateFixture::TearDown();
    }

    // Loads the expected texts from the same string resource the plug-in uses, so the tests don't
    // depend on the wording.
    static std::vector<String> Boxes(std::initializer_list<Int32> ids)
    {
        std::vector<String> texts;
        for (Int32 id : ids)
            texts.push_back(GeLoadString(id));
        return texts;
    }
    // Builds the entry the listener records for a message box: its kind, a space and its text.
    static std::string Box(Int32 id) { return "message " + GeLoadString(id).ToUtf8(); }

    // What the host showed, in order.
    std::vector<std::string> events;
};

TEST_F(UpdateButtonTest, ADownloadFetchesTheAnnouncedSizeAndSaysSo)
{
    // The body is longer than the announced size, so the check on the file shows that exactly 1234
    // of the 5000 bytes are kept.
    const std::string body(5000, 'z');
    server.Serve(DownloadPath(), Reply(200, {body}));
    SetReply("3.10.0|download size=1234&data=x");
    PressUpdateButton();
    EXPECT_EQ(ReadFile("update.zip"), body.substr(0, 1234));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, DownloadPath());
    // On success the box comes while the pointer is still at 3. After a failed download the
    // pointer is set to 2 before the box.
    EXPECT_EQ(events, (std::vector<std::string>{"pointer 3", Box(IDS_DOWNLOAD_DONE), "pointer 2"}));
    EXPECT_EQ(HostMessageDialogTypes(), std::vector<Int32>{GEMB_ICONEXCLAMATION});
    EXPECT_TRUE(HostOpenedAddresses().empty());
}

TEST_F(UpdateButtonTest, AFailedDownloadRestoresThePointerBeforeItSaysSo)
{
    server.Serve(DownloadPath(), Reply(404, {"missing"}));
    SetReply("3.10.0|download size=1234&data=x");
    PressUpdateButton();
    // The server did answer with a body, but a 404 must not leave it behind as an archive.
    EXPECT_FALSE(ReadFile("update.zip"));
    EXPECT_EQ(events,
              (std::vector<std::string>{"pointer 3", "pointer 2", Box(IDS_DOWNLOAD_FAILED)}));
    EXPECT_EQ(HostMessageDialogTypes(), std::vector<Int32>{GEMB_ICONEXCLAMATION});
}

TEST_F(UpdateButtonTest, ABadAnnouncementFailsWithoutARequest)
{
    // These replies have the bar and the word "download" but no usable size: zero, negative,
    // missing, without "&data=" after it, standing only behind "&data=", or with a letter after
    // the digits.
    for (const char* reply : {"3.10.0|download size=0&data=", "3.10.0|download size=-3&data=",
                              "3.10.0|download", "3.10.0|download size=1234",
                              "3.10.0|download &data=size=1234", "3.10.0|download size=12x&data="})
    {
        SCOPED_TRACE(reply);
        // Cleared on each pass, so the check below sees exactly one box for each reply.
        HostClearMessageDialogs();
        SetReply(reply);
        PressUpdateButton();
        EXPECT_EQ(HostMessageDialogTexts(), Boxes({IDS_DOWNLOAD_FAILED}));
    }
    // Checked after the loop, so it covers all the replies: the size is checked before the pointer
    // changes and before a request goes out.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(HostMousePointers().empty());
    EXPECT_FALSE(ReadFile("update.zip"));
}

TEST_F(UpdateButtonTest, OpensOnlyWebPagesInTheBrowser)
{
    struct Case
    {
        const char* reply;
        // Null means that the address is refused and the failure box is shown instead.
        const char* opened;
    };
    const Case cases[] = {
        {"3.10.0|https://example.com/news?v=3.10.0", "https://example.com/news?v=3.10.0"},
        {"3.10.0|http://example.com/news", "http://example.com/news"},
        {"3.10.0|https://example.com/a|b", "https://example.com/a|b"},
        {"3.10.0|file:///etc/passwd", nullptr},
        {"3.10.0|javascript:alert(1)", nullptr},
        {"3.10.0|ftp://example.com/update.zip", nullptr},
        {"3.10.0|example.com/news", nullptr},
        {"3.10.0|", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        HostClearMessageDialogs();
        HostClearOpenedAddresses();
        SetReply(c.reply);
        PressUpdateButton();
        if (c.opened)
        {
            EXPECT_EQ(HostOpenedAddresses(), std::vector<String>{String(c.opened)});
            EXPECT_TRUE(HostMessageDialogTexts().empty());
        }
        else
        {
            EXPECT_TRUE(HostOpenedAddresses().empty());
            EXPECT_EQ(HostMessageDialogTexts(), Boxes({IDS_DOWNLOAD_FAILED}));
        }
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(HostMousePointers().empty());
}

TEST_F(UpdateButtonTest, AReplyWithoutABarDoesNothing)
{
    // Without a bar there is no action to carry out, so not even the failure box appears. A bar
    // with nothing after it, as in "3.10.0|" above, does give that box.
    for (const char* reply : {"3.10.0 download size=1234&data=x", "https://example.com", ""})
    {
        SCOPED_TRACE(reply);
        SetReply(reply);
        PressUpdateButton();
    }
    EXPECT_TRUE(HostMessageDialogTexts().empty());
    EXPECT_TRUE(HostOpenedAddresses().empty());
    EXPECT_TRUE(HostMousePointers().empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateButtonTest, ThePatchObjectsButtonPressesItOnlyInADocument)
{
    SetReply("3.10.0|https://example.com/news");
    ObjectPtr loose(BaseObject::Alloc(ID_CORVELLA_OBJECT));
    ASSERT_TRUE(loose);
    // The reply is one that opens a page, so only the lack of a document can stop it here.
    PressPatchButton(loose.get(), PATCH_UPDATE);
    EXPECT_TRUE(HostOpenedAddresses().empty());

    BaseDocument doc;
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    ASSERT_TRUE(patch);
    // The document takes ownership of the object, which is why it is a plain pointer and not an
    // ObjectPtr as above.
    doc.InsertObject(patch, nullptr, nullptr);
    PressPatchButton(patch, PATCH_UPDATE);
    EXPECT_EQ(HostOpenedAddresses(), std::vector<String>{String("https://example.com/news")});
}

} // namespace
