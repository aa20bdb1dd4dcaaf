#include "multipatch/region_selection.h"

#include "corvella/grid.h"
#include "corvella/host_blocks.h"
#include "multipatch/cut_polygon_index.h"
#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/side_adjacency.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

constexpr Int32 kRetries = 10; // tries from 0.9 of the way to the reference down to it

// The mesh as the mode reads it.
struct MeshArrays
{
    const Vector* points;
    const CPolygon* polygons;
    Int32 pointCount;
    Int32 polygonCount;
    const CutPolygonIndex* index; // the polygons seen along the projection direction
};

// RayCastPolygons over all polygons along the projection direction.
Bool CastLine(const MeshArrays& mesh, const Vector& origin, Vector& hit, Int32& polygon)
{
    Vector unused;
    return mesh.index->RayCastPolygons(origin, nullptr, hit, polygon, unused);
}

// Casts every sample; answers whether any reached the mesh. Hit polygons are inside.
Bool ProjectSamples(const MeshArrays& mesh, CutSample* samples, Int32 m, const Vector& direction,
                    UChar* flags)
{
    Bool any = false;
    for (Int32 j = 0; j < m; ++j)
    {
        CutSample& s = samples[j];
        Vector hit;
        Int32 q = -1;
        if (!CastLine(mesh, s.position, hit, q))
        {
            s.hit = Vector();
            s.polygon = -1;
            continue;
        }
        any = true;
        s.polygon = q;
        s.hit = hit;
        flags[q] = CUT_FLAG_INSIDE | CUT_FLAG_VISITED;
        s.side = CarrySideOntoSurface(mesh.points, mesh.polygons[q], s, direction);
    }
    return any;
}

// Places sample j, which missed the mesh, from tries between its reference r and itself.
void PlaceMissedSample(const MeshArrays& mesh, CutSample& sample, const CutSample& reference,
                       const Vector& direction)
{
    const Vector d = sample.position - reference.position;
    for (Int32 k = 0; k < kRetries; ++k)
    {
        const Float f = (kRetries - 1 - k) / 10.0;
        const Vector start = reference.position + d * f;
        Vector hit;
        Int32 q = -1;
        if (!CastLine(mesh, start, hit, q))
            continue;
        if (ProjectOntoPolygonPlane(mesh.points, mesh.polygons[q], sample.position, direction,
                                    sample.hit))
        {
            sample.side = CarrySideOntoSurface(mesh.points, mesh.polygons[q], sample, direction);
        }
        else
        {
            sample.hit = hit + (sample.position - start);
            sample.side = sample.side - sample.position;
        }
        return;
    }
    sample.hit = reference.hit - reference.position + sample.position;
    sample.side = sample.side - sample.position;
}

// Rotates the samples so that sample 0 has a hit, places the misses and closes the outline in
// the scratch record.
void CompleteOutline(const MeshArrays& mesh, CutSample* samples, Int32 m, const Vector& direction)
{
    Int32 firstHit = 0;
    while (samples[firstHit].polygon < 0)
        ++firstHit;
    std::rotate(samples, samples + firstHit, samples + m);
    for (Int32 j = 1; j < m; ++j)
    {
        if (samples[j].polygon >= 0)
            continue;
        const Int32 r = j < m - 1 ? j - 1 : 0;
        PlaceMissedSample(mesh, samples[j], samples[r], direction);
    }
    samples[m] = samples[0];
}

// The sample whose hit is nearest to p among the given ones, scanned in rising order: the first
// of the smallest distances, compared as square roots of squared lengths. A NaN distance never
// wins; one at the first sample keeps it.
Int32 NearestAmong(const CutSample* samples, const Int32* candidates, Int32 count, const Vector& p)
{
    Int32 c = candidates ? candidates[0] : 0;
    Float best = (samples[c].hit - p).GetSquaredLength();
    Float root = std::sqrt(best);
    for (Int32 k = 1; k < count; ++k)
    {
        const Int32 j = candidates ? candidates[k] : k;
        const Float d = (samples[j].hit - p).GetSquaredLength();
        if (!(d < best))
            continue; // its root is no smaller either
        const Float dRoot = std::sqrt(d);
        if (dRoot < root)
        {
            c = j;
            best = d;
            root = dRoot;
        }
    }
    return c;
}

// Whether p lies against the side directions of sample c and the one before it.
Bool LiesInside(const CutSample* samples, Int32 m, Int32 c, const Vector& p)
{
    const Int32 before = c > 0 ? c - 1 : m - 1;
    const Vector h = samples[c].hit - p;
    return Dot(h, samples[c].side) > 0.0 && Dot(h, samples[before].side) > 0.0;
}

// Every mesh point judged as LiesInside (NearestAmong over all samples) judges it. The points'
// bounds are cut into a grid of boxes; a box lists only the samples that can be nearest to a
// point in it, and where each of those judges the whole box alike its points need no test.
// The bounds keep margins far above the rounding of the per-point arithmetic, so a box decides
// only what each of its points would. Non-finite or huge coordinates are judged by the plain
// scan.
class InsideGrid
{
  public:
    InsideGrid(const CutSample* samples, Int32 m) : samples_(samples), m_(m) {}

    // False when memory is short.
    Bool Build(const Vector* points, Int32 pointCount)
    {
        if (!Bounds(points, pointCount))
            return true; // the plain scan judges every point
        Size(pointCount);
        const Int64 boxes = static_cast<Int64>(n_[0]) * n_[1] * n_[2];
        states_ = AllocHostBlock<UChar>(boxes);
        starts_ = AllocHostBlock<Int64>(boxes + 1);
        HostBlock<Int32> scratch = AllocHostBlock<Int32>(m_);
        if (!states_ || !starts_ || !scratch)
            return false;
        for (Int32 z = 0; z < n_[2]; ++z)
            for (Int32 y = 0; y < n_[1]; ++y)
                for (Int32 x = 0; x < n_[0]; ++x)
                    if (!Judge(BoxIndex(x, y, z), Box(x, y, z), scratch.get()))
                        return false;
        grid_ = true;
        return true;
    }

    Bool Inside(const Vector& p) const
    {
        if (!grid_ || !Moderate(p))
            return LiesInside(samples_, m_, NearestAmong(samples_, nullptr, m_, p), p);
        const Int64 box = BoxIndex(Axis(p.x, 0), Axis(p.y, 1), Axis(p.z, 2));
        if (states_[box] != kMixed)
            return states_[box] == kInside;
        const Int32* listed = candidates_.get() + starts_[box];
        const Int32 c =
            NearestAmong(samples_, listed, static_cast<Int32>(starts_[box + 1] - starts_[box]), p);
        return LiesInside(samples_, m_, c, p);
    }

  private:
    static constexpr UChar kOutside = 0, kInside = 1, kMixed = 2;
    static constexpr Float kLargest = 1e100; // no square or product of these overflows
    static constexpr Float kRelative = 1e-9; // far above a few roundings of 2^-53
    static constexpr Float kTiny = 1e-300;   // far above a few roundings of subnormals
    static constexpr Int64 kPointsPerBox = 64;
    static constexpr Int64 kPairsPerPoint = 16; // box-sample pairs judged per mesh point
    static constexpr Int64 kMostBoxes = Int64(1) << 20;

    struct Range
    {
        Vector low;
        Vector high;
    };

    // Finite and small enough for the bounds' arithmetic.
    static Bool Moderate(const Vector& v)
    {
        return std::abs(v.x) <= kLargest && std::abs(v.y) <= kLargest && std::abs(v.z) <= kLargest;
    }

    // The points' bounds; false when the plain scan must judge.
    Bool Bounds(const Vector* points, Int32 pointCount)
    {
        for (Int32 j = 0; j < m_; ++j)
            if (!Moderate(samples_[j].hit) || !Moderate(samples_[j].side))
                return false;
        Bool any = false;
        for (Int32 i = 0; i < pointCount; ++i)
        {
            const Vector& p = points[i];
            if (!Moderate(p))
                continue; // judged plainly
            lo_ =
                any ? Vector(std::min(lo_.x, p.x), std::min(lo_.y, p.y), std::min(lo_.z, p.z)) : p;
            hi_ =
                any ? Vector(std::max(hi_.x, p.x), std::max(hi_.y, p.y), std::max(hi_.z, p.z)) : p;
            any = true;
        }
        const Float scale = std::max({std::abs(lo_.x), std::abs(lo_.y), std::abs(lo_.z),
                                      std::abs(hi_.x), std::abs(hi_.y), std::abs(hi_.z)});
        margin_ = kRelative * scale + kTiny;
        return any;
    }

    // Boxes of about equal edges on the axes the points spread along, about one per
    // kPointsPerBox points, fewer for many samples.
    void Size(Int32 pointCount)
    {
        const Int64 wanted =
            std::clamp<Int64>(std::min<Int64>(pointCount / kPointsPerBox,
                                              kPairsPerPoint * pointCount / std::max(m_, 1)),
                              1, kMostBoxes);
        const Float extent[3] = {hi_.x - lo_.x, hi_.y - lo_.y, hi_.z - lo_.z};
        Bool spread[3] = {extent[0] > 0.0, extent[1] > 0.0, extent[2] > 0.0};
        Float edge = 0.0;
        for (Bool changed = true; changed;)
        {
            Float logs = -std::log(static_cast<Float>(wanted));
            Int32 axes = 0;
            for (Int32 k = 0; k < 3; ++k)
                if (spread[k])
                {
                    logs += std::log(extent[k]);
                    ++axes;
                }
            edge = axes > 0 ? std::exp(logs / axes) : 0.0;
            // An axis thinner than a box edge is not cut; the others share the boxes.
            changed = false;
            for (Int32 k = 0; k < 3; ++k)
                if (spread[k] && extent[k] < edge)
                {
                    spread[k] = false;
                    changed = true;
                }
        }
        for (Int32 k = 0; k < 3; ++k)
        {
            n_[k] = spread[k] ? static_cast<Int32>(std::clamp<Float>(
                                    std::floor(extent[k] / edge), 1.0, static_cast<Float>(wanted)))
                              : 1;
            step_[k] = extent[k] / n_[k];
            inverse_[k] = spread[k] ? n_[k] / extent[k] : 0.0;
        }
    }

    Int32 Axis(Float v, Int32 k) const
    {
        const Float t = (v - Get(lo_, k)) * inverse_[k];
        return t < n_[k] ? static_cast<Int32>(t) : n_[k] - 1;
    }

    Int64 BoxIndex(Int32 x, Int32 y, Int32 z) const
    {
        return (static_cast<Int64>(z) * n_[1] + y) * n_[0] + x;
    }

    static Float Get(const Vector& v, Int32 k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

    // Box (x, y, z) widened by the margin, so that it holds every point Axis puts in it.
    Range Box(Int32 x, Int32 y, Int32 z) const
    {
        const Int32 at[3] = {x, y, z};
        Float low[3], high[3];
        for (Int32 k = 0; k < 3; ++k)
        {
            low[k] = Get(lo_, k) + at[k] * step_[k] - margin_;
            high[k] =
                (at[k] + 1 == n_[k] ? Get(hi_, k) : Get(lo_, k) + (at[k] + 1) * step_[k]) + margin_;
        }
        return {Vector(low[0], low[1], low[2]), Vector(high[0], high[1], high[2])};
    }

    // Squared distances from h to the nearest and the farthest point of the box.
    static Float NearSquared(const Vector& h, const Range& box)
    {
        auto gap = [](Float v, Float low, Float high)
        { return v < low ? low - v : (v > high ? v - high : 0.0); };
        return Vector(gap(h.x, box.low.x, box.high.x), gap(h.y, box.low.y, box.high.y),
                      gap(h.z, box.low.z, box.high.z))
            .GetSquaredLength();
    }
    static Float FarSquared(const Vector& h, const Range& box)
    {
        auto far = [](Float v, Float low, Float high)
        { return std::max(std::abs(v - low), std::abs(v - high)); };
        return Vector(far(h.x, box.low.x, box.high.x), far(h.y, box.low.y, box.high.y),
                      far(h.z, box.low.z, box.high.z))
            .GetSquaredLength();
    }

    // 1 when Dot(h - p, side) > 0 for every p of the box, -1 when it is below 0 for every p,
    // 0 when the box does not tell.
    Int32 Sign(const Vector& h, const Vector& side, const Range& box) const
    {
        Float low = 0.0, high = 0.0, size = 0.0;
        for (Int32 k = 0; k < 3; ++k)
        {
            const Float s = Get(side, k);
            const Float a = (Get(h, k) - Get(box.low, k)) * s;
            const Float b = (Get(h, k) - Get(box.high, k)) * s;
            low += std::min(a, b);
            high += std::max(a, b);
            size += std::abs(s) * (std::abs(Get(h, k)) +
                                   std::max(std::abs(Get(box.low, k)), std::abs(Get(box.high, k))));
        }
        const Float margin = kRelative * size + kTiny;
        return low > margin ? 1 : (high < -margin ? -1 : 0);
    }

    // Lists the samples that can be nearest to a point of the box and decides the box when
    // each of them judges all of it alike.
    Bool Judge(Int64 index, const Range& box, Int32* scratch)
    {
        Float farthest = std::numeric_limits<Float>::infinity();
        for (Int32 j = 0; j < m_; ++j)
            farthest = std::min(farthest, FarSquared(samples_[j].hit, box));
        // Beyond this a sample's every distance exceeds another's, roundings included.
        const Float limit = farthest * (1.0 + kRelative) + kTiny;
        Int32 listed = 0;
        Bool allInside = true, allOutside = true;
        for (Int32 j = 0; j < m_; ++j)
        {
            const Vector& h = samples_[j].hit;
            if (NearSquared(h, box) > limit)
                continue;
            scratch[listed++] = j;
            const Int32 own = Sign(h, samples_[j].side, box);
            const Int32 before = Sign(h, samples_[j > 0 ? j - 1 : m_ - 1].side, box);
            allInside = allInside && own > 0 && before > 0;
            allOutside = allOutside && (own < 0 || before < 0);
        }
        states_[index] = allOutside ? kOutside : (allInside ? kInside : kMixed);
        starts_[index + 1] = starts_[index];
        if (states_[index] != kMixed)
            return true;
        if (!Reserve(starts_[index] + listed))
            return false;
        std::copy(scratch, scratch + listed, candidates_.get() + starts_[index]);
        starts_[index + 1] += listed;
        return true;
    }

    // Room for count listed samples, grown by doubling.
    Bool Reserve(Int64 count)
    {
        if (count <= capacity_)
            return true;
        const Int64 capacity = std::max<Int64>(2 * capacity_, std::max<Int64>(count, 1024));
        HostBlock<Int32> grown = AllocHostBlock<Int32>(capacity);
        if (!grown)
            return false;
        if (capacity_ > 0)
            std::copy(candidates_.get(), candidates_.get() + capacity_, grown.get());
        candidates_ = std::move(grown);
        capacity_ = capacity;
        return true;
    }

    const CutSample* samples_;
    Int32 m_;
    Bool grid_ = false;
    Vector lo_, hi_;
    Float margin_ = 0.0;
    Int32 n_[3] = {1, 1, 1};
    Float step_[3] = {0.0, 0.0, 0.0};
    Float inverse_[3] = {0.0, 0.0, 0.0};
    HostBlock<UChar> states_;
    HostBlock<Int64> starts_;
    HostBlock<Int32> candidates_;
    Int64 capacity_ = 0;
};

// Flags every polygon with an inside point among its corners; false when memory is short.
Bool MarkInsidePoints(const MeshArrays& mesh, const CutSample* samples, Int32 m, UChar* flags)
{
    InsideGrid grid(samples, m);
    HostBlock<UChar> inside = AllocHostBlock<UChar>(mesh.pointCount);
    if (!inside || !grid.Build(mesh.points, mesh.pointCount))
        return false;
    for (Int32 i = 0; i < mesh.pointCount; ++i)
        inside[i] = grid.Inside(mesh.points[i]);
    for (Int32 j = 0; j < mesh.polygonCount; ++j)
    {
        const CPolygon& p = mesh.polygons[j];
        if (inside[p.a] || inside[p.b] || inside[p.c] || inside[p.d])
            flags[j] = CUT_FLAG_INSIDE | CUT_FLAG_VISITED;
    }
    return true;
}

// Whether every corner names a point, as the adjacency build asks.
Bool CornersNamePoints(const MeshArrays& mesh)
{
    for (Int32 j = 0; j < mesh.polygonCount; ++j)
        if (!PolygonCornersWithin(mesh.polygons[j], mesh.pointCount))
            return false;
    return true;
}

} // namespace

Int32 SelectInsideProjectedSpline(BaseDocument*, PolygonObject* mesh, CutSample* samples, Int32 m,
                                  const Matrix& frame, Bool edgeBevel, Bool invert)
{
    if (m < 1)
        return 0;
    const Vector* points = mesh->GetPointR();
    const CPolygon* polygons = mesh->GetPolygonR();
    const Int32 polygonCount = mesh->GetPolygonCount();
    CutPolygonIndex index;
    index.Init(points, mesh->GetPointCount(), polygons, polygonCount);
    if (!index.IndexCasts(frame.v3, samples, m))
        return -1;
    const MeshArrays arrays{points, polygons, mesh->GetPointCount(), polygonCount, &index};
    UChar* flags = NewMemClear<UChar>(arrays.polygonCount);
    if (!flags)
    {
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        return -1;
    }
    const Vector direction = frame.v3;
    if (!ProjectSamples(arrays, samples, m, direction, flags))
    {
        DeleteMem(flags);
        return 0;
    }
    CompleteOutline(arrays, samples, m, direction);
    // The adjacency is needed for the border edges only; without them the corner check stands
    // in for its refusal of a corner that names no point.
    SideAdjacency adjacency;
    const Bool adjacent = edgeBevel ? adjacency.Init(arrays.pointCount, arrays.polygons,
                                                     arrays.polygonCount, arrays.pointCount)
                                    : CornersNamePoints(arrays);
    if (!adjacent || !MarkInsidePoints(arrays, samples, m, flags))
    {
        if (adjacent)
            RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        DeleteMem(flags);
        return -1;
    }
    SelectFlaggedPolygons(mesh, arrays.polygonCount, flags, invert);
    if (edgeBevel)
        SelectBorderEdges(mesh, arrays.polygonCount, flags, adjacency);
    DeleteMem(flags);
    return 1;
}
