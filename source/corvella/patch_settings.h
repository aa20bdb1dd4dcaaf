// What the patch builds take from the patch object, read in one place before a build: the
// grid settings (corner step, border ranges, spacing curves), the one-shot hints, the
// subdivisions, the UV corners and the guide settings. Below these readers the builds and the
// grid builders work on the values alone.
#pragma once

#include "corvella/grid.h"
#include "corvella/guide_shaping.h"

#include "host/host.h"

// A border's one-shot hint (3500 + 4k to 3503 + 4k); the defaults stand for none.
struct BorderHint
{
    Float start = -1.0;    // corner-search start; below 0: none
    Float end = -1.0;      // corner-search end; below 0: derived from start and direction
    Float direction = 0.0; // sign of the way the border runs along its spline
    Int32 mode = 0;        // corner-search mode of the corner at the border's end
};

// Everything a build reads from the patch object.
struct PatchSettings
{
    GridSettings grid;
    BorderHint hints[4];
    Int32 u = 0; // subdivisions used: u x v for four borders, n in both for three
    Int32 v = 0;
    Bool threeQuads = false; // three borders as three quad regions (only with an even n)
    Vector uvCorners[4];     // UV of corners A to D, with the flips and the swap applied
    GuideSettings guide;
};

// Border k's range (k from 0 to 3) as stored (1160 + 2k, 1161 + 2k, each 0 when absent or
// not finite). A start above the end means the range wraps through 0.
ParamRange ReadBorderRange(const BaseContainer& bc, Int32 k);

// The spacing curve of curve id curveId (1055 to 1058): with paired spacing on (1054), 1057
// and 1058 take the curves of 1055 and 1056, read from their ends backwards. No curve when
// the container holds none under that id. The curve is borrowed from the container: it is
// valid while the container is not changed.
SpacingCurve ReadSpacingCurve(const BaseContainer& bc, Int32 curveId);

// The grid settings of a patch object's container: the corner step (a value that is
// missing or not a finite number above 0 counts as 0.1), the four ranges and the spacing
// curves (borrowed, as above). Without a container the defaults of GridSettings.
GridSettings ReadGridSettings(const BaseContainer* bc);

// What a build of borderCount borders (3 or 4) reads from the patch object and its
// MultiPatch parent. Four borders: the hints' start and end rounded to 0.001; under a
// MultiPatch, u and v (the patch object's own, or the group's when it takes those) times the
// group's factor nudged by 0.0001 and rounded to the nearest whole number, each at least 1.
// Three borders: the hints as stored; n as u but the factor rounded without the nudge, and
// below 1 it is 1 without three quads; three quads only for an even n. A non-finite hint
// value counts as absent. The spacing curves are borrowed, as above.
PatchSettings ReadPatchSettings(const BaseObject& patch, Int32 borderCount);
