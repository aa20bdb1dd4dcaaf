// The cache of a patch object with four borders: one polygon object of (u+1)(v+1) points and
// u x v quads between the borders, with a UVW tag, the patch object's Phong setting, and the
// build results that other objects read from the patch object's container.
#pragma once

#include "corvella/build_errors.h"

#include "host/host.h"

enum : Int32
{
    QUAD_ERROR_UVW_TAG = 8, // the UVW tag cannot be created
};

// Builds the mesh from the borders in clone (the hierarchy clone of the patch object's
// children as splines; not changed, the caller frees it); patch and clone must be given. The
// subdivisions come from the patch object, scaled by the factor of a MultiPatch parent. The patch
// object's container is read once before the build, and what the build found is written back once
// at its end (build_results.h), also after a failure; its border count and layout flag read 0
// unless the build succeeds. The thread is not used. Answers the mesh, or null with error set to
// the code of the failure (build_errors.h and above); error stays as it was when clone has fewer
// than four children or the patch object fewer than four of its own.
PolygonObject* BuildQuadPatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                              BaseThread* thread, Int32& error);
