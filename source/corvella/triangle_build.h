// The cache of a patch object with three borders: one polygon object with n intervals along
// every border, as a triangle grid or, with PATCH_TRIANGLE_QUADS and an even n, as three
// quad regions meeting at a centre point; with a UVW tag, the patch object's Phong setting
// and the build results that other objects read from the patch object's container.
#pragma once

#include "corvella/build_errors.h"

#include "host/host.h"

enum : Int32
{
    TRIANGLE_ERROR_STOPPED = 8, // the build thread asked to stop
    TRIANGLE_ERROR_UVW_TAG = 9, // the UVW tag cannot be created
};

// Builds the mesh from the borders in clone (the hierarchy clone of the patch object's
// children as splines; not changed, the caller frees it); patch and clone must be given. n comes
// from the patch object's U subdivisions, scaled by the factor of a MultiPatch parent. The patch
// object's container is read once before the build, and what the build found is written back once
// at its end (build_results.h), also after a failure; its border count and layout flag read 0
// unless the build succeeds. The thread's break flag, when there is a thread, is tested once after
// the UVs. Answers the mesh, or null with error set to the code of the failure
// (build_errors.h and above); error stays as it was when clone has fewer than three children
// or the patch object fewer than three of its own.
PolygonObject* BuildTrianglePatch(BaseDocument* doc, BaseObject* patch, BaseObject* clone,
                                  BaseThread* thread, Int32& error);
