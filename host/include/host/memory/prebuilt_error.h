// Errors the host knows by name, raised by a plug-in before it answers a failure, so that
// the host can tell the user; reported as an "error" event (the runner prints
// "[error] out of memory").
#pragma once

#include "host/core/ge_string.h"

#include <vector>

enum class PREBUILTERROR : Int32
{
    OUTOFMEMORY = 1,
};

void RaisePrebuiltError(PREBUILTERROR error);

// Host (tests): the texts of the errors raised since the last clear, in order.
std::vector<String> HostRaisedErrors();
void HostClearRaisedErrors();
