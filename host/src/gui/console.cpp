/*
 * Stores printed lines and forwards events to a single replaceable listener. GePrint goes through
 * HostReportEvent, which other gui code also calls with its own event kinds; only printed lines
 * are stored.
 */
#include "host/gui/console.h"

#include <mutex>

namespace
{

struct ConsoleState
{
    std::mutex mutex;
    std::vector<String> lines;
    HostEventListener listener;
};

ConsoleState& State()
{
    static ConsoleState* state = new ConsoleState;
    return *state;
}

} // namespace

void GePrint(const String& line)
{
    {
        ConsoleState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.lines.push_back(line);
    }
    // Must stay outside the locked scope: HostReportEvent takes the same mutex, which is not
    // recursive.
    HostReportEvent("console", line);
}

std::vector<String> HostConsoleLines()
{
    ConsoleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.lines;
}

void HostClearConsole()
{
    ConsoleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.lines.clear();
}

void HostSetEventListener(HostEventListener listener)
{
    ConsoleState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.listener = std::move(listener);
}

void HostReportEvent(const String& kind, const String& text)
{
    HostEventListener listener;
    {
        ConsoleState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Calling a copy after unlocking lets the listener use the console functions itself. A
        // listener being replaced may still receive an event already under way.
        listener = state.listener;
    }
    if (listener)
        listener(kind, text);
}
