// The scene the cut benchmarks time: a merged flat grid of n x n unit quads in the XY plane,
// round the origin, and a closed circle of radius 90 round its middle, sampled 64 times,
// linked as cut group 1 of a MultiPatch.
#pragma once

#include "host/host.h"

#include <benchmark/benchmark.h>

#include <vector>

inline constexpr Int32 kCutSamples = 64;
inline constexpr Float kCutRadius = 90.0;

// The grid sizes of the scaling runs: 128, 256 and 512 quads a side.
inline void AddCutGridSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int n : {128, 256, 512})
        benchmark->Arg(n);
}

class CutGrid
{
  public:
    // n quads a side, the cut in the given mode with no region operation. Needs a ready
    // PluginSession.
    CutGrid(Int32 n, Int32 mode);
    ~CutGrid();
    CutGrid(const CutGrid&) = delete;
    CutGrid& operator=(const CutGrid&) = delete;

    Bool Ready() const { return mesh_ != nullptr; }
    Int32 Size() const { return n_; }
    const PolygonObject* Mesh() const { return mesh_; }
    // A copy of the grid for one run, which the caller frees (BaseObject::Free).
    PolygonObject* CopyMesh() const;
    // Runs the cut group on mesh.
    Bool Cut(PolygonObject* mesh);
    // The positions of the outline's samples, as the cut takes them.
    std::vector<Vector> SamplePositions();

  private:
    Int32 n_;
    BaseDocument doc_;
    BaseObject* multipatch_ = nullptr;
    PolygonObject* mesh_ = nullptr;
};
