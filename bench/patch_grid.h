// The MultiPatch the weld benchmarks time: k x k quad patches of 32 x 32 cells in a square,
// neighbours sharing their border rows exactly. The patches are made directly, as their
// builds leave them (build results, border children, a mesh with a UVW tag), with no spline
// behind them, and so is the clone of them that the MultiPatch builds from.
#pragma once

#include "host/host.h"

#include <benchmark/benchmark.h>

#include <vector>

inline constexpr Int32 kGridPatchCells = 32;

// The patches a side the weld benchmarks run at: 4, 16 and 64 patches.
inline void AddPatchGridSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int k : {2, 4, 8})
        benchmark->Arg(k);
}

class PatchGrid
{
  public:
    // k patches a side; UVWs and seams on. Needs a ready PluginSession.
    explicit PatchGrid(Int32 k);
    ~PatchGrid();
    PatchGrid(const PatchGrid&) = delete;
    PatchGrid& operator=(const PatchGrid&) = delete;

    BaseDocument* Document() { return &doc_; }
    BaseObject* MultiPatchObject() { return multipatch_; }
    // The clone of the children as polygons: a Null holding one patch mesh each, in order.
    BaseObject* Clone() { return clone_; }
    // Whether every part was made.
    Bool Ready() const { return clone_ != nullptr; }

    // The points once welded: (32k + 1)^2.
    Int64 WeldedPointCount() const;
    // The patch meshes as one unwelded soup: their points in turn and their quads on them.
    std::vector<Vector> SoupPoints() const;
    std::vector<CPolygon> SoupQuads() const;

  private:
    Int32 k_;
    BaseDocument doc_;
    BaseObject* multipatch_ = nullptr;
    BaseObject* clone_ = nullptr;
};
