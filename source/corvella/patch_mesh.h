// The mesh a patch build makes: its allocation, the buffer of its UVs and its finishing.
//
// Every step that can fail answers null and sets the build's error code.
#pragma once

#include "corvella/build_results.h"
#include "corvella/guide_shaping.h"
#include "corvella/host_blocks.h"

#include "host/host.h"

#include <memory>

struct PatchMeshDeleter
{
    void operator()(PolygonObject* mesh) const;
};
// The mesh under construction; freed unless the build hands it out.
using PatchMesh = std::unique_ptr<PolygonObject, PatchMeshDeleter>;

// One UV per point (u, v, 0), from the host allocator.
using UvBuffer = HostBlock<Vector>;

// A polygon object with room for the counts; error 3 when a count lies beyond Int32 or
// memory is short.
PatchMesh AllocPatchMesh(Int64 pointCount, Int64 polygonCount, Int32& error);
// count zeroed UVs; error 7 when memory is short.
UvBuffer AllocUvBuffer(Int64 count, Int32& error);

// The guide step of both builds: when the patch object links a guide (1018), the mesh's points
// are shaped onto it (u, v as ConformToGuide takes them).
void ShapeToGuide(const BaseDocument* doc, const BaseObject* patch, const GuideSettings& settings,
                  PolygonObject& mesh, Int32 u, Int32 v);

// The last steps of both builds, on a mesh with its polygons and uv with one UV per point: a
// UVW tag with one record per polygon from the point UVs (uv is released then), the Phong
// setting of the patch object's first Phong tag, mesh told that it changed, and found marked
// as a successful build of borderCount borders, all quads or not. Answers the mesh, handed
// out of its owner, or null with uvTagError when the tag cannot be made.
PolygonObject* FinishPatchMesh(const BaseObject* patch, PatchMesh& mesh, UvBuffer& uv,
                               Int32 borderCount, Bool allQuads, Int32 uvTagError,
                               PatchResults& found, Int32& error);
