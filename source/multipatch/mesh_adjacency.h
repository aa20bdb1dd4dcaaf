// The host's adjacency of the mesh a MultiPatch build is making, built when a step first asks
// for it and handed on to the later steps for as long as the mesh stays as it was, so that
// steps in a row that only read the mesh do not each analyse it again.
#pragma once

#include "host/host.h"

#include <optional>

class MeshAdjacency
{
  public:
    MeshAdjacency() = default;
    MeshAdjacency(const MeshAdjacency&) = delete;
    MeshAdjacency& operator=(const MeshAdjacency&) = delete;

    // The adjacency of op's polygons (all of them) on its points as they are now: built on
    // the first call after construction or Forget, then the same. Needs the same op on every
    // call until Forget, its points and polygons unchanged since the build. Null when the
    // host cannot build it; the next call then tries again.
    Neighbor* Of(const PolygonObject& op);

    // The adjacency if it is built (for op, which must be unchanged since), else null; builds
    // nothing.
    Neighbor* Built(const PolygonObject& op);

    // The mesh changed (or another one follows): the adjacency goes, the next call builds
    // again.
    void Forget();

  private:
    std::optional<Neighbor> neighbours_; // while built
    // What it was built on.
    const PolygonObject* op_ = nullptr;
    const CPolygon* polygons_ = nullptr;
    Int32 pointCount_ = 0;
    Int32 polygonCount_ = 0;
};
