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

// The first global points of B's scan, filled during the first sample of A.
struct SampleCache
{
    Vector points[kCachedSamples];
    Int64 count = 0;
};

struct PassResult
{
    Bool found = false;
    Float distance = 0.0;
    Float a = 0.0;
    Float b = 0.0;
    Vector midpoint;
};

// The closest pair of the pass closer than limit; ties keep the earlier pair in scan order.
PassResult ScanPass(const SplineSampler& a, const SplineSampler& b, const PassScans& scans,
                    Float limit, SampleCache& cache)
{
    PassResult result;
    result.distance = limit;
    cache.count = 0;
    Float ta = scans.a.start;
    for (Int64 i = 0; i < scans.a.limit && InScan(scans.a, ta); ++i, ta += scans.a.stride)
    {
        const Vector pa = a.GlobalPoint(ta);
        Float tb = scans.b.start;
        for (Int64 j = 0; j < scans.b.limit && InScan(scans.b, tb); ++j, tb += scans.b.stride)
        {
            Vector pb;
            if (j < cache.count)
            {
                pb = cache.points[j];
            }
            else
            {
                pb = b.GlobalPoint(tb);
                if (j < kCachedSamples)
                {
                    cache.points[j] = pb;
                    cache.count = j + 1;
                }
            }
            const Float d = (pa - pb).GetLength();
            if (d < result.distance)
            {
                result = {true, d, ta, tb, (pa + pb) * 0.5};
            }
        }
    }
    return result;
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
