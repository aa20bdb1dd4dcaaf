// Measuring a border spline as a build does after the border changed: the spline's evaluator
// is built anew and its length table measured, from a thousand points to a million.
#include "host/host.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A cubic spline of count points along a wavy helix, its steps varying by a factor of 40 from
// one point to the next.
SplineObject* WavyHelix(Int32 count)
{
    SplineObject* spline = SplineObject::Alloc(count, SPLINETYPE::CUBIC);
    if (!spline)
        return nullptr;
    Float a = 0.0;
    for (Int32 i = 0; i < count; ++i)
    {
        a += 0.2 + 0.19 * std::sin(i * 0.7);
        spline->GetPointW()[i] =
            Vector(100 * std::cos(a * 0.01), 100 * std::sin(a * 0.01), 0.3 * a + 5 * std::sin(a));
    }
    spline->Message(MSG_UPDATE);
    return spline;
}

void BM_MeasureBorder(benchmark::State& state)
{
    const Int32 count = static_cast<Int32>(state.range(0));
    BaseObject* spline = WavyHelix(count);
    SplineLengthData* length = SplineLengthData::Alloc();
    if (!spline || !length)
        state.SkipWithError("the spline cannot be allocated");
    else
        for (auto _ : state)
        {
            // A change, so that the measurement cannot copy the table of the one before.
            static_cast<SplineObject*>(spline)->GetPointW()[count / 2].z += 0.5;
            spline->Message(MSG_UPDATE);
            if (!length->Init(static_cast<SplineObject*>(spline), 0, 0))
            {
                state.SkipWithError("the spline cannot be measured");
                break;
            }
            benchmark::DoNotOptimize(length->GetLength());
        }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["points"] = static_cast<double>(count);
    SplineLengthData::Free(length);
    BaseObject::Free(spline);
}

} // namespace

BENCHMARK(BM_MeasureBorder)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
