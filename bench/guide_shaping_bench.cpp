// The guide shaping of a 64 x 64 patch (4225 points): onto a polygon guide of 10,000 quads
// and toward a 50-point cubic spline guide, each beside the same queries as plain loops.
#include "corvella/guide_shaping.h"
#include "corvella/intersections.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr Int32 kPatchCells = 64;
constexpr Float kPatchSpacing = 10.0;
constexpr Int32 kGuideCells = 100;
constexpr Float kStrength = 0.75;

void FreeObject(BaseObject* op)
{
    BaseObject::Free(op);
}

// The flat patch grid in the plane z = 0, its faces looking up (+z).
struct PatchGrid
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;

    PatchGrid()
    {
        const Int32 row = kPatchCells + 1;
        for (Int32 j = 0; j <= kPatchCells; ++j)
            for (Int32 i = 0; i <= kPatchCells; ++i)
                points.push_back(Vector(i * kPatchSpacing, j * kPatchSpacing, 0));
        for (Int32 j = 0; j < kPatchCells; ++j)
            for (Int32 i = 0; i < kPatchCells; ++i)
                polygons.push_back(CPolygon(j * row + i, j * row + i + 1, (j + 1) * row + i + 1,
                                            (j + 1) * row + i));
    }
};

// A wavy 100 x 100 grid of quads over the patch, partly below it, in shuffled order: the
// first hit in index order is seldom the first a search from the near side would find.
PolygonObject* WavyGuide()
{
    const Int32 row = kGuideCells + 1;
    PolygonObject* guide = PolygonObject::Alloc(row * row, kGuideCells * kGuideCells);
    if (!guide)
        return nullptr;
    const Float extent = kPatchCells * kPatchSpacing + 40.0;
    Vector* points = guide->GetPointW();
    for (Int32 j = 0; j < row; ++j)
        for (Int32 i = 0; i < row; ++i)
        {
            const Float x = -20.0 + extent * i / kGuideCells;
            const Float y = -20.0 + extent * j / kGuideCells;
            points[j * row + i] =
                Vector(x, y, 8.0 + 20.0 * std::sin(x / 90.0) * std::cos(y / 70.0));
        }
    std::vector<CPolygon> quads;
    for (Int32 j = 0; j < kGuideCells; ++j)
        for (Int32 i = 0; i < kGuideCells; ++i)
            quads.push_back(
                CPolygon(j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i));
    std::mt19937 random(5);
    std::shuffle(quads.begin(), quads.end(), random);
    std::copy(quads.begin(), quads.end(), guide->GetPolygonW());
    return guide;
}

// A cubic spline of 50 points winding across the patch a little above it.
SplineObject* WindingGuide()
{
    constexpr Int32 kPoints = 50;
    SplineObject* guide = SplineObject::Alloc(kPoints, SPLINETYPE::CUBIC);
    if (!guide)
        return nullptr;
    const Float extent = kPatchCells * kPatchSpacing;
    for (Int32 i = 0; i < kPoints; ++i)
    {
        const Float s = static_cast<Float>(i) / (kPoints - 1);
        guide->GetPointW()[i] =
            Vector(extent * s, extent * (0.5 + 0.4 * std::sin(6.0 * s)), 30.0 + 10.0 * s);
    }
    guide->Message(MSG_UPDATE);
    return guide;
}

GuideSettings Settings(Float radius)
{
    GuideSettings s;
    s.strength = kStrength;
    s.radius = radius;
    s.direction = 0;
    return s;
}

// The shaping as the patch builds call it, on a fresh copy of the grid.
struct Shaping
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* patch = BaseObject::Alloc(Onull);
    PatchGrid grid;

    ~Shaping()
    {
        BaseDocument::Free(doc);
        FreeObject(patch);
    }

    std::vector<Vector> Run(BaseObject* guide, const GuideSettings& s) const
    {
        std::vector<Vector> points = grid.points;
        ConformToGuide(doc, patch, guide, s, points.data(), grid.polygons.data(),
                       static_cast<Int32>(points.size()), static_cast<Int32>(grid.polygons.size()),
                       kPatchCells, kPatchCells);
        return points;
    }
};

// Each patch point moved onto the first guide polygon in index order its vertical line meets,
// as the plain loop over the polygons reads, the corners transformed for every test.
std::vector<Vector> PlainPolygonShaping(const PatchGrid& grid, const PolygonObject& guide)
{
    const Vector n(0, 0, 1); // the flat patch's mean normal
    const Matrix mg = guide.GetMg();
    const Vector* corners = guide.GetPointR();
    const CPolygon* polygons = guide.GetPolygonR();
    std::vector<Vector> shaped = grid.points;
    for (Vector& p : shaped)
        for (Int32 k = 0; k < guide.GetPolygonCount(); ++k)
        {
            const CPolygon& q = polygons[k];
            Float t, u, v;
            if (IntersectRayTriangle(p, n, mg * corners[q.a], mg * corners[q.b], mg * corners[q.c],
                                     false, t, u, v) ||
                (q.c != q.d && IntersectRayTriangle(p, n, mg * corners[q.a], mg * corners[q.c],
                                                    mg * corners[q.d], false, t, u, v)))
            {
                p = p + (t * kStrength) * n;
                break;
            }
        }
    return shaped;
}

// The nearest of the spline guide's samples for each patch point, with the sampling step the
// shaping takes there, as the plain loop over the samples reads.
Float PlainNearestSamples(const PatchGrid& grid, const SplineObject& guide)
{
    SplineLengthData* length = SplineLengthData::Alloc();
    if (!length || !length->Init(&guide, 0, 0))
    {
        SplineLengthData::Free(length);
        return 0.0;
    }
    const Float step = 2.0 * kPatchSpacing * 0.25 / length->GetLength();
    Float total = 0.0;
    for (const Vector& p : grid.points)
    {
        Float best = 10000.0;
        for (Float t = 0.0; t < 1.0; t += step)
            best = std::min(best,
                            (guide.GetSplinePoint(length->UniformToNatural(t), 0) - p).GetLength());
        total += best;
    }
    SplineLengthData::Free(length);
    return total;
}

void BM_GuidePolygon(benchmark::State& state)
{
    Shaping shaping;
    PolygonObject* guide = WavyGuide();
    if (!guide || !shaping.doc || !shaping.patch)
    {
        state.SkipWithError("the scene cannot be made");
        FreeObject(guide);
        return;
    }
    if (shaping.Run(guide, Settings(0.0)) != PlainPolygonShaping(shaping.grid, *guide))
        state.SkipWithError("the shaping differs from the plain loop");
    for (auto _ : state)
        benchmark::DoNotOptimize(shaping.Run(guide, Settings(0.0)));
    state.SetItemsProcessed(state.iterations() * static_cast<Int64>(shaping.grid.points.size()));
    FreeObject(guide);
}

void BM_GuidePolygonPlain(benchmark::State& state)
{
    Shaping shaping;
    PolygonObject* guide = WavyGuide();
    if (!guide)
    {
        state.SkipWithError("the guide cannot be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPolygonShaping(shaping.grid, *guide));
    state.SetItemsProcessed(state.iterations() * static_cast<Int64>(shaping.grid.points.size()));
    FreeObject(guide);
}

void BM_GuideSpline(benchmark::State& state)
{
    Shaping shaping;
    SplineObject* guide = WindingGuide();
    if (!guide || !shaping.doc || !shaping.patch)
    {
        state.SkipWithError("the scene cannot be made");
        FreeObject(guide);
        return;
    }
    shaping.doc->InsertObject(guide, nullptr, nullptr);
    if (shaping.Run(guide, Settings(120.0)) == shaping.grid.points)
        state.SkipWithError("the spline guide moved nothing");
    for (auto _ : state)
        benchmark::DoNotOptimize(shaping.Run(guide, Settings(120.0)));
    state.SetItemsProcessed(state.iterations() * static_cast<Int64>(shaping.grid.points.size()));
}

void BM_GuideSplinePlain(benchmark::State& state)
{
    Shaping shaping;
    SplineObject* guide = WindingGuide();
    if (!guide)
    {
        state.SkipWithError("the guide cannot be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainNearestSamples(shaping.grid, *guide));
    state.SetItemsProcessed(state.iterations() * static_cast<Int64>(shaping.grid.points.size()));
    FreeObject(guide);
}

} // namespace

BENCHMARK(BM_GuidePolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidePolygonPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideSpline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideSplinePlain)->Unit(benchmark::kMillisecond);
