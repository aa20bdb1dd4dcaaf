// SplineCage's parameters, read from its container once per operation.
#pragma once

#include "host/host.h"

struct CageSettings
{
    Float tolerance;     // SPLINECAGE_TOLERANCE, 0.0 when absent
    Bool autoBuild;      // SPLINECAGE_AUTOBUILD
    Bool showPatches;    // SPLINECAGE_SHOWPATCHES
    Int32 subdivU;       // SPLINECAGE_SUBDIV_U
    Int32 subdivV;       // SPLINECAGE_SUBDIV_V
    Bool triangleQuads;  // SPLINECAGE_TRIANGLE_QUADS
    Bool autoSubdiv;     // SPLINECAGE_AUTOSUBDIV
    Float segmentLength; // SPLINECAGE_SEGMENTLENGTH
    Bool multiPatch;     // SPLINECAGE_MULTIPATCH
    Bool flip;           // SPLINECAGE_FLIP
};

// The values as stored, absent ones as false, 0 and 0.0.
CageSettings ReadCageSettings(const BaseContainer& bc);

// Whether the checkbox of patch i (from 0) is on; absent reads off.
Bool PatchEnabled(const BaseContainer& bc, Int32 i);
