// Parameter ids of MultiPatch; more join with MultiPatch itself. They are stored with the
// user's documents and read by the patch objects below a MultiPatch, so they never change.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    MULTIPATCH_SUBDIV_U = 1020,      // Int32: U subdivisions for every patch of the group
    MULTIPATCH_SUBDIV_V = 1021,      // Int32: V subdivisions
    MULTIPATCH_SUBDIV_FACTOR = 1035, // Float: scales the subdivisions of every patch
};
