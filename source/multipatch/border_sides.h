// The open border sides of a mesh as the hole fill works on them: one BorderEdge per side, the
// links between them, and, for a cap walk, per point the sum of the border polygons' normals
// and the position before anything moves.
#pragma once

#include "multipatch/border_edge.h"
#include "multipatch/border_links.h"
#include "multipatch/mesh_adjacency.h"

#include "host/host.h"

struct BorderSides
{
    BorderEdge* records = nullptr; // n records in record order (polygons, then sides 0 to 3)
    Int32 n = 0;
    BorderLinks links;
    // Per point, once CollectBorderPoints ran: the unit normals of the border polygons there,
    // and its position when they were collected.
    Vector* normalSums = nullptr;
    Vector* initial = nullptr;
};

// Collects every side of op that the host's adjacency reports open (no polygon across it, no
// mark) as a record: side, start and end point, the polygon's points after end and before
// start, polygon, valid true, state 0; and the links between them. The records are counted
// before they are allocated; with no open side nothing is allocated. False, with sides empty,
// when the adjacency or an allocation fails. Reads the open sides from adjacency when an
// earlier step on the same mesh built it there, else finds them alone (open_sides.h).
Bool CollectBorderSides(BorderSides& sides, PolygonObject& op, MeshAdjacency& adjacency);
// The same, finding the open sides alone.
Bool CollectBorderSides(BorderSides& sides, PolygonObject& op);

// Adds to sides, collected from op, the normal sums and the positions of op's first pointCount
// points (those the records name), each record in turn adding its polygon's unit normal to its
// start and end point. Needs op's polygons and those points as they were when collected
// (growing op keeps them). False, adding nothing, when memory is short.
Bool CollectBorderPoints(BorderSides& sides, const PolygonObject& op, Int32 pointCount);

// Frees the normal sums and the initial positions, keeping the records and their links.
void FreeBorderPoints(BorderSides& sides);
// Frees everything.
void FreeBorderSides(BorderSides& sides);
