// The bevel command: opens selected edges into strips of new polygons, or insets and raises a
// polygon selection, one segment wide.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_BEVEL = 431000015,

    MDATA_BEVEL_OFFSET = 1002,    // Float: how far the edge mode moves the split points
    MDATA_BEVEL_EXTRUSION = 2041, // Float: how far the polygon mode raises the selection
    MDATA_BEVEL_INSET = 2042,     // Float: how far the polygon mode insets the selection's border
};

// Bevels data.op, a polygon object, in data.mode; the other keys of the container are not read.
//
// Edge mode (EDGESELECTION). An edge is bevelled when a side of it is selected (element
// 4 * polygon + side; a triangle's side 2 and elements naming no polygon are passed over). Two
// kinds, told apart by the polygons on the edge:
// - a seam edge, shared by two polygons, opens into a strip between them;
// - an open edge, the side of one polygon only (as a disconnected region's border), is split off
//   the polygon by a strip that keeps the old side as its outer border.
// Around each point of a bevelled edge the polygons split into sectors: polygons stay together
// across sides at the point that are not seam edges. The points move by 1002 along a sector's
// direction: the unit sum of the unit directions from the point along the sector's unbevelled
// sides there (the bevelled ones when it has none; no move when the sum is zero).
// - A point on no open bevelled edge with one sector stays (the strip tapers to it); otherwise
//   each sector gets its own copy, where the sector of the lowest polygon keeps the index.
// - A point on an open bevelled edge stays where it is, for the strips' outer border; each
//   sector gets an appended copy.
// Copies are appended in point order, a point's sectors in the order of their lowest polygons;
// each polygon of a sector takes its sector's point. Then each bevelled edge gets one polygon,
// appended in the order of the edges' lowest polygon and side: for a seam edge a->b of polygon
// p (the lower of its two) and q, the quad (a of q, b of q, b of p, a of p), a triangle where a
// point stays and none where both stay; for an open edge a->b of p, (a, b, b of p, a of p). Each
// is wound as its neighbours and takes their UVW records at its corners. Afterwards only the new
// polygons' sides along the bevelled edges (their sides 0 and 2, a triangle's two such sides)
// are selected.
//
// Polygon mode (POLYGONSELECTION). The selected polygons' border points (on a side whose
// neighbour is unselected or missing, or used by an unselected polygon) each get an appended
// copy, in point order, which the selected polygons take: moved inward by 2042 along the unit sum
// of the unit directions along the selection's inner sides at the point (its border sides when it
// has none), and raised by 2041 along the unit sum of the selected polygons' normals there. The
// selection's other points move by 2041 along that normal sum in place. Each border side a->b of
// a selected polygon, in polygon and side order, gets the ring quad (a, b, b', a') between the
// old and the new points, with the polygon's UVW records at a and b. The selection stays.
//
// Other modes change nothing. In every mode the old points and polygons keep their indices and
// UVW records (a polygon only takes new points at its corners), new polygons are appended, and
// new points take the point selection of the point they copy.
//
// False, with data.op unchanged, when data.op is no polygon object, an offset the mode reads is
// not finite, a polygon corner names no point, the counts would pass the Int32 range or memory
// is short; true otherwise, also when nothing is selected.
Bool RunBevelToolCommand(ModelingCommandData& data);
