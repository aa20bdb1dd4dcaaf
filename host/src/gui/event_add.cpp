/*
 * Logs the flags of each EventAdd call under a mutex until HostTakeEvents collects them.
 */
#include "host/gui/event_add.h"

#include <mutex>
#include <utility>

namespace
{

struct EventLog
{
    std::mutex mutex;
    std::vector<Int32> flags;
};

EventLog& Events()
{
    static EventLog* log = new EventLog; // outlives every caller
    return *log;
}

} // namespace

void EventAdd(Int32 flags)
{
    EventLog& log = Events();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.flags.push_back(flags);
}

std::vector<Int32> HostTakeEvents()
{
    EventLog& log = Events();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Returns and empties the log under one lock, so no event is lost or delivered twice.
    return std::exchange(log.flags, {});
}
