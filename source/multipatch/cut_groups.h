// The four cut groups of a MultiPatch: each projects its closed spline onto the merged mesh,
// marks the region the projected outline encloses (cutting the mesh along it first, or
// taking the polygons as they are), and deletes, disconnects, extrudes or bevels that region.
#pragma once

#include "host/host.h"
#include "multipatch/cut_sample.h"

// Applies the cut group with base id g (MULTIPATCH_CUT_LINK + 20k) of data, op's container,
// to mesh in place: samples the linked closed spline into op's space, builds the projection
// frame, lets the chosen mode select the region and runs the region operations (delete; or
// disconnect, extrude, inner bevel and edge bevel; then the selections are cleared).
// Only op's global matrix is read. Needs a mesh whose point and polygon arrays are sound.
//
// Answers true when the group ran to its end or had nothing to do: no link, no spline, an
// open spline, fewer than three samples, a plane other than 1 to 3, a mode other than 1 or 2,
// a mode that found no region, or a sample array or spline helper that cannot be had (the
// mesh is then unchanged; a failed array raises the host's out-of-memory error). Answers
// false at once when the mode fails, a host command fails, or the moved-point list, the
// neighbour table or the polygon flags cannot be had; the selections then stay as they are.
Bool ApplyCutGroup(BaseDocument* document, BaseObject* op, PolygonObject* mesh, BaseContainer& data,
                   Int32 g);

// The samples of cut group g's outline, the first steps of ApplyCutGroup: a host block of
// count + 1 zero-filled records (count as requested, or four per point of a LINEAR outline's
// segment 0) of which the first m hold samples in op's space, position and in side the point
// one side normal away; points within 0.01 of the previous sample in every coordinate are
// dropped. The caller frees the block (DeleteMem). Null, with m = 0, when there is nothing
// to sample or the block or the spline helper cannot be had (as ApplyCutGroup answers true).
CutSample* SampleCutOutline(BaseDocument* document, BaseObject* op, BaseContainer& data, Int32 g,
                            Int32& m);

// The projection frame of a link for plane 1 (v1 Lx, v2 Ly, v3 Lz), 2 (Lx, Lz, -Ly) or
// 3 (-Lz, Ly, Lx), the link's global axes brought into op's space as directions; zero offset.
// False, frame untouched, for any other plane.
Bool BuildCutFrame(const BaseObject* link, const BaseObject* op, Int32 plane, Matrix& frame);
