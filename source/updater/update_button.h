// The press of the patch object's update button.
#pragma once

#include "host/host.h"

// Acts on the offer in g_serverReply. A rest that does not mention "download"
// is a web page: it opens in the browser when it begins with "http://" or
// "https://", else the failure box (string 10020) shows. A download
// announcement fetches the announced number of bytes into "update.zip" in the
// plug-in folder with the busy pointer shown, then shows the done box (string
// 10019) or the failure box; a missing or misplaced size, or one below 1, shows
// the failure box at once. A reply without a vertical bar does nothing.
void PressUpdateButton();
