// The anchor a user would pick instead of the patch object: OpenCASCADE's Coons fill of four
// B-spline borders through the same points, sampled on the patch's grid.
#include "bench_scene.h"
#include "bench_sizes.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomFill_BSplineCurves.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{

using BorderCurves = std::array<Handle(Geom_BSplineCurve), 4>;

// A cubic B-spline interpolating the border points; null when OpenCASCADE refuses them.
Handle(Geom_BSplineCurve) InterpolateBorder(const BorderPoints& points)
{
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, kBorderPointCount);
    for (Int32 i = 0; i < kBorderPointCount; ++i)
        through->SetValue(i + 1, gp_Pnt(points[i].x, points[i].y, points[i].z));
    GeomAPI_Interpolate interpolate(through, Standard_False, Precision::Confusion());
    interpolate.Perform();
    return interpolate.IsDone() ? interpolate.Curve() : Handle(Geom_BSplineCurve)();
}

// The borders already run head to tail around the square, so none needs reversing.
Bool InterpolateBorders(const std::vector<BorderPoints>& borders, BorderCurves& curves)
{
    for (size_t k = 0; k < curves.size(); ++k)
    {
        curves[k] = InterpolateBorder(borders[k]);
        if (curves[k].IsNull())
            return false;
    }
    return true;
}

Handle(Geom_BSplineSurface) CoonsFill(const BorderCurves& curves)
{
    GeomFill_BSplineCurves fill(curves[0], curves[1], curves[2], curves[3], GeomFill_CoonsStyle);
    return fill.Surface();
}

// (n + 1)^2 points, evenly spaced over the surface's parameter range, row by row.
void SampleGrid(const Handle(Geom_BSplineSurface) & surface, Int32 n, gp_Pnt* out)
{
    Standard_Real u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    for (Int32 j = 0; j <= n; ++j)
    {
        const Standard_Real v = v0 + (v1 - v0) * j / n;
        for (Int32 i = 0; i <= n; ++i)
            surface->D0(u0 + (u1 - u0) * i / n, v, *out++);
    }
}

// Whether every border corner is a corner of the filled surface.
Bool CornersMatch(const Handle(Geom_BSplineSurface) & surface,
                  const std::vector<BorderPoints>& borders)
{
    constexpr Standard_Real kTolerance = 1e-6;
    Standard_Real u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    const gp_Pnt corners[4] = {surface->Value(u0, v0), surface->Value(u1, v0),
                               surface->Value(u1, v1), surface->Value(u0, v1)};
    for (const BorderPoints& border : borders)
    {
        const gp_Pnt start(border[0].x, border[0].y, border[0].z);
        Bool found = false;
        for (const gp_Pnt& corner : corners)
            found = found || corner.Distance(start) < kTolerance;
        if (!found)
            return false;
    }
    return true;
}

// The curves and a first fill outside the timed loop: OpenCASCADE reports bad input by
// exception, which ends here as a skipped benchmark.
Bool PrepareCoons(const std::vector<BorderPoints>& borders, BorderCurves& curves,
                  const char*& failure)
{
    try
    {
        if (!InterpolateBorders(borders, curves))
            failure = "a border cannot be interpolated";
        else if (!CornersMatch(CoonsFill(curves), borders))
            failure = "the Coons surface misses a border corner";
        else
            return true;
    }
    catch (const Standard_Failure&)
    {
        failure = "OpenCASCADE refused the borders";
    }
    return false;
}

void BM_OcctCoonsQuad(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0));
    const Int64 pointCount = Int64(n + 1) * (n + 1);
    const std::vector<BorderPoints> borders = CurvedSquareBorders();
    BorderCurves curves;
    const char* failure = nullptr;
    if (!PrepareCoons(borders, curves, failure))
    {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state)
    {
        const Handle(Geom_BSplineSurface) surface = CoonsFill(curves);
        std::vector<gp_Pnt> samples(static_cast<size_t>(pointCount));
        SampleGrid(surface, n, samples.data());
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
    state.counters["points"] = static_cast<double>(pointCount);
}

} // namespace

BENCHMARK(BM_OcctCoonsQuad)->Apply(AddGridSizes)->Unit(benchmark::kMicrosecond);
