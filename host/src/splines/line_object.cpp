/*
 * Creates and releases line objects: Alloc returns one with its points, variable tag and segment
 * counts all in place, or null.
 */
#include "host/splines/line_object.h"

#include "host/memory/memory.h"

#include <new>

LineObject::~LineObject()
{
    DeleteMem(segments_);
}

LineObject* LineObject::Alloc(Int32 pointCount, Int32 segmentCount)
{
    if (pointCount < 0 || segmentCount < 0)
        return nullptr;
    void* block = HostAllocClear(sizeof(LineObject));
    if (!block)
        return nullptr;
    LineObject* line = new (block) LineObject();
    // With segmentCount 0, segments_ stays null and that is no failure; the && order skips later
    // allocations once one fails.
    const Bool made =
        line->ResizePoints(pointCount) && line->MakeVariableTag(Tline, pointCount) != nullptr &&
        (segmentCount == 0 || (line->segments_ = NewMemClear<Int32>(segmentCount)) != nullptr);
    if (!made)
    {
        DeleteObj(line);
        return nullptr;
    }
    line->segmentCount_ = segmentCount;
    return line;
}

void LineObject::Free(LineObject*& line)
{
    // op is a separate variable, so clearing it would not clear the caller's pointer; line is
    // therefore nulled below.
    BaseObject* op = line;
    BaseObject::Free(op);
    line = nullptr;
}
