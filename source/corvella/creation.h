// A patch object created from the host's menu takes the selected splines as its borders.
#pragma once

#include "host/host.h"

// Sets up patch (not null), just created from the menu in doc: gives it a Phong tag with a
// 60 degree angle limit whatever is selected; then, when at least three of doc's active
// objects are spline objects (Instances and others do not count), takes the first four of them
// in selection order, puts them into loop order (OrderBorderSplines; the selection order stays
// when that fails) and gives patch an Instance of each as its first children, in that order,
// leaving the splines where they are. When every Instance was made and
// PatchToolSettings::autoRename is on, names patch with BuildPatchName. Any failure ends the
// set-up; what was made stays. Adds no undo step. Without doc nothing happens.
void SetUpMenuCreatedPatch(BaseDocument* doc, BaseObject* patch);
