// The steps that the quad and the triangle build of a patch object share: taking the borders
// from the children clone, the one-shot hints, the UV corners, the per-border and corner
// results written back to the patch object, and the finishing of the mesh.
//
// Every step that can fail answers false (or null) and sets the build's error code, except
// where a failure passes without a code as noted.
#pragma once

#include "corvella/grid.h"
#include "corvella/host_blocks.h"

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

// The first steps of both builds: resets the layout results, resolves the borders and reads
// their hints. False (with the code ResolveBorders gives) when a border is not there.
Bool BeginPatchBuild(const BaseDocument* doc, BaseObject* patch, const BaseObject* clone,
                     Int32 count, Bool roundHints, PatchSide* sides, Int32& error);

// The container of the patch object's MultiPatch parent, or null without one.
const BaseContainer* GetGroupSettings(const BaseObject* patch);

// The UV corners A to D (1070 to 1077, u and v each defaulting to 0), with the flip of u,
// the flip of v and the swap of u and v applied in that order.
void ReadUvCorners(const BaseContainer& bc, Vector corners[4]);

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

// How a build turns the found parameters of a hinted border into its range.
enum class HintRangeStyle
{
    Exact,   // the found parameters as they are
    Widened, // widened by 0.01 at both ends, kept within 0 to 1
};

// Writes the results of borders 0 to count - 1 into the patch object's container, walking
// its own children alongside: the parameters found by the grid (shifted into [0, ...) when
// negative), the consumed hints and the ranges they give, the spline's point count and
// length, and its first, second and last points by the child's global matrix. Error 5 when
// the length data cannot be allocated, error 6 when it cannot measure a border's spline;
// false without a code when the patch object has fewer than count children. The borders
// passed before a failure keep what was written.
Bool WriteBorderResults(BaseObject* patch, const PatchSide* sides, const Float* starts,
                        const Float* ends, Int32 count, HintRangeStyle style, Int32& error);

// Writes the corners (4010 to 4013; three corners repeat C as D), the edges from each corner
// to the next around the patch (from 4015 on; three corners leave 4018 as it was), and the
// normal (4006): unit(AB x AC) scaled by (|AB| + |AC|) / 4.
void WriteCornerResults(BaseContainer& bc, const Vector* corners, Int32 count);

// The last steps of both builds: a UVW tag with one record per polygon from the point UVs
// (uv is released then), the Phong setting of the patch object's first Phong tag, the border
// count and layout flag written, and mesh told that it changed. Answers the mesh, handed
// out of its owner, or null with uvTagError when the tag cannot be made.
PolygonObject* FinishPatchMesh(BaseObject* patch, PatchMesh& mesh, UvBuffer& uv, Int32 borderCount,
                               Bool allQuads, Int32 uvTagError, Int32& error);
