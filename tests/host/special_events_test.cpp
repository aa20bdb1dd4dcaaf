// Special events: what plug-ins post reaches the host once, in order.
#include "host/gui/special_events.h"

#include <gtest/gtest.h>

TEST(SpecialEventsTest, PostedEventsAreTakenOnceInOrder)
{
    HostTakeSpecialEvents();
    SpecialEventAdd(kHighlightUpdateEvent, 0, 0);
    SpecialEventAdd(7, 1, 2);
    SpecialEventAdd(7);

    const std::vector<SpecialEvent> expected = {
        {kHighlightUpdateEvent, 0, 0}, {7, 1, 2}, {7, 0, 0}};
    EXPECT_EQ(HostTakeSpecialEvents(), expected);
    EXPECT_TRUE(HostTakeSpecialEvents().empty());
}
