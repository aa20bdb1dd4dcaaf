// Selecting the splines behind a patch object's border children.
#pragma once

#include "host/host.h"

// Selects in doc the spline behind every child of op (all of them, not only the first four):
// a spline object itself, for an Instance the object it links to when GetSplineFromLink
// (doc, that object, not real) gives a spline; other children are passed over. The first
// replaces doc's selection, the others are added to it.
void SelectBorderSplines(BaseDocument* doc, const BaseObject* op);

// Selects the spline behind child k (from 0) of op alone, as above; nothing happens when op
// has no child k or it stands for no spline.
void SelectBorderSpline(BaseDocument* doc, const BaseObject* op, Int32 k);
