// The grid sizes the patch-sized benchmarks run at: the default patch (8 x 8), the sizes most
// patches stay below, and two large ones. The patch build, its anchor and the baseline each
// run at all of them, so that every size has its ratios.
#pragma once

#include <benchmark/benchmark.h>

inline void AddGridSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int n : {8, 16, 32, 64, 256})
        benchmark->Arg(n);
}
