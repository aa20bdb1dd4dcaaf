/*
 * Queues ordinary and special events in one list, so their relative order is kept until
 * HostTakePostedEvents drains it.
 */
#include "host/gui/events.h"

#include <mutex>
#include <utility>

namespace
{

struct EventQueue
{
    std::mutex mutex;
    std::vector<PostedEvent> events;
};

EventQueue& Queue()
{
    static EventQueue* queue = new EventQueue; // outlives every plug-in
    return *queue;
}

void Post(const PostedEvent& event)
{
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.events.push_back(event);
}

} // namespace

void EventAdd(EVENT flags)
{
    // The leading false marks an ordinary event, whose flags share the field that holds a special
    // event's message id.
    Post(PostedEvent{false, static_cast<Int32>(flags), 0, 0});
}

void SpecialEventAdd(Int32 messageid, UInt64 p1, UInt64 p2)
{
    Post(PostedEvent{true, messageid, p1, p2});
}

std::vector<PostedEvent> HostTakePostedEvents()
{
    EventQueue& queue = Queue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    std::vector<PostedEvent> events;
    // Swapping with an empty vector drains the queue without copying while the lock is held.
    events.swap(queue.events);
    return events;
}
