// Errors a plug-in raises: recorded and shown as host events.
#include "host/gui/console.h"
#include "host/memory/prebuilt_error.h"

#include <gtest/gtest.h>

#include <vector>

// Raises the out-of-memory error and checks that it is both kept in the host's list and sent to
// the listener as "error: out of memory".
TEST(PrebuiltErrorTest, OutOfMemoryIsRecordedAndShownAsAnErrorEvent)
{
    std::vector<String> events;
    HostSetEventListener([&](const String& kind, const String& text)
                         { events.push_back(kind + String(": ") + text); });
    HostClearRaisedErrors();
    RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    // The listener holds a reference to the local events, so it is removed before they go.
    HostSetEventListener(nullptr);
    EXPECT_EQ(HostRaisedErrors(), (std::vector<String>{"out of memory"}));
    EXPECT_EQ(events, (std::vector<String>{"error: out of memory"}));
    HostClearRaisedErrors();
    EXPECT_TRUE(HostRaisedErrors().empty());
}
