#include "border_links.h"

#include <cassert>

namespace
{

Bool PointsInRange(const BorderEdge* records, Int32 n, Int32 pointCount)
{
    for (Int32 r = 0; r < n; ++r)
    {
        const BorderEdge& record = records[r];
        if (record.start < 0 || record.start >= pointCount || record.end < 0 ||
            record.end >= pointCount)
            return false;
    }
    return true;
}

// A counting sort by point: first[] gets the list starts, list[] the records in record order.
void FillLists(const BorderEdge* records, Int32 n, Int32 pointCount, Int32 BorderEdge::*point,
               Int32* first, Int32* list)
{
    for (Int32 p = 0; p <= pointCount; ++p)
        first[p] = 0;
    for (Int32 r = 0; r < n; ++r)
        ++first[records[r].*point + 1];
    for (Int32 p = 0; p < pointCount; ++p)
        first[p + 1] += first[p];
    // first[p] serves as the fill cursor of point p, then is shifted back to its start.
    for (Int32 r = 0; r < n; ++r)
        list[first[records[r].*point]++] = r;
    for (Int32 p = pointCount; p > 0; --p)
        first[p] = first[p - 1];
    first[0] = 0;
}

Int32 FirstValid(const BorderEdge* records, const Int32* first, const Int32* list, Int32 point)
{
    for (Int32 i = first[point]; i < first[point + 1]; ++i)
        if (records[list[i]].valid)
            return list[i];
    return -1;
}

} // namespace

Bool InitBorderLinks(BorderLinks& links, const BorderEdge* records, Int32 n, Int32 pointCount)
{
    links = BorderLinks();
    if (n < 0 || pointCount < 0 || (n > 0 && !records) || !PointsInRange(records, n, pointCount))
        return false;
    const Int64 listSize = static_cast<Int64>(pointCount) + 1;
    Int32* block = NewMem<Int32>(2 * listSize + 2 * static_cast<Int64>(n));
    if (!block)
        return false;
    links.pointCount = pointCount;
    links.startFirst = block;
    links.startRecords = links.startFirst + listSize;
    links.endFirst = links.startRecords + n;
    links.endRecords = links.endFirst + listSize;
    FillLists(records, n, pointCount, &BorderEdge::start, links.startFirst, links.startRecords);
    FillLists(records, n, pointCount, &BorderEdge::end, links.endFirst, links.endRecords);
    return true;
}

void FreeBorderLinks(BorderLinks& links)
{
    DeleteMem(links.startFirst);
    links = BorderLinks();
}

Int32 FindSuccessor(const BorderLinks& links, const BorderEdge* records, Int32 r)
{
    assert(links.startFirst && records[r].end >= 0 && records[r].end < links.pointCount);
    return FirstValid(records, links.startFirst, links.startRecords, records[r].end);
}

Int32 FindPredecessor(const BorderLinks& links, const BorderEdge* records, Int32 r)
{
    assert(links.endFirst && records[r].start >= 0 && records[r].start < links.pointCount);
    return FirstValid(records, links.endFirst, links.endRecords, records[r].start);
}
