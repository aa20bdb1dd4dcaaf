#include "corvella/corner_search.h"

#include "corvella/spline_access.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr Float kDefaultStep = 0.1;
// The pass whose step is at most this is the last one.
constexpr Float kFinalStep = 0.001;
// More samples than this in one scan can only come from runaway bounds or steps; such a scan
// takes no samples at all.
constexpr Float kMaxScanSamples = 1 << 20;
// B's samples are the same for every sample of A, so the first ones are kept on the stack;
// a pass from step 0.1 over full ranges takes 101 of them.
constexpr Int64 kCachedSamples = 256;
constexpr Float kInfinity = std::numeric_limits<Float>::infinity();

// One sampling loop: x starts at start and moves by stride while lo <= x <= hi, for at most
// limit samples.
struct SampleScan
{
    Float start;
    Float stride;
    Float lo;
    Float hi;
    Int64 limit;
};

// The limit allows the samples up to the bound ahead plus one, for the drift of the
// accumulated sum, so it never ends a scan of sane bounds early. Bounds that are not finite
// or lie too far away give no samples.
SampleScan MakeScan(Float start, Float stride, Float lo, Float hi)
{
    const Float ahead = stride > 0.0 ? hi : lo;
    const Float steps = (ahead - start) / stride;
    const Int64 limit =
        steps >= 0.0 && steps <= kMaxScanSamples ? static_cast<Int64>(steps) + 2 : 0;
    return {start, stride, lo, hi, limit};
}

Bool InScan(const SampleScan& scan, Float x)
{
    return x >= scan.lo && x <= scan.hi;
}

// The scans of one pass, and the signed steps sA and sB that the next pass's window is
// built from.
struct PassScans
{
    SampleScan a;
    SampleScan b;
    Float sA;
    Float sB;
};

// From a0 in the direction of a1, and from b0 away from b1, both within [0, 1].
PassScans OutwardScans(Float a0, Float b0, Float a1, Float b1, Float h)
{
    const Float sA = a0 > a1 ? -h : h;
    const Float sB = b0 > b1 ? -h : h;
    return {MakeScan(a0, sA, 0.0, 1.0), MakeScan(b0, -sB, 0.0, 1.0), sA, sB};
}

// A from a1 to a0 and B from b0 to b1, both ends included.
PassScans RangeScans(Float a0, Float b0, Float a1, Float b1, Float h)
{
    const Bool aDown = a1 > a0;
    const Bool bUp = b0 < b1;
    const SampleScan scanA =
        aDown ? MakeScan(a1, -h, a0, kInfinity) : MakeScan(a1, h, -kInfinity, a0);
    const SampleScan scanB =
        bUp ? MakeScan(b0, h, -kInfinity, b1) : MakeScan(b0, -h, b1, kInfinity);
    return {scanA, scanB, aDown ? h : -h, bUp ? h : -h};
}

struct SplineSampler
{
    const SplineObject* spline;
    const SplineLengthData* length;
    Matrix mg;

    Vector GlobalPoint(Float t) const
    {
        Vector local;
        return mg * GetSplinePointWrapped(local, spline, length, t, 0);
    }
};

// B's first global points, the same for every sample of A, in structure-of-arrays form with
// a bounding box per block of kBlockSamples, so that a sample of A can pass over whole
// blocks that lie too far away.
struct SampleCache
{
    static constexpr Int64 kBlockSamples = 8;
    static constexpr Int64 kBlocks = kCachedSamples / kBlockSamples;

    Float t[kCachedSamples]; // B's parameters, accumulated as the scan accumulates them
    Float x[kCachedSamples];
    Float y[kCachedSamples];
    Float z[kCachedSamples];
    Vector lo[kBlocks];
    Vector hi[kBlocks];
    Int64 count = 0;
    Float next = 0.0; // the parameter after the last cached one

    Vector Point(Int64 j) const { return Vector(x[j], y[j], z[j]); }
};

// B's samples from the start of its scan, as many as the cache holds; boxes leave out
// coordinates that are not a number, as no pair with such a point is ever closer.
void FillCache(const SplineSampler& b, const SampleScan& scan, SampleCache& cache)
{
    cache.count = 0;
    Float tb = scan.start;
    for (Int64 j = 0; j < scan.limit && j < kCachedSamples && InScan(scan, tb);
         ++j, tb += scan.stride)
    {
        const Vector pb = b.GlobalPoint(tb);
        cache.t[j] = tb;
        cache.x[j] = pb.x;
        cache.y[j] = pb.y;
        cache.z[j] = pb.z;
        cache.count = j + 1;
    }
    cache.next = tb;
    for (Int64 k = 0; k * SampleCache::kBlockSamples < cache.count; ++k)
    {
        Vector lo(kInfinity, kInfinity, kInfinity);
        Vector hi(-kInfinity, -kInfinity, -kInfinity);
        const Int64 end = std::min(cache.count, (k + 1) * SampleCache::kBlockSamples);
        for (Int64 j = k * SampleCache::kBlockSamples; j < end; ++j)
        {
            lo = Vector(std::min(lo.x, cache.x[j]), std::min(lo.y, cache.y[j]),
                        std::min(lo.z, cache.z[j]));
            hi = Vector(std::max(hi.x, cache.x[j]), std::max(hi.y, cache.y[j]),
                        std::max(hi.z, cache.z[j]));
        }
        cache.lo[k] = lo;
        cache.hi[k] = hi;
    }
}

// The squared distance of a pair, rounded exactly as in the distance itself.
Float SquaredDistance(Float dx, Float dy, Float dz)
{
    return dx * dx + dy * dy + dz * dz;
}

// The squared distance from p to the nearest point of the box [lo, hi]. Rounding is
// monotonic, so it never exceeds the squared distance computed for any point in the box.
Float SquaredDistanceToBox(const Vector& p, const Vector& lo, const Vector& hi)
{
    const Float dx = std::max({lo.x - p.x, p.x - hi.x, 0.0});
    const Float dy = std::max({lo.y - p.y, p.y - hi.y, 0.0});
    const Float dz = std::max({lo.z - p.z, p.z - hi.z, 0.0});
    return SquaredDistance(dx, dy, dz);
}

Bool IsFinite(const Vector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct PassResult
{
    Bool found = false;
    Float distance = 0.0;
    Float a = 0.0;
    Float b = 0.0;
    Vector midpoint;
};

// The best pair so far, and a bound on the squared distances of the pairs that can still
// beat it: any pair whose rounded distance is below the best has its squared distance at
// most the bound (the factor covers the rounding of the square and the root, the floor an
// underflowing square), so the root is only taken when a pair is that close.
class PassBest
{
  public:
    explicit PassBest(Float limit) { Keep({false, limit, 0.0, 0.0, Vector()}); }

    Bool MayBeat(Float squared) const { return squared <= bound_; }
    Float Bound() const { return bound_; }

    void Offer(Float squared, Float ta, Float tb, const Vector& pa, const Vector& pb)
    {
        const Float d = std::sqrt(squared);
        if (d < result_.distance)
            Keep({true, d, ta, tb, (pa + pb) * 0.5});
    }

    const PassResult& Result() const { return result_; }

  private:
    void Keep(const PassResult& result)
    {
        result_ = result;
        // A limit that is not a number keeps a bound that is not one: no pair qualifies, as
        // no distance is below it.
        const Float square = result.distance * result.distance * (1.0 + 1e-12);
        bound_ = square < kMinBound ? kMinBound : square;
    }

    static constexpr Float kMinBound = std::numeric_limits<Float>::min();

    PassResult result_;
    Float bound_ = 0.0;
};

// The pairs of pa with the cached samples of B, in scan order. Blocks whose box is too far
// from pa hold no pair that could beat the best; a point of A that is not finite has no
// box distance to trust, so all of its pairs are looked at.
void ScanCached(const Vector& pa, Float ta, const SampleCache& cache, PassBest& best)
{
    const Bool prune = IsFinite(pa);
    for (Int64 k = 0; k * SampleCache::kBlockSamples < cache.count; ++k)
    {
        if (prune && SquaredDistanceToBox(pa, cache.lo[k], cache.hi[k]) > best.Bound())
            continue;
        const Int64 first = k * SampleCache::kBlockSamples;
        const Int64 end = std::min(cache.count, first + SampleCache::kBlockSamples);
        for (Int64 j = first; j < end; ++j)
        {
            const Float squared =
                SquaredDistance(pa.x - cache.x[j], pa.y - cache.y[j], pa.z - cache.z[j]);
            if (best.MayBeat(squared))
                best.Offer(squared, ta, cache.t[j], pa, cache.Point(j));
        }
    }
}

// The closest pair of the pass closer than limit; ties keep the earlier pair in scan order.
PassResult ScanPass(const SplineSampler& a, const SplineSampler& b, const PassScans& scans,
                    Float limit, SampleCache& cache)
{
    PassBest best(limit);
    cache.count = 0;
    Float ta = scans.a.start;
    for (Int64 i = 0; i < scans.a.limit && InScan(scans.a, ta); ++i, ta += scans.a.stride)
    {
        const Vector pa = a.GlobalPoint(ta);
        if (i == 0)
            FillCache(b, scans.b, cache);
        ScanCached(pa, ta, cache, best);
        if (cache.count < kCachedSamples)
            continue; // the scan of B ended within the cache
        Float tb = cache.next;
        for (Int64 j = cache.count; j < scans.b.limit && InScan(scans.b, tb);
             ++j, tb += scans.b.stride)
        {
            const Vector pb = b.GlobalPoint(tb);
            const Vector d = pa - pb;
            const Float squared = SquaredDistance(d.x, d.y, d.z);
            if (best.MayBeat(squared))
                best.Offer(squared, ta, tb, pa, pb);
        }
    }
    return best.Result();
}

} // namespace

Float FindClosestApproach(const SplineObject* a, const SplineLengthData* lengthA,
                          const SplineObject* b, const SplineLengthData* lengthB, Float a0,
                          Float b0, Float a1, Float b1, Float limit, Float step, Float& tA,
                          Float& tB, Vector& midpoint, Int32 mode)
{
    if (!(std::isfinite(step) && step > 0.0))
        step = kDefaultStep;
    SampleCache cache;
    for (Bool firstPass = true;; firstPass = false)
    {
        const Float h = step * 0.1;
        const PassScans scans = mode == CORNER_SEARCH_OUTWARD ? OutwardScans(a0, b0, a1, b1, h)
                                                              : RangeScans(a0, b0, a1, b1, h);
        const PassResult pass =
            ScanPass({a, lengthA, a->GetMg()}, {b, lengthB, b->GetMg()}, scans, limit, cache);
        if (!pass.found)
            return firstPass ? -1.0 : limit;
        tA = pass.a;
        tB = pass.b;
        midpoint = pass.midpoint;
        if (step <= kFinalStep)
            return pass.distance;

        // The next window: one old step on either side of the best pair, inside [0, 1] on an
        // open spline.
        a0 = pass.a - scans.sA;
        a1 = pass.a + scans.sA;
        b0 = pass.b - scans.sB;
        b1 = pass.b + scans.sB;
        if (!a->IsClosed())
        {
            a0 = std::clamp(a0, 0.0, 1.0);
            a1 = std::clamp(a1, 0.0, 1.0);
        }
        if (!b->IsClosed())
        {
            b0 = std::clamp(b0, 0.0, 1.0);
            b1 = std::clamp(b1, 0.0, 1.0);
        }
        limit = pass.distance;
        step = h;
        mode = CORNER_SEARCH_RANGES;
    }
}
