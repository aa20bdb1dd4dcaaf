// The cross-section of a hole cap: the cap parameters a MultiPatch stores, and the profile
// they give, one point per cap ring.
#pragma once

#include "host/host.h"

// The cap parameters as the fill reads them from the MultiPatch container: absent values read
// 0, 0.0 and false; a stored size, offset, depth, chamfer or rim that is not finite reads as
// 0, so that no NaN reaches the mesh.
struct CapParameters
{
    Int32 mode = 0;          // MULTIPATCH_CAP_MODE: 0 only moves the border, 1 and 2 built in,
                             // 3 the profile spline
    Float offset = 0.0;      // MULTIPATCH_CAP_OFFSET
    Bool flat = false;       // MULTIPATCH_CAP_FLAT
    Float prefill = 0.0;     // MULTIPATCH_CAP_PREFILL (as stored, NaN included)
    Float size = 0.0;        // MULTIPATCH_CAP_SIZE, s
    Float rim = 0.0;         // MULTIPATCH_CAP_RIM, r
    Float depth = 0.0;       // MULTIPATCH_CAP_DEPTH, d
    Float chamfer = 0.0;     // MULTIPATCH_CAP_CHAMFER, c
    Float angle = 0.0;       // MULTIPATCH_CAP_ANGLE, capAngle
    Bool angleLimit = false; // MULTIPATCH_CAP_ANGLE_LIMIT
};

CapParameters ReadCapParameters(const BaseContainer& bc);

// The profile of a cap: count points, one per ring, in ring order. x is the distance along a
// section's direction from the pulled-back border toward the hole, y the height along the
// surface normal (negative below the surface), z always 0. The points come from the host
// allocator; FreeCapProfile frees them.
struct CapProfile
{
    Vector* points = nullptr;
    Int32 count = 0; // the number of rings; 0 in cap mode 0
};

void FreeCapProfile(CapProfile& profile);

// The cap as the fill builds it: the mode in effect and its profile, and the chamfer in
// effect. Mode 1 (wall) and mode 2 (wall and lip) are built in, the flat cap making either a
// single point (s, 0); mode 3 takes the points of profileSpline (a spline object of at least 2
// points, each taken relative to the first, scaled so that the largest |x| is s; z serves as x
// when every x is below 0.0001; mirrored when the first point's x is negative; x below 0
// becomes 0). A mode 3 without such a spline, and any mode outside 0 to 3, is mode 0: no
// profile, only the border moves. The chamfer is 0 in mode 3 and with the flat cap.
// profileSpline may be null. False, with profile empty, when memory is short.
Bool BuildCapProfile(Int32& mode, CapProfile& profile, Float& chamfer, const CapParameters& cap,
                     const BaseObject* profileSpline);
