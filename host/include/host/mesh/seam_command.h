// The seam edge command of the edge selection: the host marks the edges for itself.
#pragma once

#include "host/mesh/modeling.h"

enum : Int32
{
    MCOMMAND_SEAM = 255,
};

// Leaves data.op as it is (the mesh and its selections) and answers true; the container and
// the mode are not read.
Bool RunSeamCommand(ModelingCommandData& data);
