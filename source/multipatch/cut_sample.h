// One sample of a cut outline: where the closed cut spline passes, where its projection meets
// the merged mesh, and which way is outside there.
#pragma once

#include "host/host.h"

// The sampler fills an array of n + 1 zero-filled records with m <= n samples in the
// spline's direction; the record after the last sample is the region mode's scratch space.
struct CutSample
{
    Vector position; // the outline point, in the MultiPatch's own space
    Vector hit;      // where the projection of position meets the mesh (written by the mode)
    // Left by the sampler: the point one side normal away from position. Each mode replaces
    // it by the side normal carried onto the surface at hit.
    Vector side;
    Int32 polygon; // the mesh polygon under hit, -1 for none
    Vector uvw;    // UVW at hit, written only by a mode that reads the UVW tag
};
