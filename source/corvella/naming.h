// The automatic name of a patch made from splines.
#pragma once

#include "host/host.h"

// The names of objects[0] to objects[count - 1] (none null), each cut to its first
// PatchToolSettings::nameLength characters (a whole shorter name; none for a length of 0 or
// less), joined by PatchToolSettings::nameSeparator read as 7-bit text. With the defaults,
// splines named Spline.1, Curve and Border left give Spline>Curve>Border.
String BuildPatchName(const BaseObject* const* objects, Int32 count);
