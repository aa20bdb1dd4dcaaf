// The MultiPatch build on k x k patches: merge, seam stage, UVW tag and the first optimize,
// with UVWs and seams on. The seams a build finds start switched off; a second variant
// switches them all on, so that the seam edges are selected and the seam mode runs.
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

// Times the build on the grid, after a first build that records the seams (every later build
// finds them again); with seamEdges, every recorded seam is then switched on.
void TimeBuild(benchmark::State& state, Bool seamEdges)
{
    PatchGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the patch grid cannot be made");
        return;
    }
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
    BaseContainer& bc = *grid.MultiPatchObject()->GetDataInstance();
    const Int32 seams = bc.GetInt32(MULTIPATCH_SEAM_COUNT);
    for (Int32 s = 0; seamEdges && s < seams; ++s)
        bc.SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, s), true);
    for (auto _ : state)
    {
        PolygonObject* mesh = BuildMultiPatchMesh(grid.Document(), grid.MultiPatchObject(),
                                                  grid.Clone(), nullptr, error);
        benchmark::DoNotOptimize(mesh);
        FreeMesh(mesh);
    }
    state.SetItemsProcessed(state.iterations() * grid.WeldedPointCount());
    state.counters["points"] = static_cast<double>(grid.WeldedPointCount());
    state.counters["seams"] = seams;
}

void BM_MultiPatchWeld(benchmark::State& state)
{
    TimeBuild(state, false);
}

void BM_MultiPatchWeldSeamEdges(benchmark::State& state)
{
    TimeBuild(state, true);
}

} // namespace

BENCHMARK(BM_MultiPatchWeld)->Apply(AddPatchGridSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiPatchWeldSeamEdges)->Apply(AddPatchGridSizes)->Unit(benchmark::kMicrosecond);
