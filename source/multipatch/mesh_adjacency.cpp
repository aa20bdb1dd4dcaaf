#include "multipatch/mesh_adjacency.h"

#include <cassert>

Neighbor* MeshAdjacency::Of(const PolygonObject& op)
{
    if (neighbours_)
    {
        assert(op_ == &op && polygons_ == op.GetPolygonR() && pointCount_ == op.GetPointCount() &&
               polygonCount_ == op.GetPolygonCount());
        return &*neighbours_;
    }
    neighbours_.emplace();
    if (!neighbours_->Init(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount(), nullptr))
    {
        neighbours_.reset();
        return nullptr;
    }
    op_ = &op;
    polygons_ = op.GetPolygonR();
    pointCount_ = op.GetPointCount();
    polygonCount_ = op.GetPolygonCount();
    return &*neighbours_;
}

void MeshAdjacency::Forget()
{
    neighbours_.reset();
}
