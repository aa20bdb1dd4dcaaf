// The host's optimize command on the two meshes the MultiPatch build hands it most: the merged
// patches before the weld (k x k patches of 32 x 32 unit quads, every shared border point
// doubled) and a welded flat grid of n x n unit quads at half-integer coordinates, as the cut
// clean-up sees it; and that grid with its points moved off the lattice, as modelled meshes
// have them, so that most points lie near a side of the search cells. All with UVWs, tolerance
// 0.01, points, polygons and unused points.
#include "host/host.h"
#include "host/mesh/optimize.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr Int32 kPatchCells = 32;

struct Quads
{
    PolygonObject* mesh = nullptr;
    Int32 at = 0; // the next polygon to write
};

PolygonObject* AllocWithUvws(Int32 pointCount, Int32 polygonCount)
{
    PolygonObject* mesh = PolygonObject::Alloc(pointCount, polygonCount);
    if (mesh && !mesh->MakeVariableTag(Tuvw, polygonCount))
    {
        BaseObject* op = mesh;
        BaseObject::Free(op);
        return nullptr;
    }
    return mesh;
}

// n x n unit quads from origin, points from first on, row by row.
void AddSheet(PolygonObject& mesh, Int32 firstPoint, Int32 firstPolygon, Int32 n,
              const Vector& origin)
{
    const Int32 row = n + 1;
    Vector* points = mesh.GetPointW() + firstPoint;
    for (Int32 y = 0; y < row; ++y)
        for (Int32 x = 0; x < row; ++x)
            points[y * row + x] = origin + Vector(x, y, 0);
    CPolygon* polygons = mesh.GetPolygonW() + firstPolygon;
    UVWHandle uvws = static_cast<VariableTag*>(mesh.GetTag(Tuvw))->GetDataAddressW();
    for (Int32 i = 0; i < n * n; ++i)
    {
        const Int32 p = firstPoint + (i / n) * row + i % n;
        polygons[i] = CPolygon(p, p + 1, p + row + 1, p + row);
        const Vector uv(i % n, i / n, 0);
        UVWTag::Set(
            uvws, firstPolygon + i,
            UVWStruct(uv, uv + Vector(1, 0, 0), uv + Vector(1, 1, 0), uv + Vector(0, 1, 0)));
    }
}

PolygonObject* MakePatchSoup(Int32 k)
{
    const Int32 patchPoints = (kPatchCells + 1) * (kPatchCells + 1);
    const Int32 patchPolygons = kPatchCells * kPatchCells;
    PolygonObject* mesh = AllocWithUvws(k * k * patchPoints, k * k * patchPolygons);
    for (Int32 j = 0; mesh && j < k; ++j)
        for (Int32 i = 0; i < k; ++i)
        {
            const Int32 patch = j * k + i;
            AddSheet(*mesh, patch * patchPoints, patch * patchPolygons, kPatchCells,
                     Vector(i * kPatchCells, j * kPatchCells, 0));
        }
    return mesh;
}

PolygonObject* MakeGrid(Int32 n)
{
    PolygonObject* mesh = AllocWithUvws((n + 1) * (n + 1), n * n);
    if (mesh)
        AddSheet(*mesh, 0, 0, n, Vector(-n / 2.0 + 0.5, -n / 2.0 + 0.5, 0));
    return mesh;
}

// MakeGrid with each point moved by up to 0.4 along x and y and 0.3 along z, by a fixed
// scatter.
PolygonObject* MakeScatteredGrid(Int32 n)
{
    PolygonObject* mesh = MakeGrid(n);
    if (!mesh)
        return nullptr;
    Vector* points = mesh->GetPointW();
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
    {
        // The y scatter's product wraps as a 32-bit number, done unsigned so that it is defined.
        const Int32 wrapped = static_cast<Int32>(static_cast<UInt32>(i) * 104729u);
        points[i] += Vector(0.4 * ((i * 7919) % 1000) / 1000.0, 0.4 * (wrapped % 997) / 997.0,
                            0.3 * ((i * 31) % 101) / 101.0);
    }
    return mesh;
}

void TimeOptimize(benchmark::State& state, PolygonObject* source, Int32 pointsAfter)
{
    if (!source)
    {
        state.SkipWithError("the mesh cannot be made");
        return;
    }
    BaseContainer bc;
    bc.SetFloat(MDATA_OPTIMIZE_TOLERANCE, 0.01);
    bc.SetBool(MDATA_OPTIMIZE_POINTS, true);
    bc.SetBool(MDATA_OPTIMIZE_POLYGONS, true);
    bc.SetBool(MDATA_OPTIMIZE_UNUSEDPOINTS, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* mesh = static_cast<BaseObject*>(source->GetClone(0));
        state.ResumeTiming();
        ModelingCommandData cd;
        cd.op = mesh;
        cd.bc = &bc;
        const Bool done = RunOptimizeCommand(cd);
        state.PauseTiming();
        const Bool welded =
            done && static_cast<PolygonObject*>(mesh)->GetPointCount() == pointsAfter;
        BaseObject::Free(mesh);
        state.ResumeTiming();
        if (!welded)
        {
            state.SkipWithError("the optimize fails or merges wrongly");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * source->GetPointCount());
    BaseObject* op = source;
    BaseObject::Free(op);
}

void BM_OptimizePatchSoup(benchmark::State& state)
{
    const Int32 k = static_cast<Int32>(state.range(0));
    const Int32 row = k * kPatchCells + 1;
    TimeOptimize(state, MakePatchSoup(k), row * row);
}

void BM_OptimizeGrid(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0));
    TimeOptimize(state, MakeGrid(n), (n + 1) * (n + 1));
}

void BM_OptimizeScatteredGrid(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0));
    TimeOptimize(state, MakeScatteredGrid(n), (n + 1) * (n + 1));
}

} // namespace

BENCHMARK(BM_OptimizePatchSoup)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeGrid)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeScatteredGrid)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
