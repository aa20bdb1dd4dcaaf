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

    Vector GlobalPoint(Float t) const { return GlobalSplinePoint(spline, length, mg, t); }

    // The natural parameter of sample parameter t, as GlobalPoint maps it.
    template <Bool kMapped> [[gnu::always_inline]] Float Natural(Float t) const
    {
        const Float unit = t >= 0.0 && t <= 1.0 ? t : WrapUnitParameter(t);
        if constexpr (kMapped)
            return length->UniformToNatural(unit);
        return unit;
    }

    // The points in the spline's object space at the count natural parameters, as
    // GlobalPoint evaluates them; the host's evaluations inline here.
    [[gnu::always_inline]] void LocalPoints(const Float* natural, Int64 count, Float* x, Float* y,
                                            Float* z) const
    {
        // A local, so that storing the points does not make the compiler read it again.
        const SplineObject& curve = *spline;
        for (Int64 j = 0; j < count; ++j)
        {
            const Vector p = curve.GetSplinePoint(natural[j], 0);
            x[j] = p.x;
            y[j] = p.y;
            z[j] = p.z;
        }
    }
};

// An axis-aligned box; an empty one has lo infinite and hi its negative.
struct Box
{
    Vector lo{std::numeric_limits<Float>::infinity()};
    Vector hi{-std::numeric_limits<Float>::infinity()};
};

// The first global points of one scan, with a bounding box per block of kBlockSamples, so
// that whole blocks that lie too far away can be passed over; all in structure-of-arrays
// form, so that distances and gaps are computed many at a time.
struct SampleCache
{
    static constexpr Int64 kBlockSamples = 8;
    static constexpr Int64 kBlocks = kCachedSamples / kBlockSamples;

    Float t[kCachedSamples]; // the parameters, accumulated as the scan accumulates them
    Float x[kCachedSamples];
    Float y[kCachedSamples];
    Float z[kCachedSamples];
    Float loX[kBlocks], loY[kBlocks], loZ[kBlocks];
    Float hiX[kBlocks], hiY[kBlocks], hiZ[kBlocks];
    Box whole; // around every block's box
    Int64 count = 0;
    Float next = 0.0; // the parameter after the last cached one

    Vector Point(Int64 j) const { return Vector(x[j], y[j], z[j]); }
    Int64 BlockCount() const { return (count + kBlockSamples - 1) / kBlockSamples; }
    Int64 BlockEnd(Int64 k) const { return std::min(count, (k + 1) * kBlockSamples); }
    Box BlockBox(Int64 k) const { return {{loX[k], loY[k], loZ[k]}, {hiX[k], hiY[k], hiZ[k]}}; }
};

// The global points of the cached parameters: mg * p, rounded as Matrix::operator* rounds
// it, many at a time.
[[gnu::always_inline]] inline void TransformCache(const Matrix& matrix, const Float* localX,
                                                  const Float* localY, const Float* localZ,
                                                  SampleCache& cache)
{
    const Matrix mg = matrix; // a local, which storing the points cannot change
    for (Int64 j = 0; j < cache.count; ++j)
    {
        cache.x[j] = mg.off.x + mg.v1.x * localX[j] + mg.v2.x * localY[j] + mg.v3.x * localZ[j];
        cache.y[j] = mg.off.y + mg.v1.y * localX[j] + mg.v2.y * localY[j] + mg.v3.y * localZ[j];
        cache.z[j] = mg.off.z + mg.v1.z * localX[j] + mg.v2.z * localY[j] + mg.v3.z * localZ[j];
    }
}

// lo and hi of values, leaving out those that are not a number. Inlined, so that the loop of
// a whole block unrolls.
[[gnu::always_inline]] inline void Bounds(const Float* values, Int64 count, Float& lo, Float& hi)
{
    // Locals, which the loop cannot change by storing through lo and hi.
    Float least = kInfinity;
    Float most = -kInfinity;
    for (Int64 m = 0; m < count; ++m)
    {
        least = std::min(least, values[m]);
        most = std::max(most, values[m]);
    }
    lo = least;
    hi = most;
}

// The boxes of the cache's blocks and the box around them all; boxes leave out coordinates
// that are not a number, as no pair with such a point is ever closer.
[[gnu::always_inline]] inline void BoxBlocks(SampleCache& cache)
{
    cache.whole = {};
    for (Int64 k = 0; k < cache.BlockCount(); ++k)
    {
        const Int64 first = k * SampleCache::kBlockSamples;
        const Int64 count = cache.BlockEnd(k) - first;
        const auto bound = [&](Int64 n)
        {
            Bounds(cache.x + first, n, cache.loX[k], cache.hiX[k]);
            Bounds(cache.y + first, n, cache.loY[k], cache.hiY[k]);
            Bounds(cache.z + first, n, cache.loZ[k], cache.hiZ[k]);
        };
        if (count == SampleCache::kBlockSamples)
            bound(SampleCache::kBlockSamples);
        else
            bound(count);
        const Box box = cache.BlockBox(k);
        cache.whole.lo = {std::min(cache.whole.lo.x, box.lo.x),
                          std::min(cache.whole.lo.y, box.lo.y),
                          std::min(cache.whole.lo.z, box.lo.z)};
        cache.whole.hi = {std::max(cache.whole.hi.x, box.hi.x),
                          std::max(cache.whole.hi.y, box.hi.y),
                          std::max(cache.whole.hi.z, box.hi.z)};
    }
}

// The parameters from the start of the scan, as many as the cache holds, and then their
// natural parameters, in a loop of their own, whose samples do not wait for each other.
template <Bool kMapped>
[[gnu::always_inline]] inline void ScanParameters(const SplineSampler& sampler,
                                                  const SampleScan& scan, SampleCache& cache,
                                                  Float* natural)
{
    const Int64 most = std::min(scan.limit, kCachedSamples);
    Float t = scan.start;
    Int64 count = 0;
    for (; count < most && InScan(scan, t); ++count, t += scan.stride)
        cache.t[count] = t;
    cache.count = count;
    cache.next = t;
    for (Int64 j = 0; j < count; ++j)
        natural[j] = sampler.Natural<kMapped>(cache.t[j]);
}

// The samples from the start of the scan, as many as the cache holds. Where the processor has
// packed arithmetic it takes the transform and the boxes many at a time; without fused
// multiply-adds every operation rounds as it does one at a time, so the points are the same.
__attribute__((target_clones("avx", "default"))) void
FillCache(const SplineSampler& sampler, const SampleScan& scan, SampleCache& cache)
{
    Float natural[kCachedSamples];
    if (sampler.length)
        ScanParameters<true>(sampler, scan, cache, natural);
    else
        ScanParameters<false>(sampler, scan, cache, natural);
    Float localX[kCachedSamples], localY[kCachedSamples], localZ[kCachedSamples];
    sampler.LocalPoints(natural, cache.count, localX, localY, localZ);
    TransformCache(sampler.mg, localX, localY, localZ, cache);
    BoxBlocks(cache);
}

// The squared distance of a pair, rounded exactly as in the distance itself.
Float SquaredDistance(Float dx, Float dy, Float dz)
{
    return dx * dx + dy * dy + dz * dz;
}

// The gap between [loA, hiA] and [loB, hiB] along one axis, 0 where they overlap, written
// without a branch: (g + |g|) / 2 is exactly g or 0. Only infinite coordinates make it not a
// number, and a box gap that is not a number passes no block over.
Float AxisGap(Float loA, Float hiA, Float loB, Float hiB)
{
    const Float aboveB = loA - hiB;
    const Float belowB = loB - hiA;
    const Float gap = belowB > aboveB ? belowB : aboveB;
    return (gap + std::fabs(gap)) * 0.5;
}

// gaps[kb] = the squared distance between the box [loA, hiA] (a point is a box of its own)
// and box kb of the cache, for every box. Rounding is monotonic, so a gap never exceeds the
// squared distance computed for any pair of points in the boxes; an empty box (lo infinite,
// hi its negative) is infinitely far.
void SquaredBoxGaps(const Vector& loA, const Vector& hiA, const SampleCache& cache, Float* gaps)
{
    for (Int64 kb = 0; kb < cache.BlockCount(); ++kb)
        gaps[kb] = SquaredDistance(AxisGap(loA.x, hiA.x, cache.loX[kb], cache.hiX[kb]),
                                   AxisGap(loA.y, hiA.y, cache.loY[kb], cache.hiY[kb]),
                                   AxisGap(loA.z, hiA.z, cache.loZ[kb], cache.hiZ[kb]));
}

struct PassResult
{
    Bool found = false;
    Float distance = 0.0;
    Float a = 0.0;
    Float b = 0.0;
    Vector midpoint;
};

// The best pair so far: the closest one below the limit and, of equally close ones, the
// first in scan order (A's sample i, then B's sample j), whatever order they are offered
// in. The bound covers the squared distances of the pairs that can still beat or tie it
// (the factor covers the rounding of the square and the root, the floor an underflowing
// square), so the root is only taken when a pair is that close.
class PassBest
{
  public:
    explicit PassBest(Float limit) { Keep({false, limit, 0.0, 0.0, Vector()}, 0, 0); }

    Bool MayBeat(Float squared) const { return squared <= bound_; }
    Float Bound() const { return bound_; }

    void Offer(Float squared, Int64 i, Int64 j, Float ta, Float tb, const Vector& pa,
               const Vector& pb)
    {
        const Float d = std::sqrt(squared);
        const Bool earlierTie =
            result_.found && d == result_.distance && (i < bestI_ || (i == bestI_ && j < bestJ_));
        if (d < result_.distance || earlierTie)
            Keep({true, d, ta, tb, (pa + pb) * 0.5}, i, j);
    }

    const PassResult& Result() const { return result_; }

  private:
    void Keep(const PassResult& result, Int64 i, Int64 j)
    {
        result_ = result;
        bestI_ = i;
        bestJ_ = j;
        // A limit that is not a number keeps a bound that is not one: no pair qualifies, as
        // no distance is below it.
        const Float square = result.distance * result.distance * (1.0 + 1e-12);
        bound_ = square < kMinBound ? kMinBound : square;
    }

    static constexpr Float kMinBound = std::numeric_limits<Float>::min();

    PassResult result_;
    Int64 bestI_ = 0;
    Int64 bestJ_ = 0;
    Float bound_ = 0.0;
};

// The pairs of pa (A's sample i) with block kb of the cache: their squared distances all at
// once, then the few that may beat the best one by one.
void ScanPointAgainstBlock(const Vector& pa, Int64 i, Float ta, const SampleCache& cache, Int64 kb,
                           PassBest& best)
{
    const Int64 first = kb * SampleCache::kBlockSamples;
    const Int64 count = cache.BlockEnd(kb) - first;
    Float squared[SampleCache::kBlockSamples];
    for (Int64 m = 0; m < count; ++m)
        squared[m] = SquaredDistance(pa.x - cache.x[first + m], pa.y - cache.y[first + m],
                                     pa.z - cache.z[first + m]);
    for (Int64 m = 0; m < count; ++m)
        if (best.MayBeat(squared[m]))
            best.Offer(squared[m], i, first + m, ta, cache.t[first + m], pa,
                       cache.Point(first + m));
}

// Every pair of block ka of A with block kb of B. A point of A too far from the block's box
// holds no pair that could beat the best; a point that is not finite has no box distance to
// trust, so all of its pairs are looked at.
void ScanBlockPair(const SampleCache& a, Int64 ka, const SampleCache& b, Int64 kb, PassBest& best)
{
    const Box box = b.BlockBox(kb);
    for (Int64 i = ka * SampleCache::kBlockSamples; i < a.BlockEnd(ka); ++i)
    {
        const Vector pa = a.Point(i);
        const Float gap = SquaredDistance(AxisGap(pa.x, pa.x, box.lo.x, box.hi.x),
                                          AxisGap(pa.y, pa.y, box.lo.y, box.hi.y),
                                          AxisGap(pa.z, pa.z, box.lo.z, box.hi.z));
        if (!IsFinite(pa) || !(gap > best.Bound()))
            ScanPointAgainstBlock(pa, i, a.t[i], b, kb, best);
    }
}

// The first of the count gaps that is smallest (gaps that are not a number never are).
Int64 ClosestBlock(const Float* gaps, Int64 count)
{
    Int64 closest = 0;
    for (Int64 k = 1; k < count; ++k)
        if (gaps[k] < gaps[closest])
            closest = k;
    return closest;
}

// The pairs of two scans held whole in caches. A block of A whose box lies too far from the
// box around all of B holds no pair that could beat the best, and otherwise a block of B too
// far from its box holds none. The block of A closest to all of B, with the block of B
// closest to it, goes first, so that the bound is tight from the start and most blocks are
// passed over.
void ScanCachedPairs(const SampleCache& a, const SampleCache& b, PassBest& best)
{
    if (a.count == 0 || b.count == 0)
        return;
    Float gapsToB[SampleCache::kBlocks];
    SquaredBoxGaps(b.whole.lo, b.whole.hi, a, gapsToB);
    const Int64 firstA = ClosestBlock(gapsToB, a.BlockCount());
    Float firstGaps[SampleCache::kBlocks];
    SquaredBoxGaps(a.BlockBox(firstA).lo, a.BlockBox(firstA).hi, b, firstGaps);
    const Int64 firstB = ClosestBlock(firstGaps, b.BlockCount());
    ScanBlockPair(a, firstA, b, firstB, best);
    for (Int64 ka = 0; ka < a.BlockCount(); ++ka)
    {
        if (gapsToB[ka] > best.Bound())
            continue;
        Float gaps[SampleCache::kBlocks];
        if (ka != firstA)
            SquaredBoxGaps(a.BlockBox(ka).lo, a.BlockBox(ka).hi, b, gaps);
        const Float* gapsOfA = ka == firstA ? firstGaps : gaps;
        for (Int64 kb = 0; kb < b.BlockCount(); ++kb)
            if (!(gapsOfA[kb] > best.Bound()) && (ka != firstA || kb != firstB))
                ScanBlockPair(a, ka, b, kb, best);
    }
}

// The pairs of pa (A's sample i) with the cached samples of B. Blocks whose box is too far
// from pa hold no pair that could beat the best; a point of A that is not finite has no
// box distance to trust, so all of its pairs are looked at.
void ScanPointAgainstCache(const Vector& pa, Int64 i, Float ta, const SampleCache& cache,
                           PassBest& best)
{
    const Bool prune = IsFinite(pa);
    Float gaps[SampleCache::kBlocks];
    SquaredBoxGaps(pa, pa, cache, gaps);
    for (Int64 k = 0; k < cache.BlockCount(); ++k)
        if (!prune || !(gaps[k] > best.Bound()))
            ScanPointAgainstBlock(pa, i, ta, cache, k, best);
}

// A pass with more samples than the caches hold: A's samples one at a time, each against
// B's cached samples and then the rest of B's scan.
void ScanStreamedPairs(const SplineSampler& a, const SplineSampler& b, const PassScans& scans,
                       SampleCache& cacheB, PassBest& best)
{
    Float ta = scans.a.start;
    for (Int64 i = 0; i < scans.a.limit && InScan(scans.a, ta); ++i, ta += scans.a.stride)
    {
        const Vector pa = a.GlobalPoint(ta);
        if (i == 0)
            FillCache(b, scans.b, cacheB);
        ScanPointAgainstCache(pa, i, ta, cacheB, best);
        if (cacheB.count < kCachedSamples)
            continue; // the scan of B ended within the cache
        Float tb = cacheB.next;
        for (Int64 j = cacheB.count; j < scans.b.limit && InScan(scans.b, tb);
             ++j, tb += scans.b.stride)
        {
            const Vector pb = b.GlobalPoint(tb);
            const Vector d = pa - pb;
            const Float squared = SquaredDistance(d.x, d.y, d.z);
            if (best.MayBeat(squared))
                best.Offer(squared, i, j, ta, tb, pa, pb);
        }
    }
}

// Borders that meet exactly meet at the first samples of their scans, and no later pair can
// beat that pair or tie it earlier: then the pass needs no other sample. True when best now
// holds that pair.
Bool FirstPairTouches(const SplineSampler& a, const SplineSampler& b, const PassScans& scans,
                      PassBest& best)
{
    if (scans.a.limit <= 0 || !InScan(scans.a, scans.a.start) || scans.b.limit <= 0 ||
        !InScan(scans.b, scans.b.start))
        return false;
    const Vector pa = a.GlobalPoint(scans.a.start);
    const Vector pb = b.GlobalPoint(scans.b.start);
    const Vector d = pa - pb;
    const Float squared = SquaredDistance(d.x, d.y, d.z);
    if (squared != 0.0)
        return false;
    best.Offer(squared, 0, 0, scans.a.start, scans.b.start, pa, pb);
    return true;
}

// The closest pair of the pass closer than limit; ties keep the earlier pair in scan order.
// Each sample is evaluated once, and none where no distance can lie below the limit (as after
// a pass that found two touching points).
PassResult ScanPass(const SplineSampler& a, const SplineSampler& b, const PassScans& scans,
                    Float limit, SampleCache& cacheA, SampleCache& cacheB)
{
    PassBest best(limit);
    if (!(limit > 0.0) || FirstPairTouches(a, b, scans, best))
        return best.Result();
    if (scans.a.limit <= kCachedSamples && scans.b.limit <= kCachedSamples)
    {
        FillCache(a, scans.a, cacheA);
        cacheB.count = 0;
        if (cacheA.count > 0)
            FillCache(b, scans.b, cacheB);
        ScanCachedPairs(cacheA, cacheB, best);
    }
    else
    {
        ScanStreamedPairs(a, b, scans, cacheB, best);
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
    SampleCache cacheA;
    SampleCache cacheB;
    const SplineSampler samplerA{a, lengthA, a->GetMg()};
    const SplineSampler samplerB{b, lengthB, b->GetMg()};
    for (Bool firstPass = true;; firstPass = false)
    {
        const Float h = step * 0.1;
        const PassScans scans = mode == CORNER_SEARCH_OUTWARD ? OutwardScans(a0, b0, a1, b1, h)
                                                              : RangeScans(a0, b0, a1, b1, h);
        const PassResult pass = ScanPass(samplerA, samplerB, scans, limit, cacheA, cacheB);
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
