#include "multipatch/region_selection.h"

#include "multipatch/cut_polygon_index.h"
#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"

#include <algorithm>
#include <cmath>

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

// The sample whose hit is nearest to a point, as a scan over the samples in order that keeps
// the first of the smallest distances (square roots of squared lengths) finds it. Squared
// lengths decide where a root cannot, and runs of samples whose box lies well beyond the
// nearest hit of the point before are skipped: none of them can come as near.
class NearestHit
{
  public:
    NearestHit(const CutSample* samples, Int32 m) : samples_(samples), m_(m)
    {
        runLength_ = std::max<Int32>(8, (m + kMostRuns - 1) / kMostRuns);
        runs_ = (m + runLength_ - 1) / runLength_;
        for (Int32 r = 0; r < runs_; ++r)
        {
            Vector low = samples[r * runLength_].hit, high = low;
            for (Int32 j = r * runLength_; j < std::min(m, (r + 1) * runLength_); ++j)
            {
                const Vector& h = samples[j].hit;
                low = Vector(std::min(low.x, h.x), std::min(low.y, h.y), std::min(low.z, h.z));
                high = Vector(std::max(high.x, h.x), std::max(high.y, h.y), std::max(high.z, h.z));
            }
            low_[r] = low;
            high_[r] = high;
        }
    }

    Int32 Find(const Vector& p)
    {
        const Float first = Squared(0, p);
        Int32 c = 0;
        // A scan whose first distance is NaN keeps sample 0.
        if (std::isnan(first))
            return 0;
        Float best = first;
        Float root = std::sqrt(first);
        // A run beyond this keeps every distance's root above the nearest one's.
        const Float bound = Squared(previous_, p) * (1.0 + kSlack);
        for (Int32 r = 0; r < runs_; ++r)
        {
            if (BoxDistance(r, p) * (1.0 - kSlack) > bound)
                continue;
            for (Int32 j = std::max(1, r * runLength_); j < std::min(m_, (r + 1) * runLength_); ++j)
            {
                const Float d = Squared(j, p);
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
        }
        previous_ = c;
        return c;
    }

  private:
    static constexpr Int32 kMostRuns = 64;
    static constexpr Float kSlack = 1e-9; // far above the rounding of either distance

    Float Squared(Int32 j, const Vector& p) const
    {
        return (samples_[j].hit - p).GetSquaredLength();
    }

    // The squared distance from p to run r's box of hits; not finite for a box that is not.
    Float BoxDistance(Int32 r, const Vector& p) const
    {
        auto gap = [](Float v, Float low, Float high)
        { return v < low ? low - v : (v > high ? v - high : 0.0); };
        const Vector g(gap(p.x, low_[r].x, high_[r].x), gap(p.y, low_[r].y, high_[r].y),
                       gap(p.z, low_[r].z, high_[r].z));
        return g.GetSquaredLength();
    }

    const CutSample* samples_;
    Int32 m_;
    Int32 runLength_ = 8;
    Int32 runs_ = 0;
    Int32 previous_ = 0;
    Vector low_[kMostRuns];
    Vector high_[kMostRuns];
};

// Flags the polygons around every mesh point that lies against the side directions of the
// two samples bounding the outline's nearest hit.
void MarkInsidePoints(const MeshArrays& mesh, const CutSample* samples, Int32 m, UChar* flags,
                      Neighbor& neighbor)
{
    NearestHit nearest(samples, m);
    for (Int32 i = 0; i < mesh.pointCount; ++i)
    {
        const Vector& p = mesh.points[i];
        const Int32 c = nearest.Find(p);
        const Int32 before = c > 0 ? c - 1 : m - 1;
        const Vector h = samples[c].hit - p;
        if (!(Dot(h, samples[c].side) > 0.0 && Dot(h, samples[before].side) > 0.0))
            continue;
        Int32* around = nullptr;
        Int32 count = 0;
        neighbor.GetPointPolys(i, &around, &count);
        for (Int32 k = 0; k < count; ++k)
            flags[around[k]] = CUT_FLAG_INSIDE | CUT_FLAG_VISITED;
    }
}

void SelectPolygons(PolygonObject* mesh, Int32 polygonCount, UChar* flags, Bool invert)
{
    BaseSelect* selection = mesh->GetPolygonS();
    selection->DeselectAll();
    for (Int32 j = 0; j < polygonCount; ++j)
    {
        const Bool inside = (flags[j] & CUT_FLAG_INSIDE) != 0;
        if (invert)
            flags[j] = inside ? CUT_FLAG_VISITED : CUT_FLAG_INSIDE | CUT_FLAG_VISITED;
        if (inside != invert)
            selection->Select(j);
    }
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
    index.Init(points, polygons, polygonCount);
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
    Neighbor neighbor;
    if (!neighbor.Init(arrays.pointCount, arrays.polygons, arrays.polygonCount))
    {
        DeleteMem(flags);
        return -1;
    }
    MarkInsidePoints(arrays, samples, m, flags, neighbor);
    SelectPolygons(mesh, arrays.polygonCount, flags, invert);
    if (edgeBevel)
        SelectBorderEdges(mesh, arrays.polygonCount, flags, neighbor);
    DeleteMem(flags);
    return 1;
}
