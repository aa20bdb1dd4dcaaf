// The browser opens nothing: each address is recorded and reported as a "browser" event.
#include "host/gui/browser.h"
#include "host/gui/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks that each address passed to GeOpenHTML reaches both the event listener and the recorded
// list, unchanged and in order, even when the text is no address.
TEST(BrowserTest, RecordsAndReportsEachAddressAsGiven)
{
    std::vector<std::string> events;
    HostSetEventListener([&](const String& kind, const String& text)
                         { events.push_back(kind.ToUtf8() + " " + text.ToUtf8()); });
    HostClearOpenedAddresses();
    GeOpenHTML("https://example.com/news?v=3");
    GeOpenHTML("not an address");
    // The listener holds a reference to the local events, so it is removed before they go out of
    // scope.
    HostSetEventListener(nullptr);

    EXPECT_EQ(events, (std::vector<std::string>{"browser https://example.com/news?v=3",
                                                "browser not an address"}));
    EXPECT_EQ(HostOpenedAddresses(),
              (std::vector<String>{"https://example.com/news?v=3", "not an address"}));
    HostClearOpenedAddresses();
    EXPECT_TRUE(HostOpenedAddresses().empty());
}
