// Tracing the cells of a spline cage: an N x N grid of cubic splines (N horizontal, N
// vertical, N points each, the vertices jittered by a third of the joint tolerance), with the
// joint records the joint search leaves for it (one vertex joint per crossing).
#include "cage/cell_tracing.h"
#include "cage/joint_sort.h"

#include "host/host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr Float kSpacing = 10.0;
constexpr Float kTolerance = 0.1;

struct SplineDeleter
{
    void operator()(SplineObject* spline) const
    {
        BaseObject* op = spline;
        BaseObject::Free(op);
    }
};
using SplinePtr = std::unique_ptr<SplineObject, SplineDeleter>;

struct LengthDeleter
{
    void operator()(SplineLengthData* data) const { SplineLengthData::Free(data); }
};

// A repeatable jitter in [-tolerance / 3, tolerance / 3].
Float Jitter(UInt32& state)
{
    state = state * 1664525u + 1013904223u;
    return ((state >> 8) / 16777216.0 * 2.0 - 1.0) * kTolerance / 3.0;
}

class CageGrid
{
  public:
    explicit CageGrid(Int32 n) : n_(n)
    {
        UInt32 state = 77;
        for (Int32 s = 0; s < 2 * n; ++s)
        {
            SplinePtr spline(SplineObject::Alloc(n, SPLINETYPE::CUBIC));
            if (!spline)
                return;
            for (Int32 k = 0; k < n; ++k)
            {
                const Float along = k * kSpacing + Jitter(state);
                const Float across = (s % n) * kSpacing + Jitter(state);
                spline->GetPointW()[k] = s < n ? Vector(along, across, Jitter(state))
                                               : Vector(across, along, Jitter(state));
            }
            spline->Message(MSG_UPDATE);
            objects_.push_back(std::move(spline));
        }
        ready_ = AddRecords();
    }

    Bool Ready() const { return ready_; }
    CageJointArray& Joints() { return joints_; }
    const CageSplineArray& Splines() const { return splines_; }

  private:
    // Row i meets column j in joint i * n + j + 1, at row vertex j and column vertex i, as
    // the joint search numbers them, each vertex at its uniform parameter; the list sorted
    // by id, as the search leaves it.
    Bool AddRecords()
    {
        std::vector<std::vector<Float>> t(2 * n_);
        for (Int32 s = 0; s < 2 * n_; ++s)
        {
            std::unique_ptr<SplineLengthData, LengthDeleter> length(SplineLengthData::Alloc());
            CageSpline* record = splines_.AppendNew();
            if (!length || !record || !length->Init(objects_[s].get(), 0, 0))
                return false;
            record->spline = objects_[s].get();
            record->length = length->GetLength();
            for (Int32 k = 0; k < n_; ++k)
                t[s].push_back(length->NaturalToUniform(static_cast<Float>(k) / (n_ - 1)));
        }
        for (Int32 i = 0; i < n_; ++i)
            for (Int32 j = 0; j < n_; ++j)
            {
                const Vector a = objects_[i]->GetPointR()[j];
                const Vector b = objects_[n_ + j]->GetPointR()[i];
                const Vector middle = (a + b) * 0.5;
                const Int32 id = i * n_ + j + 1;
                if (!AddJoint({id, i, j, t[i][j], middle}) ||
                    !AddJoint({id, n_ + j, i, t[n_ + j][i], middle}))
                    return false;
            }
        SortJointsById(joints_);
        return true;
    }

    Bool AddJoint(const CageJoint& joint)
    {
        CageJoint* record = joints_.AppendNew();
        if (record)
            *record = joint;
        return record != nullptr;
    }

    Int32 n_;
    Bool ready_ = false;
    std::vector<SplinePtr> objects_;
    CageSplineArray splines_;
    CageJointArray joints_;
};

void BM_FindPatches(benchmark::State& state)
{
    const Int32 n = static_cast<Int32>(state.range(0));
    CageGrid grid(n);
    CagePatchArray patches;
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be set up");
        return;
    }
    for (auto _ : state)
    {
        FindPatches(grid.Joints(), grid.Splines(), patches);
        benchmark::DoNotOptimize(patches.GetCount());
    }
    if (patches.GetCount() != (n - 1) * (n - 1))
        state.SkipWithError("the grid gave another number of cells");
    state.counters["cells"] = static_cast<double>(patches.GetCount());
    state.counters["records"] = static_cast<double>(grid.Joints().GetCount());
}

} // namespace

BENCHMARK(BM_FindPatches)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
