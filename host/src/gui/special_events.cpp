/*
 * Queues messages with their two parameters under one mutex, in order of arrival, until a caller
 * takes them all at once.
 */
#include "host/gui/special_events.h"

#include <mutex>
#include <utility>

namespace
{

struct EventQueue
{
    std::mutex mutex;
    std::vector<SpecialEvent> events;
};

EventQueue& Queue()
{
    static EventQueue* queue = new EventQueue; // outlives every plug-in
    return *queue;
}

} // namespace

void SpecialEventAdd(Int32 messageid, UInt64 p1, UInt64 p2)
{
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.events.push_back(SpecialEvent{messageid, p1, p2});
}

std::vector<SpecialEvent> HostTakeSpecialEvents()
{
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Swapping in an empty vector under the lock hands each event out once.
    return std::exchange(queue.events, {});
}
