// The host's event queue: updates and special events that plug-ins post for the host to carry
// out after the call they come from (a redraw, the tool highlight).
#pragma once

#include "host/core/types.h"

#include <vector>

enum class EVENT : Int32
{
    NONE = 0,
    FORCEREDRAW = 1, // redraw even where nothing seems changed
};

// The special event a tool posts when its highlight drawing changed: the host then draws the
// active tool's highlight again (ToolData::Draw with TOOLDRAWFLAGS::HIGHLIGHT).
constexpr Int32 kHighlightUpdateEvent = 200000073;

// A host update: the document is evaluated and the views drawn again.
void EventAdd(EVENT flags = EVENT::NONE);
// A special event with its two parameters, for the host and the plug-ins that wait for it.
void SpecialEventAdd(Int32 messageid, UInt64 p1 = 0, UInt64 p2 = 0);

// One posted event. EventAdd posts special false, id = its flags, p1 = p2 = 0.
struct PostedEvent
{
    Bool special = false;
    Int32 id = 0;
    UInt64 p1 = 0, p2 = 0;
    bool operator==(const PostedEvent& b) const
    {
        return special == b.special && id == b.id && p1 == b.p1 && p2 == b.p2;
    }
};

// Host: the events posted since the last call, in order; the queue is then empty.
std::vector<PostedEvent> HostTakePostedEvents();
