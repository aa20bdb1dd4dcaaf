// Parameter ids of the patch object. They are stored with the user's documents and read by
// MultiPatch and the creation tools, so they never change.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    // User parameters.
    PATCH_VERSION = 999,
    PATCH_SUBDIV_U = 1000,
    PATCH_SUBDIV_V = 1001,
    PATCH_UPDATE = 1003,
    PATCH_TRIANGLE_QUADS = 1004,
    PATCH_CORNER_STEP = 1005,
    PATCH_SNAP_INSTANCES = 1006,
    PATCH_USE_GROUP_SUBDIV = 1007,
    PATCH_SHOW_LETTERS = 1010,
    PATCH_SHOW_NORMAL = 1011,
    PATCH_SHOW_HANDLES = 1012,
    PATCH_GUIDE = 1018,
    PATCH_GUIDE_STRENGTH = 1020,
    PATCH_GUIDE_RADIUS = 1021,
    PATCH_GUIDE_ONE_SIDED = 1022,
    PATCH_GUIDE_NORMAL_MODE = 1023,
    PATCH_GUIDE_DIRECTION = 1025,
    PATCH_GUIDE_LOCK_ROW_FIRST = 1031,
    PATCH_GUIDE_LOCK_COL_LAST = 1032,
    PATCH_GUIDE_LOCK_COL_FIRST = 1033,
    PATCH_GUIDE_LOCK_ROW_LAST = 1034,
    PATCH_SPACING_RESET_1 = 1050, // to 1053, one per border
    PATCH_SPACING_PAIRED = 1054,
    PATCH_SPACING_1 = 1055, // to 1058: the spacing curve of each border
    PATCH_UV_A_U = 1070,
    PATCH_UV_A_V = 1071,
    PATCH_UV_B_U = 1072,
    PATCH_UV_B_V = 1073,
    PATCH_UV_C_U = 1074,
    PATCH_UV_C_V = 1075,
    PATCH_UV_D_U = 1076,
    PATCH_UV_D_V = 1077,
    PATCH_UV_RESET = 1090,
    PATCH_UV_RECTANGULAR = 1094,
    PATCH_UV_SWAP = 1095,
    PATCH_UV_FLIP_U = 1096,
    PATCH_UV_FLIP_V = 1097,
    PATCH_FIT_AXIS_U = 1100,
    PATCH_FIT_FLIP_U = 1101,
    PATCH_FIT_AXIS_V = 1102,
    PATCH_FIT_FLIP_V = 1103,
    PATCH_FIT_UV = 1110,
    PATCH_GROUP_RANGES = 1159,
    PATCH_RANGE_START_1 = 1160, // border k: 1160 + 2k
    PATCH_RANGE_END_1 = 1161,   // border k: 1161 + 2k
    PATCH_RANGE_RESET = 1168,
    PATCH_REVERSE = 1200,
    PATCH_ROTATE = 1201,
    PATCH_CENTER_AXIS = 1202,
    PATCH_SELECT_BORDERS = 1203,
    PATCH_SELECT_BORDER_1 = 1204, // to 1207
    PATCH_SPLIT = 1210,
    PATCH_SPLIT_DIRECTION = 1211,
    PATCH_SPLIT_INDEX = 1212,
    PATCH_PENDING_COMMAND = 2900,

    // Build results per border k: base + 8k.
    PATCH_BORDER_START = 3000,
    PATCH_BORDER_END = 3001,
    PATCH_BORDER_POINT_COUNT = 3002,
    PATCH_BORDER_LENGTH = 3003,
    PATCH_BORDER_FIRST_POINT = 3004,
    PATCH_BORDER_SECOND_POINT = 3005,
    PATCH_BORDER_LAST_POINT = 3006,
    PATCH_BORDER_STRIDE = 8,

    // One-shot hints per border k: base + 4k.
    PATCH_HINT_START = 3500,
    PATCH_HINT_END = 3501,
    PATCH_HINT_DIRECTION = 3502,
    PATCH_HINT_MODE = 3503,
    PATCH_HINT_STRIDE = 4,

    // Build results of the whole patch.
    PATCH_BORDER_COUNT = 4000,
    PATCH_USED_SUBDIV_U = 4001,
    PATCH_USED_SUBDIV_V = 4002,
    PATCH_QUAD_LAYOUT = 4003,
    PATCH_CENTER = 4005,
    PATCH_NORMAL = 4006,
    PATCH_CORNER_A = 4010, // to 4013 (D)
    PATCH_EDGE_AB = 4015,
    PATCH_EDGE_BC = 4016,
    PATCH_EDGE_CD = 4017,
    PATCH_EDGE_DA = 4018,
};

constexpr Int32 PatchRangeStartId(Int32 k)
{
    return PATCH_RANGE_START_1 + 2 * k;
}
constexpr Int32 PatchRangeEndId(Int32 k)
{
    return PATCH_RANGE_END_1 + 2 * k;
}
constexpr Int32 PatchSpacingId(Int32 k)
{
    return PATCH_SPACING_1 + k;
}
constexpr Int32 PatchBorderId(Int32 base, Int32 k)
{
    return base + PATCH_BORDER_STRIDE * k;
}
constexpr Int32 PatchHintId(Int32 base, Int32 k)
{
    return base + PATCH_HINT_STRIDE * k;
}

// The version text every object writes into its version parameter.
inline constexpr const char* kCorvellaVersionText = "Corvella 3.04.0";
