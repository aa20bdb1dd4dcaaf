// The hole cap on a 256 x 256 grid with one square hole of B border points: the cap stage
// alone (the search for the loop, the walk and the chamfer pass) in mode 1 (2 rings) and in
// mode 2 with chamfer, depth and rim (8 rings), and the whole hole step. The outer border's
// four holes stay unticked.
#include "hole_grid.h"

#include "multipatch/hole_fill.h"
#include "multipatch/multipatch_ids.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr Int32 kCells = 256;

PolygonObject* MakeMesh(const HoleGrid& grid)
{
    PolygonObject* op = PolygonObject::Alloc(static_cast<Int32>(grid.points.size()),
                                             static_cast<Int32>(grid.quads.size()));
    if (!op)
        return nullptr;
    std::copy(grid.points.begin(), grid.points.end(), op->GetPointW());
    std::copy(grid.quads.begin(), grid.quads.end(), op->GetPolygonW());
    return op;
}

void FreeMesh(PolygonObject* mesh)
{
    BaseObject* op = mesh;
    BaseObject::Free(op);
}

// The cap settings with the given ring count (2: mode 1, 8: mode 2 with all its parts); only
// hole 5, the square hole, is ticked.
BaseContainer CapSettings(Int32 rings)
{
    BaseContainer bc;
    bc.SetInt32(MULTIPATCH_CAP_MODE, rings == 8 ? 2 : 1);
    bc.SetFloat(MULTIPATCH_CAP_SIZE, 0.25);
    bc.SetBool(MULTIPATCH_CAP_ANGLE_LIMIT, true);
    bc.SetFloat(MULTIPATCH_CAP_ANGLE, 1.0471975);
    if (rings == 8)
    {
        bc.SetFloat(MULTIPATCH_CAP_CHAMFER, 0.05);
        bc.SetFloat(MULTIPATCH_CAP_DEPTH, 0.1);
        bc.SetFloat(MULTIPATCH_CAP_RIM, 0.05);
    }
    bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, 4), true);
    return bc;
}

void BM_CapHole(benchmark::State& state)
{
    const HoleGrid grid(kCells, static_cast<Int32>(state.range(0)));
    const Int32 rings = static_cast<Int32>(state.range(1));
    BaseDocument* doc = BaseDocument::Alloc();
    for (auto _ : state)
    {
        state.PauseTiming();
        PolygonObject* op = MakeMesh(grid);
        BaseContainer bc = CapSettings(rings);
        Bool capped = false;
        if (op)
        {
            HoleFill fill(doc, op, bc);
            if (fill.Prepare() == HoleFill::Next::Cap)
            {
                state.ResumeTiming();
                capped = fill.Cap();
                state.PauseTiming();
            }
        }
        FreeMesh(op);
        state.ResumeTiming();
        if (!capped)
        {
            state.SkipWithError("the hole is not capped");
            break;
        }
    }
    BaseDocument::Free(doc);
    state.SetItemsProcessed(state.iterations() * grid.holeVertices * rings);
}

void BM_FillHoles(benchmark::State& state)
{
    const HoleGrid grid(kCells, static_cast<Int32>(state.range(0)));
    const Int32 rings = static_cast<Int32>(state.range(1));
    BaseDocument* doc = BaseDocument::Alloc();
    for (auto _ : state)
    {
        state.PauseTiming();
        PolygonObject* op = MakeMesh(grid);
        BaseContainer bc = CapSettings(rings);
        state.ResumeTiming();
        const Bool filled = op && FillHoles(doc, op, bc);
        state.PauseTiming();
        FreeMesh(op);
        state.ResumeTiming();
        if (!filled)
        {
            state.SkipWithError("the hole step fails");
            break;
        }
    }
    BaseDocument::Free(doc);
}

void HoleSizes(benchmark::internal::Benchmark* b)
{
    for (const Int64 rings : {2, 8})
        for (const Int64 border : {32, 64, 128, 256})
            b->Args({border, rings});
}

BENCHMARK(BM_CapHole)->Apply(HoleSizes)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillHoles)->Apply(HoleSizes)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
