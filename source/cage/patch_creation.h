// The patch objects a SplineCage makes of its cells: one Corvella object per enabled cell,
// with Instances of the cell's side splines as its borders.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

// Makes a patch object of every patch whose checkbox (SPLINECAGE_PATCH_ENABLE + i) on the
// cage op is on, in doc: under a new MultiPatch at the top of doc when SPLINECAGE_MULTIPATCH
// is on, else under doc's active object when that is a MultiPatch, else at the top level.
// Orients the patches first (OrientPatches with SPLINECAGE_FLIP, after setting each one's
// CAGEPATCH_DISABLED from its checkbox and clearing its other flags). Patch i becomes
// "Patch " + (i + 1), placed at the cell's centre, with a 60 degree Phong tag, one Instance
// per side (in reverse order for a reversed patch) with its border hints, and subdivisions
// from the cage's settings or, automatically, from the side lengths (U and V swapped for a
// reversed four-sided patch; an even U and the three-quad layout for a three-sided one
// while SPLINECAGE_TRIANGLE_QUADS is on). Adds an undo step (UNDOTYPE_NEWOBJ) for every
// object it makes but the Instances; the caller groups them. splines must be the cage's live
// used splines (a gone one is null) and every side's spline index below their count.
// False when an object cannot be allocated, a side's spline is null, or no patch is enabled
// (then before anything but the MultiPatch is made); what was made stays.
Bool CreatePatchObjects(BaseDocument* doc, BaseObject* op, const CageSplineArray& splines,
                        CagePatchArray& patches);
