/*
 * Lets a tool ask for the mouse qualifier while a host mouse action runs; HostBeginMouseInput and
 * HostEndMouseInput bracket that time.
 */
#include "host/viewport/input_state.h"

#include <atomic>

namespace
{

// The qualifier of the mouse action under way, or -1 outside one.
std::atomic<Int32> g_qualifier{-1};

} // namespace

Bool GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res)
{
    const Int32 qualifier = g_qualifier.load();
    if (askdevice != BFM_INPUT_MOUSE || askchannel < BFM_INPUT_MOUSELEFT ||
        askchannel > BFM_INPUT_MOUSEMIDDLE || qualifier < 0)
        return false;
    res.SetId(BFM_INPUT);
    res.SetInt32(BFM_INPUT_CHANNEL, askchannel);
    res.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    return true;
}

void HostBeginMouseInput(Int32 qualifier)
{
    // A negative qualifier would read as "no action" in GetInputState, so it becomes 0.
    g_qualifier = qualifier < 0 ? 0 : qualifier;
}

void HostEndMouseInput()
{
    g_qualifier = -1;
}
