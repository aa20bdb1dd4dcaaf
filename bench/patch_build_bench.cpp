// The patch object's whole cache build, as the host runs it after a border moved: the
// evaluation pass, the hierarchy clone and the quad or three-quad build.
#include "bench_scene.h"
#include "bench_sizes.h"

#include <benchmark/benchmark.h>

namespace
{

struct ExpectedMesh
{
    Int64 points;
    Int64 polygons;
};

ExpectedMesh QuadMesh(Int64 n)
{
    return {(n + 1) * (n + 1), n * n};
}

// The default layout of an even n: three quad regions of h x h quads around a centre point.
ExpectedMesh ThreeQuadMesh(Int64 n)
{
    const Int64 h = n / 2;
    return {3 * h * (h + 1) + 1, 3 * h * h};
}

// Every iteration touches a border and evaluates; each must hand out a new cache, or the
// loop timed a cache hit instead of a build. Also counts the host allocations per build.
void RunPatchBuild(benchmark::State& state, const std::vector<BorderPoints>& borders,
                   ExpectedMesh expected)
{
    PatchScene scene(borders, static_cast<Int32>(state.range(0)));
    const PolygonObject* mesh = scene.Evaluate();
    if (!HasCounts(mesh, expected.points, expected.polygons))
    {
        state.SkipWithError("the first build gave no mesh of the expected size");
        return;
    }

    UInt64 lastSerial = mesh->GetSerial();
    Int64 rebuilds = 0;
    const Int64 allocationsBefore = HostAllocationCount();
    for (auto _ : state)
    {
        scene.TouchBorder();
        mesh = scene.Evaluate();
        benchmark::DoNotOptimize(mesh);
        if (mesh && mesh->GetSerial() != lastSerial)
        {
            lastSerial = mesh->GetSerial();
            ++rebuilds;
        }
    }

    if (rebuilds != static_cast<Int64>(state.iterations()))
        state.SkipWithError("an evaluation kept the old cache instead of rebuilding");
    else if (!HasCounts(mesh, expected.points, expected.polygons))
        state.SkipWithError("a rebuild gave no mesh of the expected size");
    const Int64 allocations = HostAllocationCount() - allocationsBefore;
    state.SetItemsProcessed(state.iterations() * expected.points);
    state.counters["points"] = static_cast<double>(expected.points);
    state.counters["allocs"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_PatchBuildQuad(benchmark::State& state)
{
    RunPatchBuild(state, CurvedSquareBorders(), QuadMesh(state.range(0)));
}

void BM_PatchBuildTriangle(benchmark::State& state)
{
    RunPatchBuild(state, CurvedTriangleBorders(), ThreeQuadMesh(state.range(0)));
}

} // namespace

BENCHMARK(BM_PatchBuildQuad)->Apply(AddGridSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatchBuildTriangle)->Apply(AddGridSizes)->Unit(benchmark::kMicrosecond);
