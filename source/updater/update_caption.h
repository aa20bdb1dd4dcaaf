// The update button's caption, from the start-up query's reply.
#pragma once

#include "host/host.h"

// When g_serverReply offers an update (it begins with a digit and holds a vertical bar),
// names the button in settings (the description settings of the patch object's update
// button) after the offered version, with the download caption (string 10016) when the reply
// mentions "download" and the web page caption (string 10017) otherwise, and shows it.
// Otherwise settings stay as they are: the button keeps its hidden resource form.
void SetUpdateCaption(BaseContainer& settings);
