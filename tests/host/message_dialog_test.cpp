// The message box: recorded in order and reported as a "message" event.
#include "host/gui/console.h"
#include "host/gui/message_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MessageDialogTest, RecordsAndReportsEachText)
{
    std::vector<std::string> events;
    // Captures the local vector by reference, so the listener has to be removed before the test
    // ends.
    HostSetEventListener([&](const String& kind, const String& text)
                         { events.push_back(kind.ToUtf8() + " " + text.ToUtf8()); });
    // Empties the host's record, so that the counts below take in these two calls alone.
    HostClearMessageDialogs();
    // Called without a type, which is recorded as GEMB_OK below.
    MessageDialog("Not enough memory");
    MessageDialog(GEMB_ICONEXCLAMATION, "Second");
    HostSetEventListener(nullptr);

    EXPECT_EQ(events, (std::vector<std::string>{"message Not enough memory", "message Second"}));
    const std::vector<String> shown = HostMessageDialogTexts();
    // Checked with ASSERT because the next line indexes the list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], String("Not enough memory"));
    EXPECT_EQ(HostMessageDialogTypes(), (std::vector<Int32>{GEMB_OK, GEMB_ICONEXCLAMATION}));
    HostClearMessageDialogs();
    // Texts and types are two lists that must be emptied together.
    EXPECT_TRUE(HostMessageDialogTexts().empty());
    EXPECT_TRUE(HostMessageDialogTypes().empty());
}
