// The open border sides of a mesh as the hole fill works on them: one BorderEdge per side, the
// links between them, and per point the sum of the border polygons' normals and the position
// before anything moves.
#pragma once

#include "multipatch/border_edge.h"
#include "multipatch/border_links.h"
#include "multipatch/mesh_adjacency.h"

#include "host/host.h"

struct BorderSides
{
    BorderEdge* records = nullptr; // n records in record order (polygons, then sides 0 to 3)
    Int32 n = 0;
    Vector* normalSums = nullptr; // per point: the unit normals of the border polygons there
    Vector* initial = nullptr;    // per point: its position when the sides were collected
    BorderLinks links;
};

// Collects every side of op that the host's adjacency reports open (no polygon across it, no
// mark) as a record: side, start and end point, the polygon's points after end and before
// start, polygon, valid true, state 0. Each record adds its polygon's unit normal to the
// normal sums of its two points. The records are counted before they are allocated; with no
// open side nothing is allocated. False, with sides empty, when the adjacency or an
// allocation fails. Takes op's adjacency from adjacency, which the caller may have built for
// an earlier step on the same mesh.
Bool CollectBorderSides(BorderSides& sides, PolygonObject& op, MeshAdjacency& adjacency);
// The same with an adjacency of its own.
Bool CollectBorderSides(BorderSides& sides, PolygonObject& op);

// Frees the normal sums and the initial positions, keeping the records and their links.
void FreeBorderPoints(BorderSides& sides);
// Frees everything.
void FreeBorderSides(BorderSides& sides);
