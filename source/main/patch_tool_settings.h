// The process-wide defaults for new patches. Never stored; every start of the host begins
// with all fields zero until PluginStart writes the defaults. No lock guards it: it is
// written at start-up and later only by the select tool's dialog.
#pragma once

#include "host/core/types.h"

struct PatchToolSettings
{
    Int32 subdivU;
    Int32 subdivV;
    Bool triangleQuads;    // a new three-sided patch is built as three quad regions
    Bool autoRename;       // name a patch made from splines after its borders
    Int32 nameLength;      // characters taken from each border's name
    Char nameSeparator[2]; // one 7-bit character and its terminating zero
};

extern PatchToolSettings g_patchToolSettings;

// Writes the defaults: 8, 8, true, true, 6, ">".
void WritePatchToolDefaults();
