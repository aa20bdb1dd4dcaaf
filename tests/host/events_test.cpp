// The event queue: what plug-ins post reaches the host once, in order.
#include "host/gui/events.h"

#include <gtest/gtest.h>

TEST(EventsTest, PostedEventsAreTakenOnceInOrder)
{
    HostTakePostedEvents();
    EventAdd();
    SpecialEventAdd(kHighlightUpdateEvent, 0, 0);
    EventAdd(EVENT::FORCEREDRAW);
    SpecialEventAdd(7, 1, 2);

    const std::vector<PostedEvent> expected = {
        {false, 0, 0, 0}, {true, kHighlightUpdateEvent, 0, 0}, {false, 1, 0, 0}, {true, 7, 1, 2}};
    EXPECT_EQ(HostTakePostedEvents(), expected);
    EXPECT_TRUE(HostTakePostedEvents().empty());
}
