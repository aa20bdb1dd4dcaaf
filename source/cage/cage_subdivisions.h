// The subdivisions of a cell's patch, from the cage's settings or from the cell's side
// lengths and the target segment length. Shared by the preview and the created patches.
#pragma once

#include "cage/cage_settings.h"
#include "cage/spline_cage.h"

struct CageSubdivisions
{
    Int32 u;
    Int32 v;
};

// With automatic subdivisions off, or a target length that is not a finite number above 0:
// the settings' U and V. Otherwise, four sides: U from sides 0 and 2, V from sides 1 and 3,
// each floor(mean length / L + 0.5); three sides: U = floor(third of the length sum / L +
// 0.5) and the settings' V. Every such count is at least 2 and at most the Int32 maximum
// (a count too large for a grid then fails there). Neither the reversal of a patch nor the
// even U of the three-quad layout is applied here.
CageSubdivisions PatchSubdivisions(const CagePatch& patch, const CageSettings& settings);
