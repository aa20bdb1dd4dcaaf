// The optimize command: merges points that lie together and removes the polygons and points
// that are left without use, keeping the order of everything that stays.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_OPTIMIZE = 227,

    MDATA_OPTIMIZE_TOLERANCE = 2076,    // Float: the merge distance (negative or NaN: 0)
    MDATA_OPTIMIZE_POINTS = 2077,       // Bool: merge points
    MDATA_OPTIMIZE_POLYGONS = 2078,     // Bool: remove degenerate polygons
    MDATA_OPTIMIZE_UNUSEDPOINTS = 2079, // Bool: remove points no polygon uses
};

// Changes data.op, a polygon object whose polygons name only its points, as data.bc asks
// (no container: nothing to do):
// - points: each point that lies within the tolerance (Euclidean distance, <=) of an earlier
//   kept point merges into the first such kept point; a point that merges into none is kept.
//   Kept points keep their position and their order; polygons name the kept points.
// - polygons: a polygon of fewer than three different corners goes; a quad of three different
//   corners becomes the triangle (x, y, z, z) of them in order of first appearance (a
//   triangle stored as (a, b, c, c) stays as it is); the other polygons keep their order (so
//   a polygon that stays keeps an index no higher than before), and the UVW records go with
//   them, corner by corner.
// - unused points: points that no remaining polygon names go.
// A kept point is selected when it or a point merged into it was; removed points leave the
// point selection. The polygon and edge selections follow their polygons; a selected side that
// collapsed, or that the new triangle does not have, goes. Runs in time linear in the counts (and
// in the selections). The UVW tag ends with one record per polygon (zero for a polygon it had none
// for). False, with data.op unchanged, when data.op is no polygon object or memory is short.
Bool RunOptimizeCommand(ModelingCommandData& data);
