// Parameter ids of SplineCage and the layout of its stored joints. They are kept with the
// user's documents, so they never change.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    SPLINECAGE_VERSION = 999,         // String: the version text
    SPLINECAGE_BUILD = 1005,          // button: find joints and cells
    SPLINECAGE_AUTOBUILD = 1006,      // Bool: rebuild when the set of used splines changed
    SPLINECAGE_TOLERANCE = 1010,      // Float: joint tolerance, at least 0.01 in use
    SPLINECAGE_ADDPOINTS = 1020,      // button: a real vertex for every on-segment joint
    SPLINECAGE_GROUP_PATCHES = 1030,  // description group of the per-patch checkboxes
    SPLINECAGE_SHOWPATCHES = 1031,    // Bool: draw the cell preview
    SPLINECAGE_SUBDIV_U = 1040,       // Int32
    SPLINECAGE_SUBDIV_V = 1041,       // Int32
    SPLINECAGE_TRIANGLE_QUADS = 1042, // Bool: three-sided cells as three quad regions
    SPLINECAGE_AUTOSUBDIV = 1043,     // Bool: subdivisions from side lengths and 1044
    SPLINECAGE_SEGMENTLENGTH = 1044,  // Float: target segment length
    SPLINECAGE_CREATE = 1050,         // button: create the patch objects
    SPLINECAGE_MULTIPATCH = 1051,     // Bool: the created patches under a new MultiPatch
    SPLINECAGE_FLIP = 1052,           // Bool: reverse all connected patches
    SPLINECAGE_JOINTDATA = 2990,      // container: the stored joint records
    SPLINECAGE_PATCHCOUNT = 2999,     // Int32: number of patches; 0 after a failed build
    SPLINECAGE_PATCH_ENABLE = 3000,   // Bool, 3000 + i: patch i + 1 is previewed and created
    SPLINECAGE_INITIAL_PATCHES = 100, // the patch checkboxes Init switches on
    SPLINECAGE_STAMP = 2000,          // Int32 in each used child spline's container

    // Keys of the SPLINECAGE_JOINTDATA container; record r at the key + 8r.
    SPLINECAGE_JOINT_COUNT = 1000,    // Int32: the number of records
    SPLINECAGE_JOINT_ID = 1001,       // Int32
    SPLINECAGE_JOINT_SPLINE = 1002,   // Int32: spline index
    SPLINECAGE_JOINT_POINT = 1003,    // Int32: vertex index, -1 on a segment
    SPLINECAGE_JOINT_T = 1004,        // Float: uniform parameter
    SPLINECAGE_JOINT_POSITION = 1005, // Vector: cage space
    SPLINECAGE_JOINT_STRIDE = 8,

};

// The checkbox id of patch i (from 0).
constexpr Int32 SplineCagePatchId(Int32 i)
{
    return SPLINECAGE_PATCH_ENABLE + i;
}
