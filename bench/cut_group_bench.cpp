// A cut group on a merged grid: mode 1 cutting along a circle and mode 2 selecting inside it,
// with no region operation, at three grid sizes so that the growth with the mesh shows; and
// two of mode 1's whole-mesh passes alone: the cast index and the fill.
#include "cut_grid.h"

#include "multipatch/cut_polygon_index.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/flood_fill.h"
#include "multipatch/side_adjacency.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void RunCut(benchmark::State& state, Int32 mode)
{
    CutGrid grid(static_cast<Int32>(state.range(0)), mode);
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be made");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        BaseObject* mesh = grid.CopyMesh();
        state.ResumeTiming();
        const Bool cut = grid.Cut(static_cast<PolygonObject*>(mesh));
        state.PauseTiming();
        // The region operations clear the selection; a cut shows in the new polygons.
        const Int32 polygons = static_cast<PolygonObject*>(mesh)->GetPolygonCount();
        const Bool done = cut && (mode != 1 || polygons > grid.Mesh()->GetPolygonCount());
        BaseObject::Free(mesh);
        state.ResumeTiming();
        if (!done)
        {
            state.SkipWithError("the cut group fails or cuts nothing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.Mesh()->GetPolygonCount());
}

void BM_CutAlongOutline(benchmark::State& state)
{
    RunCut(state, 1);
}

void BM_SelectInsideOutline(benchmark::State& state)
{
    RunCut(state, 2);
}

// The cast index of the grid narrowed to the outline, as the cut builds it.
void BM_IndexCastsAlongOutline(benchmark::State& state)
{
    CutGrid grid(static_cast<Int32>(state.range(0)), 1);
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be made");
        return;
    }
    std::vector<CutSample> samples;
    for (const Vector& position : grid.SamplePositions())
        samples.push_back(CutSample{position, Vector(), Vector(), -1, Vector()});
    const PolygonObject* mesh = grid.Mesh();
    CutPolygonIndex index;
    for (auto _ : state)
    {
        index.Init(mesh->GetPointR(), mesh->GetPointCount(), mesh->GetPolygonR(),
                   mesh->GetPolygonCount());
        if (!index.IndexCasts(Vector(0, 0, 1), samples.data(), static_cast<Int32>(samples.size())))
        {
            state.SkipWithError("the index cannot be built");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}

// The fill over the cut grid from its first polygon, outside.
void BM_FloodFillAfterCut(benchmark::State& state)
{
    CutGrid grid(static_cast<Int32>(state.range(0)), 1);
    BaseObject* cut = grid.Ready() ? grid.CopyMesh() : nullptr;
    auto* mesh = static_cast<PolygonObject*>(cut);
    SideAdjacency adjacency;
    const Int32 firstNew = grid.Mesh()->GetPointCount();
    if (!mesh || !grid.Cut(mesh) ||
        !adjacency.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(),
                        firstNew))
    {
        state.SkipWithError("the cut grid cannot be made");
        BaseObject::Free(cut);
        return;
    }
    const Int32 wrap = mesh->GetPointCount() - firstNew - 1;
    std::vector<UChar> flags(mesh->GetPolygonCount());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::fill(flags.begin(), flags.end(), UChar{0});
        flags[0] = CUT_FLAG_VISITED;
        state.ResumeTiming();
        if (!FloodFillInside(mesh->GetPolygonR(), 0, firstNew, wrap, flags.data(), adjacency))
        {
            state.SkipWithError("the fill fails");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
    BaseObject::Free(cut);
}

} // namespace

BENCHMARK(BM_CutAlongOutline)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectInsideOutline)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCastsAlongOutline)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillAfterCut)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
