// The MultiPatch build on k x k patches: merge, seam stage, UVW tag and the first optimize,
// with UVWs and seams on.
#include "patch_grid.h"

#include "multipatch/mesh_build.h"
#include "multipatch/multipatch_ids.h"

#include <benchmark/benchmark.h>

namespace
{

void FreeMesh(PolygonObject* mesh)
{
    BaseObject* op = mesh;
    BaseObject::Free(op);
}

void BM_MultiPatchWeld(benchmark::State& state)
{
    PatchGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the patch grid cannot be made");
        return;
    }
    // A first build records the seams, as every later build finds them again.
    Int32 error = 0;
    PolygonObject* first =
        BuildMultiPatchMesh(grid.Document(), grid.MultiPatchObject(), grid.Clone(), nullptr, error);
    const Bool welded = first && first->GetPointCount() == grid.WeldedPointCount();
    FreeMesh(first);
    if (!welded)
    {
        state.SkipWithError("the build does not weld the grid");
        return;
    }
    for (auto _ : state)
    {
        PolygonObject* mesh = BuildMultiPatchMesh(grid.Document(), grid.MultiPatchObject(),
                                                  grid.Clone(), nullptr, error);
        benchmark::DoNotOptimize(mesh);
        FreeMesh(mesh);
    }
    state.SetItemsProcessed(state.iterations() * grid.WeldedPointCount());
    state.counters["points"] = static_cast<double>(grid.WeldedPointCount());
    state.counters["seams"] =
        grid.MultiPatchObject()->GetDataInstance()->GetInt32(MULTIPATCH_SEAM_COUNT);
}

} // namespace

BENCHMARK(BM_MultiPatchWeld)->Apply(AddPatchGridSizes)->Unit(benchmark::kMicrosecond);
