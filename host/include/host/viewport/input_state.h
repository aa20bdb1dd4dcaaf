// The input state plug-ins ask for (GetInputState) while the host delivers a mouse action,
// and the ids of the host's input messages.
#pragma once

#include "host/data/container.h"

enum : Int32
{
    BFM_INPUT = 1768845428,       // 'inpt': the id of an input message and state
    BFM_INPUT_MOUSE = 1836021107, // 'mous': the mouse device
    BFM_INPUT_MOUSELEFT = 1,
    BFM_INPUT_MOUSERIGHT = 2,
    BFM_INPUT_MOUSEMIDDLE = 3,
    BFM_INPUT_CHANNEL = 1768973153,   // 'ipca': Int32, the button of a mouse message
    BFM_INPUT_QUALIFIER = 1768976737, // 'ipqa': Int32, QUALIFIER_* bits (Shift 1, Ctrl 2)
};

// The state of a mouse channel (BFM_INPUT_MOUSELEFT to BFM_INPUT_MOUSEMIDDLE) while the host
// delivers a mouse action: res gets the id BFM_INPUT, the channel and the action's qualifier.
// False, res untouched, for another device or channel, or while no mouse action is under way.
Bool GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res);

// Host: the mouse action under way and its qualifier, from Begin to End.
void HostBeginMouseInput(Int32 qualifier);
void HostEndMouseInput();
