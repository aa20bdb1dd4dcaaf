// A cut group on a merged grid: mode 1 cutting along a circle and mode 2 selecting inside it,
// with no region operation, at three grid sizes so that the growth with the mesh shows.
#include "cut_grid.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_CutAlongOutline)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectInsideOutline)->Apply(AddCutGridSizes)->Unit(benchmark::kMillisecond);
