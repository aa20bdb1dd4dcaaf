// Growing a polygon object by counts computed in 64 bits.
#pragma once

#include "host/scene/object.h"

#include <limits>

// Resizes mesh to the counts (ResizeObject: old elements keep their indices); false, with the
// mesh unchanged, when a count passes the Int32 range or memory is short.
inline Bool GrowMesh(PolygonObject& mesh, Int64 pointCount, Int64 polygonCount)
{
    constexpr Int64 kMost = std::numeric_limits<Int32>::max();
    if (pointCount > kMost || polygonCount > kMost)
        return false;
    return mesh.ResizeObject(static_cast<Int32>(pointCount), static_cast<Int32>(polygonCount));
}
