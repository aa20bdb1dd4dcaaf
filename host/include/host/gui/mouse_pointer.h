// The mouse pointer of the host's interface. Each change is recorded in order and reported as
// a "pointer" event, which the runner prints as "[pointer] shape".
#pragma once

#include "host/core/types.h"

#include <vector>

enum : Int32
{
    MOUSE_NORMAL = 2,
    MOUSE_BUSY = 3,
};

// Sets the pointer's shape (MOUSE_*; any other number is passed on as it is).
void SetMousePointer(Int32 shape);

// Host (tests): the shapes set since the last clear, in order.
std::vector<Int32> HostMousePointers();
void HostClearMousePointers();
