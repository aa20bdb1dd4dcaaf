// The precomputed forms of a spline that its evaluations read: every span as a cubic, and
// measured arc-length tables. Host internal. They are defined in a header so that evaluating a
// point or mapping a uniform parameter, which callers do thousands of times per build, inlines
// into the caller.
#pragma once

#include "host/core/types.h"

#include <algorithm>

// One span as a cubic in its local parameter u in [0, 1]: p(u) = a + b u + c u^2 + d u^3.
struct SpanCubic
{
    Vector a, b, c, d;

    Vector PointAt(Float u) const { return a + (b + (c + d * u) * u) * u; }
    Vector DerivativeAt(Float u) const { return b + (c * 2.0 + d * (3.0 * u)) * u; }
};

// Where natural parameter t lies among spanCount spans that share [0, 1] evenly: the span and
// t's place u in it.
struct SpanPosition
{
    Int32 span = 0;
    Float u = 0.0;

    // spans is spanCount as a Float.
    static SpanPosition Of(Float t, Int32 spanCount, Float spans)
    {
        t = t > 0.0 ? std::min(t, 1.0) : 0.0; // also NaN; selects, so that loops of it vectorise
        const Float x = t * spans;
        const Int32 span = std::min(static_cast<Int32>(x), spanCount - 1);
        return {span, x - span};
    }
    static SpanPosition Of(Float t, Int32 spanCount)
    {
        return Of(t, spanCount, static_cast<Float>(spanCount));
    }
};

// A measured arc-length table of one segment: cumulative lengths at evenly spaced natural
// parameters, and where the search for a uniform parameter starts. A measured table (or a
// copy) holds its arrays in its own block; a table that shares them (as each measurement of a
// segment whose table the evaluator remembers does) is a small block of its own that keeps a
// reference to theirs. Tables never change once filled, so sharing them is safe (counted
// without atomics: the host evaluates on one thread).
struct LengthTable
{
    Int64 references = 1;
    // The table whose block holds the arrays, referenced; null when they are in this block.
    LengthTable* source = nullptr;
    Int32 segment = 0;
    Int64 samples = 0;
    // samples as a Float, and 1 / samples when that is exact (samples a power of two), else
    // 0: a division by a power of two and the product with its inverse are the same number.
    Float sampleCount = 0.0;
    Float inverse = 0.0;
    Float length = 0.0;
    // samples + 1 lengths at natural parameters i / samples, the first 0, and after them an
    // infinite one that ends every search upward.
    Float* lengths = nullptr;
    // Per bucket b of uniform parameters from b / samples on: the first sample whose length
    // lies above the bucket's first target length.
    Int32* firsts = nullptr;

    // The natural parameter at which the curve has covered the fraction t (in (0, 1)) of its
    // length.
    Float Natural(Float t) const
    {
        const Float target = t * length;
        const Int64 bucket = std::min(static_cast<Int64>(t * sampleCount), samples - 1);
        const Int64 first = firsts[bucket];
        // The sample that holds the target mostly begins just before or at the bucket's first
        // sample: then the three lengths around that one give it. Which of the two it is, is
        // as good as random, so its lengths are read at its index rather than chosen by a
        // branch the processor would mispredict half the time.
        const Float before = lengths[first - 1];
        const Float after = lengths[first + 1];
        const Int64 i = first - 1 + (lengths[first] <= target);
        if (!(before <= target && after > target && i < samples)) [[unlikely]]
            return FromPlace(SearchedPlace(target, first));
        // Here lengths[i] <= target < lengths[i + 1], both finite, so the fraction, as it is
        // rounded, lies in [0, 1] and the place at most at the last sample.
        const Float low = lengths[i];
        return FromPlace(static_cast<Float>(i) + (target - low) / (lengths[i + 1] - low));
    }

  private:
    // The natural parameter of a place among the samples (at most samples): in [0, 1].
    Float FromPlace(Float place) const
    {
        return inverse > 0.0 ? place * inverse : place / sampleCount;
    }

    // The place of target among the samples, searched from sample above: at most samples.
    Float SearchedPlace(Float target, Int64 above) const
    {
        const Int64 i = Search(target, above);
        const Float piece = lengths[i + 1] - lengths[i];
        // The target lies at or above lengths[i], so the fraction is never below 0; only past
        // the last sample can it exceed 1.
        const Float fraction = piece > 0.0 ? std::min((target - lengths[i]) / piece, 1.0) : 0.0;
        return static_cast<Float>(i) + fraction;
    }

    // The last sample whose cumulative length does not exceed target, skipping zero-length
    // runs to their end, searched from above, a sample near it (the first length, 0, never
    // exceeds the target); the last sample at most.
    Int64 Search(Float target, Int64 above) const
    {
        while (lengths[above] <= target)
            ++above;
        while (lengths[above - 1] > target)
            --above;
        return std::min(above - 1, samples - 1);
    }
};

// Every span of every segment as a cubic, so that evaluating a point costs one span lookup
// and one polynomial. Built from, and valid for, one state of the spline; copies of that
// state share it (counted without atomics: the host evaluates on one thread).
struct SplineEvaluator
{
    struct SpanRange
    {
        Int32 first;
        Int32 count;
        Float spans; // count as a Float
        Vector end;  // the point at t = 1 (see SegmentEnd in spline.cpp)
    };

    Int64 references = 1;
    Int32 segmentCount = 0;
    SpanRange* ranges = nullptr; // one per segment record (one when there are no records)
    SpanCubic* spans = nullptr;
    // The length table last measured from this state, so that measuring the same segment
    // again (as builds do, once to place points and once to report lengths, and again in
    // every build while the spline stays as it is) shares its arrays. Null before the first.
    LengthTable* length = nullptr;

    // The spans of segment; zero of them for a segment the spline does not have.
    Int32 SpanCount(Int32 segment) const
    {
        if (segment < 0 || segment >= std::max<Int32>(1, segmentCount))
            return 0;
        return ranges[segment].count;
    }

    // visit(span, u, spanCount) with the span of segment holding natural parameter t and t's
    // place u in it; a segment with nothing to evaluate answers zero.
    template <typename Visit> Vector VisitSpan(Float t, Int32 segment, Visit visit) const
    {
        const Int32 spanCount = SpanCount(segment);
        if (spanCount == 0)
            return Vector();
        const SpanRange& range = ranges[segment];
        const SpanPosition at = SpanPosition::Of(t, spanCount, range.spans);
        return visit(spans[range.first + at.span], at.u, spanCount);
    }

    Vector Point(Float t, Int32 segment) const
    {
        if (t >= 1.0 && SpanCount(segment) != 0)
            return ranges[segment].end;
        return VisitSpan(t, segment,
                         [](const SpanCubic& span, Float u, Int32) { return span.PointAt(u); });
    }
};
