// The memory-bound floor of a quad patch build: fresh arrays of the mesh's points, polygons
// and UV records from the host allocator, filled with a simple pattern and freed, with no
// geometry behind them.
#include "bench_sizes.h"

#include "host/host.h"

#include <benchmark/benchmark.h>

namespace
{

// Needs n of at least 1, room for (n + 1) * (n + 1) points, and room for n * n polygons and as
// many UV records.
void FillGrid(Int32 n, Vector* points, CPolygon* polygons, UVWStruct* uvs)
{
    const Int32 row = n + 1;
    const Float step = 1.0 / n;
    for (Int32 j = 0; j <= n; ++j)
        for (Int32 i = 0; i <= n; ++i)
            points[j * row + i] = Vector(i * step, j * step, 0);
    for (Int32 j = 0; j < n; ++j)
        for (Int32 i = 0; i < n; ++i)
        {
            // The polygon runs from this corner along its row and back along the next one. With n
            // = 8, row is 9, so i = 2, j = 1 gives a = 11 and the polygon (11, 12, 21, 20).
            const Int32 a = j * row + i;
            polygons[j * n + i] = CPolygon(a, a + 1, a + row + 1, a + row);
            const Vector uv(i * step, j * step, 0);
            uvs[j * n + i] = UVWStruct(uv, uv + Vector(step, 0, 0), uv + Vector(step, step, 0),
                                       uv + Vector(0, step, 0));
        }
}

void BM_BaselineQuad(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0));
    // Widened before multiplying, so the product is formed in 64 bits; n = 256 gives 66049 points.
    const Int64 pointCount = Int64(n + 1) * (n + 1);
    const Int64 polygonCount = Int64(n) * n;
    for (auto _ : state)
    {
        Vector* points = NewMemClear<Vector>(pointCount);
        CPolygon* polygons = NewMemClear<CPolygon>(polygonCount);
        UVWStruct* uvs = NewMemClear<UVWStruct>(polygonCount);
        if (points && polygons && uvs)
            FillGrid(n, points, polygons, uvs);
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(polygons);
        benchmark::DoNotOptimize(uvs);
        // With the pointers escaped above, this makes the stores count as observable, so the
        // compiler cannot drop the fill.
        benchmark::ClobberMemory();
        // Read before the frees, so the check below does not depend on what they leave in the
        // pointers.
        const Bool allocated = points && polygons && uvs;
        DeleteMem(points);
        DeleteMem(polygons);
        DeleteMem(uvs);
        if (!allocated)
        {
            state.SkipWithError("the arrays cannot be allocated");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
    state.counters["points"] = static_cast<double>(pointCount);
}

} // namespace

BENCHMARK(BM_BaselineQuad)->Apply(AddGridSizes)->Unit(benchmark::kMicrosecond);
