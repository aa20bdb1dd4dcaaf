// The host's default logger. Each line is recorded in order and reported as a "log" event,
// which the runner prints as "[log] text".
#pragma once

#include "host/core/ge_string.h"

#include <vector>

class Logger
{
  public:
    // Writes one line.
    void Write(const String& text);
};

// The logger lines go to when a plug-in names no other.
Logger& GetDefaultLogger();

// Host (tests): the lines written since the last clear, in order.
std::vector<String> HostLoggerLines();
void HostClearLoggerLines();
