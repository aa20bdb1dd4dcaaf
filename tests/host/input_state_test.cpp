// GetInputState: the qualifier of the mouse action under way, nothing outside one.
#include "host/plugins/plugins.h"
#include "host/viewport/input_state.h"

#include <gtest/gtest.h>

TEST(InputStateTest, ReportsTheQualifierOfTheMouseActionUnderWay)
{
    // The four values cover no key, each key alone and both together, so a combined qualifier has
    // to come back whole.
    for (const Int32 qualifier : {Int32{QUALIFIER_NONE}, Int32{QUALIFIER_SHIFT},
                                  Int32{QUALIFIER_CTRL}, Int32{QUALIFIER_SHIFT | QUALIFIER_CTRL}})
    {
        HostBeginMouseInput(qualifier);
        BaseContainer state;
        EXPECT_TRUE(GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state));
        EXPECT_EQ(state.GetId(), BFM_INPUT);
        EXPECT_EQ(state.GetInt32(BFM_INPUT_CHANNEL), BFM_INPUT_MOUSELEFT);
        // The default of -1 tells a missing entry apart from a stored QUALIFIER_NONE.
        EXPECT_EQ(state.GetInt32(BFM_INPUT_QUALIFIER, -1), qualifier);
        HostEndMouseInput();
    }
}

TEST(InputStateTest, IsUnavailableOutsideAMouseActionAndForOtherDevices)
{
    // The container starts with id 5 so that the last two checks can show that the refused queries
    // neither reset nor filled it.
    BaseContainer state(5);
    EXPECT_FALSE(GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state));
    // From here on an action is under way, so the next refusals come from the device or channel
    // asked for and not from the lack of an action.
    HostBeginMouseInput(QUALIFIER_CTRL);
    EXPECT_FALSE(GetInputState(1801812322 /* 'keyb' */, BFM_INPUT_MOUSELEFT, state));
    EXPECT_FALSE(GetInputState(BFM_INPUT_MOUSE, 0, state));
    EXPECT_FALSE(GetInputState(BFM_INPUT_MOUSE, 4, state));
    HostEndMouseInput();
    EXPECT_EQ(state.GetId(), 5);
    EXPECT_FALSE(state.Contains(BFM_INPUT_QUALIFIER));
}
