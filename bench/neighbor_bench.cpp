// The host's edge adjacency, and the cut's own of the polygons across the sides, on a flat
// grid of n x n quads numbered row by row, as the cut's clean-up and fill see the merged mesh.
#include "host/host.h"
#include "host/mesh/neighbor.h"
#include "multipatch/side_adjacency.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

std::vector<CPolygon> GridPolygons(Int32 n)
{
    const Int32 row = n + 1;
    std::vector<CPolygon> polygons;
    polygons.reserve(static_cast<size_t>(n) * n);
    for (Int32 i = 0; i < n * n; ++i)
    {
        const Int32 p = (i / n) * row + i % n;
        polygons.emplace_back(p, p + 1, p + row + 1, p + row);
    }
    return polygons;
}

void BM_NeighborInit(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0)), row = n + 1;
    const std::vector<CPolygon> polygons = GridPolygons(n);
    for (auto _ : state)
    {
        Neighbor neighbor;
        if (!neighbor.Init(row * row, polygons.data(), n * n))
        {
            state.SkipWithError("the adjacency cannot be built");
            break;
        }
        benchmark::DoNotOptimize(neighbor.GetEdgeCount());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

// With the last row of points listed, as the cut lists its new points.
void BM_SideAdjacencyInit(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0)), row = n + 1;
    const std::vector<CPolygon> polygons = GridPolygons(n);
    for (auto _ : state)
    {
        SideAdjacency adjacency;
        if (!adjacency.Init(row * row, polygons.data(), n * n, row * n))
        {
            state.SkipWithError("the adjacency cannot be built");
            break;
        }
        benchmark::DoNotOptimize(adjacency.Across(0)[1]);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

} // namespace

BENCHMARK(BM_NeighborInit)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SideAdjacencyInit)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
