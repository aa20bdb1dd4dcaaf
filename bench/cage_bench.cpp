// The SplineCage on an N x N grid of cubic splines (N rows and N columns of N points each,
// every vertex jittered by a third of the tolerance): the build button (joints and cells) and
// the edit update (a selected spline's vertex moved, then the cache). The brute-force floor
// beside them is the all-pairs scan of joint_finding_bench.cpp on the same grid.
#include "cage/cage_ids.h"
#include "cage/spline_cage.h"
#include "main/plugin_ids.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

constexpr Float kSpacing = 10.0;
constexpr Float kTolerance = 0.1;

// A fixed sequence of numbers in [-1, 1), so that every run jitters the same way.
class Jitter
{
  public:
    Float Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<Float>(state_ >> 11) / static_cast<Float>(1ULL << 52) - 1.0;
    }
    // A vector of length below a third of the tolerance.
    Vector Offset()
    {
        const Vector v(Next(), Next(), Next());
        const Float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return length > 0.0 ? v * (kTolerance / 3.0 * std::fabs(Next()) / length) : v;
    }

  private:
    UInt64 state_ = 0x2545F4914F6CDD1DULL;
};

class CageScene
{
  public:
    explicit CageScene(Int32 n) : n_(n)
    {
        cage_ = BaseObject::Alloc(ID_SPLINECAGE_OBJECT);
        if (!cage_)
            return;
        doc_.InsertObject(cage_, nullptr, nullptr);
        cage_->GetDataInstance()->SetFloat(SPLINECAGE_TOLERANCE, kTolerance);
        Jitter jitter;
        for (Int32 row = 0; row < n; ++row)
            AddSpline(jitter, [row](Int32 k) { return Vector(k * kSpacing, 0, row * kSpacing); });
        for (Int32 column = 0; column < n; ++column)
            AddSpline(jitter,
                      [column](Int32 k) { return Vector(column * kSpacing, 0, k * kSpacing); });
    }

    Bool Ready() const { return cage_ && splineCount_ == 2 * n_; }
    SplineCage& Data() const { return *cage_->GetNodeData<SplineCage>(); }
    Int32 ExpectedCells() const { return (n_ - 1) * (n_ - 1); }

    // The build button as the attribute manager presses it.
    void PressBuild()
    {
        DescriptionCommand command;
        command._descId = DescID(DescLevel(SPLINECAGE_BUILD, DTYPE_BUTTON, 0));
        cage_->Message(MSG_DESCRIPTION_COMMAND, &command);
    }
    // Takes the build's moves back.
    void UndoBuild() { doc_.DoUndo(); }

    // The middle row selected, as the user selects it before editing.
    void SelectEditedSpline() { doc_.SetActiveObject(Edited()); }
    // Moves the middle vertex of the middle row up or back down, as a drag does.
    void MoveEditedVertex()
    {
        SplineObject* spline = Edited();
        spline->GetPointW()[n_ / 2].y += raised_ ? -1.0 : 1.0;
        raised_ = !raised_;
        spline->Message(MSG_UPDATE);
    }
    void Evaluate() { HostEvaluateDocument(&doc_); }
    const BaseObject* Cache() const { return cage_->GetCache(); }

  private:
    template <typename Place> void AddSpline(Jitter& jitter, Place place)
    {
        SplineObject* spline = SplineObject::Alloc(n_, SPLINETYPE::CUBIC);
        if (!spline)
            return;
        for (Int32 k = 0; k < n_; ++k)
        {
            spline->GetPointW()[k] = place(k) + jitter.Offset();
        }
        spline->Message(MSG_UPDATE);
        doc_.InsertObject(spline, cage_, cage_->GetDownLast());
        ++splineCount_;
    }

    SplineObject* Edited() const
    {
        BaseObject* child = cage_->GetDown();
        for (Int32 i = 0; i < n_ / 2; ++i)
            child = child->GetNext();
        return static_cast<SplineObject*>(child);
    }

    Int32 n_;
    BaseDocument doc_;
    BaseObject* cage_ = nullptr;
    Int32 splineCount_ = 0;
    Bool raised_ = false;
};

void AddCageSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int n : {5, 10, 20, 40})
        benchmark->Arg(n);
}

void BM_CageBuild(benchmark::State& state)
{
    CageScene grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the cage grid cannot be made");
        return;
    }
    for (auto _ : state)
    {
        grid.PressBuild();
        state.PauseTiming();
        const Int32 cells = grid.Data().patches.GetCount();
        grid.UndoBuild();
        state.ResumeTiming();
        if (cells != grid.ExpectedCells())
        {
            state.SkipWithError("the build does not find every cell of the grid");
            return;
        }
    }
    state.counters["cells"] = grid.ExpectedCells();
}

void BM_CageEdit(benchmark::State& state)
{
    CageScene grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the cage grid cannot be made");
        return;
    }
    grid.PressBuild();
    grid.Evaluate();
    grid.SelectEditedSpline();
    if (!grid.Cache() || grid.Data().patches.GetCount() != grid.ExpectedCells())
    {
        state.SkipWithError("the build does not find every cell of the grid");
        return;
    }
    for (auto _ : state)
    {
        grid.MoveEditedVertex();
        grid.Evaluate();
        benchmark::DoNotOptimize(grid.Cache());
    }
    if (!grid.Cache())
        state.SkipWithError("the edit lost the cage's records");
    state.counters["cells"] = grid.ExpectedCells();
}

} // namespace

BENCHMARK(BM_CageBuild)->Apply(AddCageSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CageEdit)->Apply(AddCageSizes)->Unit(benchmark::kMillisecond);
