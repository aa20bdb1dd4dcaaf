// A Wavefront OBJ file as the runner writes it, read back into one mesh that MeshFaults can
// check.
#pragma once

#include "support/mesh_validator.h"

#include <string>
#include <vector>

struct ObjMesh
{
    std::vector<std::string> objects; // the names of the "o" lines, in order
    std::vector<Vector> points;
    std::vector<CPolygon> polygons; // 0-based indices; a triangle repeats c as d
    std::vector<UVWStruct> uvs;     // one record per polygon of a face with UVs

    MeshView View() const;
};

// The objects of text as one mesh, their indices continuing across objects as in the file. A
// line that cannot be read leaves its record out, which the counts or MeshFaults then show.
ObjMesh ReadObjMesh(const std::string& text);
