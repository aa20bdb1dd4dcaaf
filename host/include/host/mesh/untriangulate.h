// The untriangulate command: joins pairs of triangles of a polygon object into quads.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_UNTRIANGULATE = 222,
};

// Changes data.op, a polygon object whose polygons name only its points. In index order, each
// triangle (three different corners, c = d, of a normal of some length) that is not joined yet
// joins the lowest-indexed such triangle that shares one of its sides (running the other way)
// when the two lie in one plane (their normals at most 0.1 degrees apart) and make a strictly
// convex quad. The quad takes the lower triangle's place, starting at its corner a and running
// its way; the higher triangle goes and later polygons move down. UVW records and selected
// sides go with their corners and sides; the quad is selected when either triangle was; the
// points and their selection stay as they are. The container's keys are not read. False, with
// data.op unchanged, when data.op is no polygon object or memory is short.
Bool RunUntriangulateCommand(ModelingCommandData& data);
