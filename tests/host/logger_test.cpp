// The default logger: each line is recorded and reported as a "log" event, in order with
// everything else the host shows.
#include "host/gui/browser.h"
#include "host/gui/console.h"
#include "host/gui/logger.h"
#include "host/gui/message_dialog.h"
#include "host/gui/mouse_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LoggerTest, RecordsAndReportsEachLine)
{
    // The recorded lines belong to the host and not to this test, so lines written by earlier
    // tests must go first.
    HostClearLoggerLines();
    GetDefaultLogger().Write("No files in ZIP archive.");
    EXPECT_EQ(HostLoggerLines(), (std::vector<String>{"No files in ZIP archive."}));
    HostClearLoggerLines();
    EXPECT_TRUE(HostLoggerLines().empty());
}

TEST(LoggerTest, EveryKindReachesTheListenerInTheOrderShown)
{
    std::vector<std::string> events;
    // The listener writes into a local vector by reference, so it has to be removed before the
    // test returns. One list for all kinds shows their order among each other, which the separate
    // records could not.
    HostSetEventListener([&](const String& kind, const String& text)
                         { events.push_back(kind.ToUtf8() + " " + text.ToUtf8()); });
    SetMousePointer(MOUSE_BUSY);
    MessageDialog(GEMB_ICONEXCLAMATION, "Done");
    SetMousePointer(MOUSE_NORMAL);
    GetDefaultLogger().Write("line");
    GeOpenHTML("https://example.com");
    GePrint("console");
    // Removed before the comparison, so that nothing reported later reaches the list.
    HostSetEventListener(nullptr);

    // The kind comes first, then the text; a pointer shape is reported as its number, 3 for busy
    // and 2 for normal.
    EXPECT_EQ(events,
              (std::vector<std::string>{"pointer 3", "message Done", "pointer 2", "log line",
                                        "browser https://example.com", "console console"}));
    // Each kind keeps its own record beyond this test, so all five are emptied for the tests that
    // follow.
    HostClearLoggerLines();
    HostClearMessageDialogs();
    HostClearMousePointers();
    HostClearOpenedAddresses();
    HostClearConsole();
}
