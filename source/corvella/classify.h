// Small classifications of the objects around a patch.
#pragma once

#include "host/host.h"

enum : Int32
{
    GUIDE_KIND_NONE = 0,
    GUIDE_KIND_SPLINE = 1,
    GUIDE_KIND_POLYGON = 2,
};

// The kind of a guide object. A Null stands for its first child and an Instance for its
// link (one level each); a resolved spline-capable object with a spline form is a spline
// guide. Nothing resolves without a document. Otherwise a polygon object passed in is a
// polygon guide, and anything else none.
Int32 ClassifyGuide(const BaseDocument* doc, BaseObject* op);

// The object's parent when that is a MultiPatch, else null.
BaseObject* GetGroupParent(const BaseObject* op);
