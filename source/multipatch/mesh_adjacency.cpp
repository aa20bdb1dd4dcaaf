/*
 * An optional holds the adjacency, and whether it is filled is the sole record of being built.
 */
#include "multipatch/mesh_adjacency.h"

#include <cassert>

Neighbor* MeshAdjacency::Built(const PolygonObject& op)
{
    if (!neighbours_)
        return nullptr;
    // Compares addresses and counts only, so indices rewritten in place go unnoticed.
    assert(op_ == &op && polygons_ == op.GetPolygonR() && pointCount_ == op.GetPointCount() &&
           polygonCount_ == op.GetPolygonCount());
    (void)op;
    return &*neighbours_;
}

Neighbor* MeshAdjacency::Of(const PolygonObject& op)
{
    if (Neighbor* built = Built(op))
        return built;
    neighbours_.emplace();
    if (!neighbours_->Init(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount(), nullptr))
    {
        // Left filled, it would make Built hand out the failed adjacency.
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
    // The stale op_ and counts can stay, since Built returns before reading them.
    neighbours_.reset();
}
