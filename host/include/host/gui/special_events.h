// Special events: what plug-ins post for the host (and for other plug-ins) to carry out after
// the call they come from, such as the tool highlight.
#pragma once

#include "host/core/types.h"

#include <vector>

// The special event a tool posts when its highlight drawing changed: the host then draws the
// active tool's highlight again (ToolData::Draw with TOOLDRAWFLAGS::HIGHLIGHT).
constexpr Int32 kHighlightUpdateEvent = 200000073;

// Posts a special event with its two parameters.
void SpecialEventAdd(Int32 messageid, UInt64 p1 = 0, UInt64 p2 = 0);

struct SpecialEvent
{
    Int32 id = 0;
    UInt64 p1 = 0, p2 = 0;
    bool operator==(const SpecialEvent& b) const { return id == b.id && p1 == b.p1 && p2 == b.p2; }
};

// Host: the special events posted since the last take, in order; taking clears them.
std::vector<SpecialEvent> HostTakeSpecialEvents();
