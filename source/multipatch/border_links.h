// Where the open border sides of a mesh meet: for every point, the records that start there
// and the records that end there, in record order. Built once per fill, so that finding a
// record's neighbours along the border costs the few records at one point, not a scan.
#pragma once

#include "multipatch/border_edge.h"

// Two lists per point, each in record order: records with that start point
// (startRecords[startFirst[p]] to startRecords[startFirst[p + 1] - 1]) and records with that
// end point (likewise). Where openings touch at one point, more than one record starts and
// ends there; ownFanStart[r] is then the record starting at r's end that closes the fan of
// polygons r's polygon lies in, which borders another opening, and ownFanEnd[r] the record
// ending at r's start that closes its fan; -1 where there is no such point, no mesh was given
// or the fan could not be followed. Where three or more records start at r's end, turnStart[r]
// is the one leaving the point next after r when turning round it in the polygons' winding
// sense, which goes on along r's opening, and turnEnd[r] likewise the record arriving at r's
// start whose turn is r; -1 elsewhere or without points. These eight arrays live in one block
// from the host allocator.
// Round each touching point p, when polygons were given and some point touches: its polygons
// fanPolygons[i], i from fanFirst[p] to fanFirst[p + 1] - 1, and for each fanArriving[i], the
// record arriving at p whose fan holds it (-1 when none does); each in a block of its own.
struct BorderLinks
{
    Int32 pointCount = 0;
    Int32* startFirst = nullptr; // pointCount + 1 entries
    Int32* startRecords = nullptr;
    Int32* endFirst = nullptr; // pointCount + 1 entries
    Int32* endRecords = nullptr;
    Int32* ownFanStart = nullptr; // one entry per record
    Int32* ownFanEnd = nullptr;   // one entry per record
    Int32* turnStart = nullptr;   // one entry per record
    Int32* turnEnd = nullptr;     // one entry per record
    Int32* fanFirst = nullptr;    // pointCount + 1 entries, or null
    Int32* fanPolygons = nullptr;
    Int32* fanArriving = nullptr;
};

// Fills links for the first n records, whose start and end points lie below pointCount.
// With polygons (the polygonCount polygons the records are open sides of), the fans of
// polygons round points where two or more records start or end are followed across the
// polygons' other sides there, each crossing taken only to the one other polygon with that
// edge, running the other way; without, ownFanStart and ownFanEnd are -1 throughout. With
// points too (the positions of the pointCount points), the turns at points where three or
// more records start are measured round the sum of the normals of the polygons there. False,
// with links empty, when a block cannot be had, when n or pointCount is negative or when a
// record's start or end point lies outside 0 to pointCount - 1. The lists do not look at valid
// or state, so they stay right while those change; the records' start and end points must not
// change while links is in use.
Bool InitBorderLinks(BorderLinks& links, const BorderEdge* records, Int32 n, Int32 pointCount,
                     const CPolygon* polygons = nullptr, Int32 polygonCount = 0,
                     const Vector* points = nullptr);

// Frees the blocks; links is empty afterwards. Empty links may be freed again.
void FreeBorderLinks(BorderLinks& links);

// The successor of record r: turnStart[r] where there is one (-1 when it is not valid),
// otherwise the first valid record, in record order, whose start is r's end, passing over
// ownFanStart[r] when two or more records start there (it leads into another opening); -1 when
// there is none.
Int32 FindSuccessor(const BorderLinks& links, const BorderEdge* records, Int32 r);

// The predecessor of record r: turnEnd[r] where there is one (-1 when it is not valid),
// otherwise the first valid record, in record order, whose end is r's start, passing over
// ownFanEnd[r] when two or more records end there; -1 when there is none.
Int32 FindPredecessor(const BorderLinks& links, const BorderEdge* records, Int32 r);
