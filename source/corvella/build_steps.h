// The steps that the quad and the triangle build of a patch object share: taking the borders
// from the children clone and the finishing of the mesh.
//
// Every step that can fail answers false (or null) and sets the build's error code, except
// where a failure passes without a code as noted.
#pragma once

#include "corvella/grid.h"
#include "corvella/host_blocks.h"
#include "corvella/patch_settings.h"

#include "host/host.h"

#include <memory>

// Error codes both builds share. The builds add their own from 8 on.
enum : Int32
{
    PATCH_BUILD_OK = 0,
    PATCH_ERROR_NO_BORDERS = 1,    // the clone has no first child
    PATCH_ERROR_BORDER_SPLINE = 2, // a border child does not stand for a spline with points
    PATCH_ERROR_MESH_ALLOC = 3,    // the polygon object cannot be allocated (or is too big)
    PATCH_ERROR_GRID = 4,          // the grid builder fails, or a subdivision count below 1
    PATCH_ERROR_LENGTH_ALLOC = 5,  // the length data cannot be allocated
    PATCH_ERROR_LENGTH_INIT = 6,   // the length data cannot measure a border spline
    PATCH_ERROR_UV_ALLOC = 7,      // the UV buffer cannot be allocated
};

struct PatchMeshDeleter
{
    void operator()(PolygonObject* mesh) const;
};
// The mesh under construction; freed unless the build hands it out.
using PatchMesh = std::unique_ptr<PolygonObject, PatchMeshDeleter>;

// One UV per point (u, v, 0), from the host allocator.
using UvBuffer = HostBlock<Vector>;

// The value truncated towards zero; NaN gives 0 and values beyond Int32 saturate.
Int32 TruncateToInt32(Float value);
// The value clamped into Int32.
Int32 ClampToInt32(Int64 value);

// A polygon object with room for the counts; error 3 when a count lies beyond Int32 or
// memory is short.
PatchMesh AllocPatchMesh(Int64 pointCount, Int64 polygonCount, Int32& error);
// count zeroed UVs; error 7 when memory is short.
UvBuffer AllocUvBuffer(Int64 count, Int32& error);

// Rows of UVs between two edges, accumulated as the builds accumulate them: row j runs from
// l0 + j * leftStep to r0 + j * rightStep, column c at c/n of the way; columns 0 to
// lastColumn go to uv[index(j, c)].
template <typename Index>
void FillUvRows(const Vector& l0, const Vector& leftStep, const Vector& r0, const Vector& rightStep,
                Int32 n, Int32 rows, Int32 lastColumn, Index index, Vector* uv)
{
    Vector left = l0;
    Vector right = r0;
    for (Int32 j = 0; j < rows; ++j)
    {
        const Vector step = (right - left) / n;
        Vector p = left;
        for (Int32 c = 0; c <= lastColumn; ++c, p += step)
            uv[index(j, c)] = p;
        left += leftStep;
        right += rightStep;
    }
}

// The first count children of clone as border splines, written to sides with the hints
// (every other field zero). No first child gives error 1; a missing one of the next
// count - 1 answers false without a code; a child that does not stand for a spline with
// points (a Null for its first child, then an Instance for its link) gives error 2.
Bool ResolveBorders(const BaseDocument* doc, const BaseObject* clone, Int32 count,
                    const BorderHint* hints, PatchSide* sides, Int32& error);

// The last steps of both builds: a UVW tag with one record per polygon from the point UVs
// (uv is released then), the Phong setting of the patch object's first Phong tag, and mesh
// told that it changed. Answers the mesh, handed out of its owner, or null with uvTagError
// when the tag cannot be made.
PolygonObject* FinishPatchMesh(const BaseObject* patch, PatchMesh& mesh, UvBuffer& uv,
                               Int32 uvTagError, Int32& error);
