// Mode 2 of a cut group: selects the mesh's polygons that lie inside a closed outline
// projected onto it, without changing any geometry.
#pragma once

#include "host/host.h"
#include "multipatch/cut_sample.h"

// Projects the m samples (records 0 ... m, record m scratch) along the frame's v3 onto mesh,
// judges each mesh point inside or outside the projected outline (side directions point out
// of it), and selects in the polygon selection every polygon under a sample's hit or around
// an inside point; with invert every other polygon instead. With edgeBevel it also selects,
// in the edge selection, the sides of the unselected polygons that face the selected ones.
// Writes hit, polygon and side of every sample and may rotate them; position and uvw stay.
// document is not used. Answers 1 when the selections were made (also when empty), 0 with
// the selections untouched when m < 1 or no sample's projection meets the mesh, -1 when
// memory is short (the out-of-memory error raised), when a corner names no point, or when the
// adjacency the border edges need cannot be built.
Int32 SelectInsideProjectedSpline(BaseDocument* document, PolygonObject* mesh, CutSample* samples,
                                  Int32 m, const Matrix& frame, Bool edgeBevel, Bool invert);
