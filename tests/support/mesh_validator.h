// One check for every mesh a test gets: the plug-in's caches, the runner's OBJ files, and
// later the merged, cut and capped meshes.
#pragma once

#include "host/host.h"

#include <string>
#include <vector>

// A mesh as plain arrays. uvs is null when the mesh has no UV records; triangles repeat their
// third index as the fourth (c == d).
struct MeshView
{
    const Vector* points = nullptr;
    Int32 pointCount = 0;
    const CPolygon* polygons = nullptr;
    Int32 polygonCount = 0;
    const UVWStruct* uvs = nullptr;
    Int32 uvCount = 0;
};

// What is wrong with the mesh, one line each, empty when it is sound:
// - every polygon index names a point;
// - no polygon repeats a point other than a triangle's c == d;
// - each edge is used by at most two polygons, and by two only in opposite directions;
// - exactly one UV record per polygon (when requireUvs);
// - every point and UV coordinate is finite.
std::vector<std::string> MeshFaults(const MeshView& mesh, bool requireUvs = true);

// The same for a polygon object, with the records of its first UVW tag.
std::vector<std::string> MeshFaults(const PolygonObject& mesh, bool requireUvs = true);
