// The generators' polygon caches as one Wavefront OBJ file, for --obj.
#pragma once

#include "host/scene/document.h"

#include <string>

// Writes, for every object of doc whose cache is a polygon object (in tree order), "o NAME",
// its cache points in global space (the generator's global matrix times each point) as
// "v x y z", the corners of its UVW tag (if it has one per polygon) as "vt u v", and its
// polygons as "f" lines of 1-based v/vt indices, triangles with three corners. Indices run
// on across objects. False with a reason when the file cannot be written, or, before anything
// is written, when a global point or a UV would not be a finite number (the object named).
bool WriteObjFile(const BaseDocument& doc, const std::string& path, std::string& error);
