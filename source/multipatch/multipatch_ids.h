// Parameter ids of MultiPatch. They are stored with the user's documents and read by the patch
// objects below a MultiPatch, so they never change.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    MULTIPATCH_VERSION = 999,                // String: the version text
    MULTIPATCH_WELD = 1000,                  // Bool: weld the merged patches with 1001
    MULTIPATCH_WELD_TOLERANCE = 1001,        // Float
    MULTIPATCH_OPTIMIZE = 1002,              // Bool: a final optimize with 1003
    MULTIPATCH_OPTIMIZE_TOLERANCE = 1003,    // Float: also the mirror's tolerance
    MULTIPATCH_TRIANGULATE = 1005,           // Bool
    MULTIPATCH_UNTRIANGULATE = 1006,         // Bool
    MULTIPATCH_MIRROR = 1007,                // Bool
    MULTIPATCH_MIRROR_PLANE = 1008,          // Int32: 0 normal z, 1 normal x, else normal y
    MULTIPATCH_UVW = 1010,                   // Bool: carry the children's UVW coordinates
    MULTIPATCH_HOLES = 1011,                 // Bool: find and fill open border loops
    MULTIPATCH_SEAMS = 1012,                 // Bool: record the welded seams
    MULTIPATCH_CUTS = 1013,                  // Bool: apply the four cut groups
    MULTIPATCH_SHOW_HOLES = 1015,            // Bool: draw the hole numbers
    MULTIPATCH_SHOW_SEAMS = 1016,            // Bool: draw the seam edges and numbers
    MULTIPATCH_SUBDIV_U = 1020,              // Int32: U subdivisions for every patch of the group
    MULTIPATCH_SUBDIV_V = 1021,              // Int32: V subdivisions
    MULTIPATCH_CHILDREN_GROUP_SUBDIV = 1030, // button: child patches take the group's
    MULTIPATCH_CHILDREN_OWN_SUBDIV = 1031,   // button: child patches take their own
    MULTIPATCH_SUBDIV_FACTOR = 1035,         // Float: scales the subdivisions of every patch
    MULTIPATCH_CAP_MODE = 1040,              // Int32: hole cap profile 0 to 3
    MULTIPATCH_CAP_RIM = 1043,               // Float
    MULTIPATCH_CAP_SIZE = 1044,              // Float
    MULTIPATCH_CAP_OFFSET = 1045,            // Float
    MULTIPATCH_CAP_DEPTH = 1046,             // Float
    MULTIPATCH_CAP_CHAMFER = 1047,           // Float: within 0 and 0.99 times 1044
    MULTIPATCH_CAP_ANGLE_LIMIT = 1048,       // Bool: use 1049 between border faces
    MULTIPATCH_CAP_ANGLE = 1049,             // Float: radians
    MULTIPATCH_CAP_PROFILE = 1050,           // link: the profile spline of cap mode 3
    MULTIPATCH_CAP_FLAT = 1055,              // Bool
    MULTIPATCH_CAP_PREFILL = 1056,           // Float: non-zero pre-fills before the hole search
    MULTIPATCH_SEAM_MODE = 1060,             // Int32: 1 nothing, 2 command 255, 3 bevel
    MULTIPATCH_SEAM_BEVEL = 1065,            // Float: the bevel offset of seam mode 3

    // Cut group k (0 to 3): the id of the first group + 20k (MultiPatchCutId).
    MULTIPATCH_CUT_LINK = 1080,               // link: the cut spline
    MULTIPATCH_CUT_SAMPLES = 1081,            // Int32
    MULTIPATCH_CUT_PLANE = 1082,              // Int32: projection plane 1 to 3
    MULTIPATCH_CUT_MODE = 1083,               // Int32: 1 cut along the outline, 2 select inside
    MULTIPATCH_CUT_DELETE = 1084,             // Bool
    MULTIPATCH_CUT_DISCONNECT = 1085,         // Bool
    MULTIPATCH_CUT_EXTRUDE = 1088,            // Bool
    MULTIPATCH_CUT_EXTRUDE_OFFSET = 1089,     // Float
    MULTIPATCH_CUT_EXTRUDE_MOVE = 1090,       // Bool
    MULTIPATCH_CUT_INNER_BEVEL = 1091,        // Bool
    MULTIPATCH_CUT_INNER_BEVEL_OFFSET = 1092, // Float
    MULTIPATCH_CUT_EDGE_BEVEL = 1094,         // Bool
    MULTIPATCH_CUT_EDGE_BEVEL_OFFSET = 1095,  // Float
    MULTIPATCH_CUT_INVERT = 1099,             // Bool: use the outside
    MULTIPATCH_CUT_STRIDE = 20,
    MULTIPATCH_CUT_GROUP_COUNT = 4,

    MULTIPATCH_SEAM_COUNT = 2998, // Int32: seams recorded by the last build
    MULTIPATCH_HOLE_COUNT = 2999, // Int32: open border loops found by the last build

    // Hole i (from 0): the id + i (MultiPatchHoleId).
    MULTIPATCH_HOLE_ENABLE = 3000, // Bool: fill hole i + 1
    MULTIPATCH_HOLE_POS = 4000,    // Vector: the label point of hole i + 1

    // Seam s (from 0): the label pair at the id + 2s (MultiPatchSeamLabelId).
    MULTIPATCH_SEAM_POS = 4500,    // Vector: the label point of seam s + 1
    MULTIPATCH_SEAM_NORMAL = 4501, // Vector: the first patch's normal
    MULTIPATCH_SEAM_LABEL_STRIDE = 2,

    // Seam s (from 0): the block at the id + 8s (MultiPatchSeamId).
    MULTIPATCH_SEAM_ENABLE = 5000,    // Bool: the seam takes part in the seam edges
    MULTIPATCH_SEAM_START = 5001,     // Float: where the edge range starts, 0 to 0.99
    MULTIPATCH_SEAM_END = 5002,       // Float: where it ends, 0.01 to 1
    MULTIPATCH_SEAM_NEIGHBOUR = 5003, // link: the second patch
    MULTIPATCH_SEAM_BORDER = 5004,    // link: the first patch's border child on the seam
    MULTIPATCH_SEAM_POINTS = 5005,    // Int32: the length of the welded range
    MULTIPATCH_SEAM_PATCH = 5007,     // link: the first patch
    MULTIPATCH_SEAM_STRIDE = 8,

    // Description groups that entries join at run time.
    MULTIPATCH_GROUP_HOLES = 10102,
    MULTIPATCH_GROUP_SEAMS = 10103,
};

// The holes that start enabled on a new object.
inline constexpr Int32 kMultiPatchInitialHoles = 10;
// The most seams a build records: seam 250 would put its label pair on the first seam block.
inline constexpr Int32 kMultiPatchMaxSeams = 250;
// The most seams or holes a stored count stands for.
inline constexpr Int32 kMultiPatchMaxStoredCount = 500;

constexpr Int32 MultiPatchCutId(Int32 id, Int32 k)
{
    return id + MULTIPATCH_CUT_STRIDE * k;
}
constexpr Int32 MultiPatchHoleId(Int32 id, Int32 i)
{
    return id + i;
}
constexpr Int32 MultiPatchSeamLabelId(Int32 id, Int32 s)
{
    return id + MULTIPATCH_SEAM_LABEL_STRIDE * s;
}
constexpr Int32 MultiPatchSeamId(Int32 id, Int32 s)
{
    return id + MULTIPATCH_SEAM_STRIDE * s;
}
