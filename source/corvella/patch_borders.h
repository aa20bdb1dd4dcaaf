// The borders of a patch build: the children of the hierarchy clone as border splines.
#pragma once

#include "corvella/grid.h"
#include "corvella/patch_settings.h"

#include "host/host.h"

// The first count (3 or 4) children of clone as border splines, written to sides with the hints
// (every other field zero). No first child gives error 1; a missing one of the next
// count - 1 answers false without a code; a child that does not stand for a spline with
// points (a Null for its first child, then an Instance for its link) gives error 2.
Bool ResolveBorders(const BaseDocument* doc, const BaseObject* clone, Int32 count,
                    const BorderHint* hints, PatchSide* sides, Int32& error);
