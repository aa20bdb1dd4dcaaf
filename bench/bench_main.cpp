// The benchmark runner: the plug-in is set up once, as the host does at start, before any
// benchmark runs.
#include "bench_scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const PluginSession session;
    if (!session.Ready())
    {
        std::fprintf(stderr, "corvella_bench: the plug-in cannot be set up from %s/res\n",
                     CORVELLA_SOURCE_DIR);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
