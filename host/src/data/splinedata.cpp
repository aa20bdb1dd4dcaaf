/*
 * Holds a curve as knots plus a range, and evaluates it at any x from the two knots around it.
 * Insertion and GetPoint use binary search, so the knots must be in ascending x. InsertKnot keeps
 * that order, but whoever moves a knot through the pointer from GetKnot has to call SortKnots
 * before inserting or evaluating again.
 */
#include "host/data/splinedata.h"

#include "host/memory/memory.h"

#include <algorithm>
#include <cmath>

SplineData* SplineData::Alloc()
{
    return new SplineData();
}

void SplineData::Free(SplineData*& curve)
{
    delete curve;
    curve = nullptr;
}

GeData SplineData::MakeData()
{
    std::unique_ptr<CustomDataType> curve(new SplineData());
    // The allocation can give null, in which case the caller receives an empty GeData.
    return curve ? GeData(std::move(curve)) : GeData();
}

std::unique_ptr<CustomDataType> SplineData::Clone() const
{
    return std::unique_ptr<CustomDataType>(new SplineData(*this));
}

// Exact comparison of knots in their order, then of the range. A custom value of another class is
// unequal.
bool SplineData::Equals(const CustomDataType& other) const
{
    const auto* b = dynamic_cast<const SplineData*>(&other);
    if (!b || b->knots_.size() != knots_.size())
        return false;
    for (size_t i = 0; i < knots_.size(); ++i)
        if (knots_[i].vPos != b->knots_[i].vPos ||
            knots_[i].lFlagsSettings != b->knots_[i].lFlagsSettings ||
            knots_[i].interpol != b->knots_[i].interpol)
            return false;
    return xmin_ == b->xmin_ && xmax_ == b->xmax_ && xsteps_ == b->xsteps_ && ymin_ == b->ymin_ &&
           ymax_ == b->ymax_ && ysteps_ == b->ysteps_;
}

void SplineData::SetRange(Float xmin, Float xmax, Float xsteps, Float ymin, Float ymax,
                          Float ysteps)
{
    xmin_ = xmin;
    xmax_ = xmax;
    xsteps_ = xsteps;
    ymin_ = ymin;
    ymax_ = ymax;
    ysteps_ = ysteps;
}

void SplineData::GetRange(Float* xmin, Float* xmax, Float* xsteps, Float* ymin, Float* ymax,
                          Float* ysteps) const
{
    *xmin = xmin_;
    *xmax = xmax_;
    *xsteps = xsteps_;
    *ymin = ymin_;
    *ymax = ymax_;
    *ysteps = ysteps_;
}

Int32 SplineData::InsertKnot(Float x, Float y, Int32 flags)
{
    CustomSplineKnot knot;
    knot.vPos = Vector(x, y, 0.0);
    knot.lFlagsSettings = flags;
    // upper_bound puts the new knot behind those with the same x: with knots at 0, 1 and 1,
    // another at 1 gets index 3. Indices from there on move up by one.
    const auto at =
        std::upper_bound(knots_.begin(), knots_.end(), x,
                         [](Float v, const CustomSplineKnot& k) { return v < k.vPos.x; });
    const auto inserted = knots_.insert(at, knot);
    return static_cast<Int32>(inserted - knots_.begin());
}

bool SplineData::DeleteKnot(Int32 index)
{
    if (index < 0 || index >= GetKnotCount())
        return false;
    knots_.erase(knots_.begin() + index);
    return true;
}

CustomSplineKnot* SplineData::GetKnot(Int32 index)
{
    return index >= 0 && index < GetKnotCount() ? &knots_[static_cast<size_t>(index)] : nullptr;
}

const CustomSplineKnot* SplineData::GetKnot(Int32 index) const
{
    return index >= 0 && index < GetKnotCount() ? &knots_[static_cast<size_t>(index)] : nullptr;
}

void SplineData::SetKnotInterpolation(Int32 index, Int32 interpol)
{
    if (CustomSplineKnot* k = GetKnot(index))
        k->interpol = interpol;
}

void SplineData::SortKnots(Int32)
{
    // Stable, so knots sharing an x keep their order, which decides the direction of a vertical
    // step.
    std::stable_sort(knots_.begin(), knots_.end(),
                     [](const CustomSplineKnot& a, const CustomSplineKnot& b)
                     { return a.vPos.x < b.vPos.x; });
}

Vector SplineData::GetPoint(Float x) const
{
    // Without knots the curve is level at the middle of the y range.
    if (knots_.empty())
        return Vector(x, (ymin_ + ymax_) * 0.5, 0.0);
    // Before the first knot and after the last the curve stays level. The negated comparisons also
    // catch NaN, so past both tests x lies strictly between the end knots and has a neighbour on
    // either side.
    if (!(x > knots_.front().vPos.x))
        return Vector(x, knots_.front().vPos.y, 0.0);
    if (!(x < knots_.back().vPos.x))
        return Vector(x, knots_.back().vPos.y, 0.0);

    const auto upper =
        std::upper_bound(knots_.begin(), knots_.end(), x,
                         [](Float v, const CustomSplineKnot& k) { return v < k.vPos.x; });
    // With knots at 0, 0.4 and 1, x = 0.5 finds index 2 as i1 and 1 as i0, and s becomes 0.1 /
    // 0.6, the share of the way between them.
    const size_t i1 = static_cast<size_t>(upper - knots_.begin());
    const size_t i0 = i1 - 1;
    const CustomSplineKnot& k0 = knots_[i0];
    const CustomSplineKnot& k1 = knots_[i1];
    const Float dx = k1.vPos.x - k0.vPos.x;
    const Float s = dx > 0.0 ? (x - k0.vPos.x) / dx : 0.0;
    // The left knot alone decides how its segment is drawn.
    if (k0.interpol == CUSTOMSPLINE_KNOT_INTERPOL_LINEAR)
        return Vector(x, k0.vPos.y + (k1.vPos.y - k0.vPos.y) * s, 0.0);

    // Smooth interpolation: cubic Hermite with Catmull-Rom slopes; locked knots and the two
    // end knots stay level.
    auto slope = [this](size_t i)
    {
        const CustomSplineKnot& k = knots_[i];
        if ((k.lFlagsSettings & FLAG_KNOT_LOCK) || i == 0 || i + 1 == knots_.size())
            return 0.0;
        const Vector& a = knots_[i - 1].vPos;
        const Vector& b = knots_[i + 1].vPos;
        // Neighbours at the same x would divide by zero, so the knot is taken as level.
        return b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0;
    };
    // Slopes are per unit of x, but the cubic runs over s from 0 to 1, hence the scaling by dx.
    const Float m0 = slope(i0) * dx;
    const Float m1 = slope(i1) * dx;
    const Float s2 = s * s, s3 = s2 * s;
    // The four weights blend both heights and both slopes. Between level knots at heights 0 and 1,
    // s = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    Float y = (2 * s3 - 3 * s2 + 1) * k0.vPos.y + (s3 - 2 * s2 + s) * m0 +
              (-2 * s3 + 3 * s2) * k1.vPos.y + (s3 - s2) * m1;
    // The cubic can swing past its knots, so y is held within the range. std::clamp requires lo <=
    // hi, hence the ordering in case ymin_ is the larger.
    const Float lo = std::min(ymin_, ymax_), hi = std::max(ymin_, ymax_);
    y = std::clamp(y, lo, hi);
    return Vector(x, y, 0.0);
}
