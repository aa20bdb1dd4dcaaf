// The host's console and the stream of every line the host shows.
#pragma once

#include "host/core/ge_string.h"

#include <functional>
#include <vector>

// One console line.
void GePrint(const String& line);
// The console lines since the last clear, in order.
std::vector<String> HostConsoleLines();
void HostClearConsole();

// Every line the host shows (console, message boxes, dialogs, logger), in order, as it
// happens; the runner prints them. Null removes the listener.
using HostEventListener = std::function<void(const String& kind, const String& text)>;
void HostSetEventListener(HostEventListener listener);
void HostReportEvent(const String& kind, const String& text);
