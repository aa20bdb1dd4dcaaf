// The host's modal message box: shown at once (reported as a "message" event, which the
// runner prints as "[message] text") and recorded in order, so tests can read what was shown.
#pragma once

#include "host/core/ge_string.h"

#include <vector>

void MessageDialog(const String& text);

// Host (tests): the texts shown since the last clear, in order.
std::vector<String> HostMessageDialogTexts();
void HostClearMessageDialogs();
