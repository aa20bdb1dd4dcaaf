// The records a SplineCage keeps of its spline network: the used splines, the joints where
// they meet and the three- and four-sided cells they enclose. Positions are in cage space
// (the cage object's own space); parameters are uniform, the fraction 0 to 1 of the length of
// a spline's segment 0.
#pragma once

#include "cage/record_array.h"

#include "host/host.h"

// One used spline: a direct child spline of the cage whose enabled switch is on. Its place in
// the list is the spline index that joint and patch records hold.
struct CageSpline
{
    SplineObject* spline = nullptr; // the child, not owned
    Int32 stamp = 0;                // low 32 bits of the child's address, also in its 2000
    Float length = 0.0;             // length of segment 0
    Bool closed = false;
};

// The share of one spline in one joint. Every spline through a joint holds one or more
// records with the joint's id.
struct CageJoint
{
    Int32 id = 0;     // 1 or more
    Int32 spline = 0; // index into the spline list
    Int32 point = 0;  // the spline's vertex at the joint, or -1 when it lies on a segment
    Float t = 0.0;    // the joint's parameter on the spline
    Vector position;
};

enum : Int32
{
    CAGEPATCH_DISABLED = 1, // its checkbox is off
    CAGEPATCH_SETTLED = 2,  // its orientation is decided
    CAGEPATCH_REVERSED = 4, // its sides are created in reverse order
};

// One traced cell. Side k runs along spline sideSpline[k] from corner k to corner (k+1) & 3;
// a three-sided cell repeats corner 0 in corner[3], so that index closes its outline, and
// keeps entry 3 of every other array 0.
struct CagePatch
{
    Int32 sides = 0; // 3 or 4
    Vector centre;   // mean of the corners
    Vector corner[4];
    Int32 cornerJoint[4] = {};
    Int32 sideSpline[4] = {};
    Float sideStart[4] = {}; // parameter of corner k on the side's spline
    Float sideEnd[4] = {};   // parameter of corner k + 1 (1.0 or 0.0 when it holds none)
    Int32 sideDir[4] = {};   // +1 toward greater parameters, -1 toward smaller ones
    Float sideLength[4] = {};
    Int32 flags = 0;
};

using CageSplineArray = RecordArray<CageSpline>;
using CageJointArray = RecordArray<CageJoint>;
using CagePatchArray = RecordArray<CagePatch>;
