// The select tool's cursor update, GetCursorInfo and the highlight Draw through the registered
// tool, in a 1280 x 720 top view over a lattice of S cubic splines of 5 points (half across,
// half down) with the cursor in one cell; and, side by side, its floor: the same S x 101
// samples projected through WS and the 12 x S x 100 crossing solves of the rays on plain
// arrays. Trace mode (Ctrl) runs at S = 100.
#include "main/plugin_ids.h"

#include "host/host.h"
#include "host/viewport/tool_events.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr Int32 kWidth = 1280;
constexpr Int32 kHeight = 720;
// The lattice fills most of the view: x from -600 to 600, z from -330 to 330.
constexpr Float kHalfWidth = 600.0;
constexpr Float kHalfHeight = 330.0;
constexpr Int32 kSplinePoints = 5;
constexpr Int32 kSamples = 101;

// Line i of count running across (along x) or down (along z), each point off its line by a
// little, so that the cubic spline bends without leaving its cell row.
std::vector<Vector> LatticeLine(Bool across, Int32 i, Int32 count)
{
    const Float spacing = 2.0 * (across ? kHalfHeight : kHalfWidth) / count;
    const Float at = -(across ? kHalfHeight : kHalfWidth) + (i + 0.5) * spacing;
    std::vector<Vector> points;
    for (Int32 k = 0; k < kSplinePoints; ++k)
    {
        const Float along = -1.0 + 2.0 * k / (kSplinePoints - 1);
        const Float wiggle = 0.1 * spacing * std::sin(1.7 * k + i);
        points.push_back(across ? Vector(along * kHalfWidth, 0, at + wiggle)
                                : Vector(at + wiggle, 0, along * kHalfHeight));
    }
    return points;
}

class LatticeScene
{
  public:
    explicit LatticeScene(Int32 splineCount) : view_(kWidth, kHeight)
    {
        view_.SetOrthographic(PROJECTION_TOP, Vector(), 1.0);
        const Int32 perSide = splineCount / 2;
        for (Bool across : {true, false})
            for (Int32 i = 0; i < perSide; ++i)
                Add(LatticeLine(across, i, perSide));
        // The cell left of and below the middle lines' crossing.
        const Vector a = view_.WS(Vector(LatticeLine(false, perSide / 2 - 1, perSide)[2].x, 0,
                                         LatticeLine(true, perSide / 2 - 1, perSide)[2].z));
        const Vector b = view_.WS(Vector(LatticeLine(false, perSide / 2, perSide)[2].x, 0,
                                         LatticeLine(true, perSide / 2, perSide)[2].z));
        cursor_ = 0.5 * (a + b);
    }
    LatticeScene(const LatticeScene&) = delete;
    LatticeScene& operator=(const LatticeScene&) = delete;

    BaseDocument& Doc() { return doc_; }
    BaseDraw& View() { return view_; }
    Float X() const { return cursor_.x; }
    Float Y() const { return cursor_.y; }
    const std::vector<SplineObject*>& Splines() const { return splines_; }

  private:
    void Add(const std::vector<Vector>& points)
    {
        SplineObject* spline = SplineObject::Alloc(kSplinePoints, SPLINETYPE::CUBIC);
        if (!spline)
            return;
        for (Int32 k = 0; k < kSplinePoints; ++k)
            spline->GetPointW()[k] = points[static_cast<size_t>(k)];
        spline->Message(MSG_UPDATE);
        doc_.InsertObject(spline, nullptr, splines_.empty() ? nullptr : splines_.back());
        splines_.push_back(spline);
    }

    BaseDocument doc_;
    BaseDraw view_;
    Vector cursor_;
    std::vector<SplineObject*> splines_;
};

ToolData* SelectTool()
{
    const PluginEntry* entry = FindPlugin(ID_SELECT_TOOL);
    return entry ? static_cast<ToolData*>(entry->data) : nullptr;
}

// One cursor update as the host runs it: the cursor info, then the highlight drawing.
Int32 UpdateCursor(ToolData& tool, LatticeScene& scene, BaseContainer& data)
{
    BaseContainer bc(BFM_GETCURSORINFO);
    tool.GetCursorInfo(&scene.Doc(), data, &scene.View(), scene.X(), scene.Y(), bc);
    BaseDrawHelp bh(&scene.Doc(), nullptr);
    tool.Draw(&scene.Doc(), data, &scene.View(), &bh, nullptr, TOOLDRAWFLAGS::HIGHLIGHT);
    const Int32 handles = static_cast<Int32>(
        std::count_if(scene.View().GetDrawLog().begin(), scene.View().GetDrawLog().end(),
                      [](const DrawCall& call) { return call.kind == DrawCall::HANDLE; }));
    scene.View().ClearDrawLog();
    HostTakeSpecialEvents();
    HostTakeEvents();
    return handles;
}

void RunCursorUpdate(benchmark::State& state, Int32 qualifier, Int32 expectedPicks)
{
    LatticeScene scene(static_cast<Int32>(state.range(0)));
    ToolData* tool = SelectTool();
    BaseContainer data;
    if (!tool || !tool->InitTool(&scene.Doc(), data, nullptr))
    {
        state.SkipWithError("the select tool is not registered");
        return;
    }
    // A qualifier is read from the mouse action under way.
    if (qualifier)
        HostBeginMouseInput(qualifier);
    Int32 handles = UpdateCursor(*tool, scene, data);
    for (auto _ : state)
        handles = UpdateCursor(*tool, scene, data);
    if (qualifier)
        HostEndMouseInput();
    if (handles != expectedPicks)
        state.SkipWithError("the update did not pick the cell's four borders");
    state.counters["splines"] = static_cast<double>(state.range(0));
}

void BM_CursorUpdate(benchmark::State& state)
{
    RunCursorUpdate(state, QUALIFIER_NONE, 4);
}

void BM_CursorUpdateTrace(benchmark::State& state)
{
    RunCursorUpdate(state, QUALIFIER_CTRL, 4);
}

// The floor of a ray-mode update: each spline's samples projected once, then twelve rays
// solved against every piece, with nothing else.
void BM_CursorUpdateFloor(benchmark::State& state)
{
    LatticeScene scene(static_cast<Int32>(state.range(0)));
    std::vector<Vector> world;
    SplineLengthData* length = SplineLengthData::Alloc();
    for (SplineObject* spline : scene.Splines())
    {
        length->Init(spline, 0, 0);
        for (Int32 i = 0; i < kSamples; ++i)
            world.push_back(spline->GetSplinePoint(length->UniformToNatural(i / 100.0)));
    }
    SplineLengthData::Free(length);
    std::vector<Float> vx(world.size()), vy(world.size());
    const Float rx = scene.X(), ry = scene.Y();
    for (auto _ : state)
    {
        for (size_t i = 0; i < world.size(); ++i)
        {
            const Vector v = scene.View().WS(world[i]);
            vx[i] = v.x;
            vy[i] = v.y;
        }
        Float nearest = 0.0;
        for (Int32 ray = 0; ray < 12; ++ray)
        {
            const Float dx = std::sin(ray * 0.523598776), dy = -std::cos(ray * 0.523598776);
            Float best = 100000.0;
            for (size_t s = 0; s < world.size(); s += kSamples)
                for (size_t i = s + 1; i < s + kSamples; ++i)
                {
                    const Float j = 1.001 * (vx[i] - vx[i - 1]), k = 1.001 * (vy[i] - vy[i - 1]);
                    const Float n = k * dx - dy * j;
                    const Float m = ((ry - vy[i - 1]) * j - (rx - vx[i - 1]) * k) / n;
                    const Float l = (rx - vx[i - 1] + m * dx) / j;
                    if (m >= 0.0 && m < best && l >= -0.0001 && l <= 1.001)
                        best = m;
                }
            nearest += best;
        }
        benchmark::DoNotOptimize(nearest);
    }
    state.counters["splines"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(BM_CursorUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorUpdateFloor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorUpdateTrace)->Arg(100)->Unit(benchmark::kMillisecond);
