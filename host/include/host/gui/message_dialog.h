// The host's modal message box: shown at once (reported as a "message" event, which the
// runner prints as "[message] text") and recorded in order, so tests can read what was shown.
#pragma once

#include "host/core/ge_string.h"

#include <vector>

enum : Int32
{
    GEMB_OK = 0,
    GEMB_ICONEXCLAMATION = 48,
};

void MessageDialog(const String& text);
// A box of that type (GEMB_* buttons and icon); MessageDialog(text) shows GEMB_OK.
void MessageDialog(Int32 type, const String& text);

// Host (tests): the texts shown since the last clear, in order, and the types of their boxes.
std::vector<String> HostMessageDialogTexts();
std::vector<Int32> HostMessageDialogTypes();
void HostClearMessageDialogs();
