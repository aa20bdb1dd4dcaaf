// The UV corners of a patch fitted into its MultiPatch group, and the patch object's axis
// moved to the middle of its corners. Both read the build results of the last builds.
#pragma once

#include "host/host.h"

// Sets the UV corners (1070 to 1077) of patch so that it takes the part of the UV square that
// its world box takes in the box of all its siblings under its MultiPatch parent, along the
// world axes chosen for U (1100, flipped by 1101) and V (1102, flipped by 1103). Both boxes
// start at minimum 10000 and maximum -10000 on every axis, and take the corners of each
// sibling with a successful build (border count 3 or 4) through its global matrix. An axis
// outside 0 to 2 gives start and size 0; a group box of no extent (or of one that is not a
// finite number) along a chosen axis gives start 0 and size 1. Nothing is stored when patch
// has no MultiPatch parent or no successful build of its own.
void FitUvRange(BaseObject* patch);

// Moves the axis of patch (bc its container) to the mean of its corners, 0.25 (A + B + C + D)
// for four borders and 0.3333 (A + B + C) for three, added to its position relative to its
// parent; its first three or four children (those that exist) keep their global matrices.
// Nothing happens without a successful build (border count 3 or 4) or without children.
void CenterPatchAxis(BaseObject* patch, BaseContainer& bc);
