// The point insertion command: adds one point to a spline on its curve.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_INSERTPOINT = 116,

    MDATA_INSERTPOINT_MODE = 2023,      // Int32: 0, at a parameter (the only mode)
    MDATA_INSERTPOINT_PARAMETER = 2024, // Float: the natural parameter on segment 0
};

// Inserts into data.op, a spline, one point on its curve at the natural parameter 2024
// (clamped to [0, 1]) of its first segment, in the span that holds the parameter: after that
// span's first point (a parameter on a vertex starts the span there; 1 on an open segment lies
// in its last span). The closing span of a closed segment puts the point after the segment's
// last point. Every other point keeps its index or moves up by one, bit-identical; the first
// segment's record counts one point more. A Bezier spline keeps its curve: the span is split
// at the parameter, its end points' tangents shortened to match; the new point of other types
// has zero tangents. False, with data.op unchanged, without a container, for a mode other
// than 0, a parameter that is not finite, data.op no spline or its first segment with fewer
// than two points, or when memory is short.
Bool RunInsertPointCommand(ModelingCommandData& data);
