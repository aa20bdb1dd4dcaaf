// The joint search of a spline cage on the N x N jittered grid, as the build button runs it
// (the used splines collected, then the search), beside the brute-force floor of the search
// it replaces: a scan of the distance between every pair of vertices of different splines.
#include "cage_grid.h"

#include "cage/joint_finding.h"
#include "cage/used_splines.h"

#include <benchmark/benchmark.h>

namespace
{

void AddCageSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int n : {5, 10, 20, 40})
        benchmark->Arg(n);
}

void BM_FindJoints(benchmark::State& state)
{
    CageGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be built");
        return;
    }
    CageJointArray joints;
    Int32 handleCount = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        joints.Clear();
        grid.Restore();
        state.ResumeTiming();
        if (!CollectSplines(grid.cage, grid.splines) ||
            !FindJoints(nullptr, {kCageGridTolerance, grid.cage->GetMg()}, grid.splines, joints,
                        handleCount))
        {
            state.SkipWithError("the joint search failed");
            break;
        }
    }
    state.counters["joints"] = static_cast<double>(handleCount);
}

// Every vertex against every vertex of every later spline, as the pairwise search compares
// them in its first phase: the least such a search costs.
void BM_FindJointsAllPairsScan(benchmark::State& state)
{
    CageGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be built");
        return;
    }
    const Int32 count = grid.splines.GetCount();
    Int64 within = 0;
    for (auto _ : state)
    {
        within = 0;
        for (Int32 u = 0; u < count; ++u)
        {
            const SplineObject* su = grid.splines[u].spline;
            const Matrix mu = su->GetMg();
            for (Int32 v = u + 1; v < count; ++v)
            {
                const SplineObject* sv = grid.splines[v].spline;
                const Matrix mv = sv->GetMg();
                for (Int32 j = 0; j < su->GetPointCount(); ++j)
                {
                    const Vector w = mu * su->GetPointR()[j];
                    for (Int32 k = 0; k < sv->GetPointCount(); ++k)
                        within += (w - mv * sv->GetPointR()[k]).GetLength() <= kCageGridTolerance;
                }
            }
        }
        benchmark::DoNotOptimize(within);
    }
    state.counters["within"] = static_cast<double>(within);
}

} // namespace

BENCHMARK(BM_FindJoints)->Apply(AddCageSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindJointsAllPairsScan)->Apply(AddCageSizes)->Unit(benchmark::kMillisecond);
