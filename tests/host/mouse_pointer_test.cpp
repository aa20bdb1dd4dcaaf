// The mouse pointer: each shape is recorded and reported as a "pointer" event.
#include "host/gui/console.h"
#include "host/gui/mouse_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MousePointerTest, RecordsAndReportsEachShape)
{
    std::vector<std::string> events;
    // The listener holds a reference to the local vector and is removed before the checks.
    HostSetEventListener([&](const String& kind, const String& text)
                         { events.push_back(kind.ToUtf8() + " " + text.ToUtf8()); });
    // Drops shapes set by earlier tests, so that the record below holds these two alone.
    HostClearMousePointers();
    SetMousePointer(MOUSE_BUSY);
    SetMousePointer(MOUSE_NORMAL);
    HostSetEventListener(nullptr);

    // Event and record carry the same numbers, once as text and once as Int32.
    EXPECT_EQ(events, (std::vector<std::string>{"pointer 3", "pointer 2"}));
    EXPECT_EQ(HostMousePointers(), (std::vector<Int32>{3, 2}));
    HostClearMousePointers();
    EXPECT_TRUE(HostMousePointers().empty());
}
