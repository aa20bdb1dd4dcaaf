// The system browser. The host opens no window here: an address handed to the browser is
// recorded in order and reported as a "browser" event, which the runner prints as
// "[browser] address".
#pragma once

#include "host/core/ge_string.h"

#include <vector>

// Opens address in the system browser, unchecked, as the host passes it on.
void GeOpenHTML(const String& address);

// Host (tests): the addresses opened since the last clear, in order.
std::vector<String> HostOpenedAddresses();
void HostClearOpenedAddresses();
