#include "corvella/guide_shaping.h"

#include "corvella/corvella_ids.h"
#include "corvella/first_hit_index.h"
#include "corvella/grid.h"
#include "corvella/host_blocks.h"
#include "corvella/spline_access.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace
{

constexpr Float kFarthestGuide = 10000.0;
constexpr Float kRightAngle = 1.5707963267948966;
// Coinciding neighbours would make the sampling step 0: at most 10,000 samples a segment.
constexpr Float kSmallestStep = 1e-4;

// A processed grid point: its index and the two pairs its row and across-row differences
// come from (du = G[uTo] - G[uFrom], dv = G[vTo] - G[vFrom]).
struct WalkPoint
{
    Int32 index;
    Int32 uFrom, uTo;
    Int32 vFrom, vTo;
};

// The grid of u x v quads, row after row (v > 0).
template <typename Visit> void WalkQuadGrid(const GuideSettings& s, Int32 u, Int32 v, Visit visit)
{
    for (Int32 l = 0; l <= v; ++l)
    {
        if ((l == 0 && s.lockRowFirst) || (l == v && s.lockRowLast))
            continue;
        for (Int32 m = 0; m <= u; ++m)
        {
            if ((m == 0 && s.lockColFirst) || (m == u && s.lockColLast))
                continue;
            const Int32 i = QuadGridIndex(m, l, u);
            const Bool lastRow = l == v;
            visit(WalkPoint{i, m < u ? i : i - 1, m < u ? i + 1 : i, lastRow ? i - u - 1 : i,
                            lastRow ? i : i + u + 1});
        }
    }
}

// The triangle rows of n = u: row l holds k + 1 points, k = u - l; the last row is the apex,
// kept by the last-row lock (the last column or the first row locked). A row's last point
// takes the next row's last point as its across-row neighbour.
template <typename Visit> void WalkTriangleRows(const GuideSettings& s, Int32 u, Visit visit)
{
    const Bool lockLastRow = s.lockColLast || s.lockRowFirst;
    Int32 start = 0;
    for (Int32 l = 0; l <= u; start += u - l + 1, ++l)
    {
        if ((l == 0 && s.lockRowFirst) || (l == u && lockLastRow))
            continue;
        const Int32 k = u - l;
        for (Int32 m = 0; m <= k; ++m)
        {
            const Bool skipFirst = m == 0 && s.lockColFirst;
            const Bool skipLast = m == k && s.lockColLast;
            if (k == 0 ? skipFirst && skipLast : skipFirst || skipLast)
                continue;
            const Int32 i = start + m;
            const Int32 across = m < k ? i + k + 1 : i + k;
            const Int32 previous = i - u + l - 2; // the same place in the row before
            visit(WalkPoint{i, m < k ? i : i - 1, m < k ? i + 1 : i, l < u ? i : previous,
                            l < u ? across : i});
        }
    }
}

// The three quad regions of an even n: region k read as an (h + 1) x (h + 1) grid through the
// index map of the interior fill (its last column the seam to the next region, its corner the
// centre). Its first row lies on border k and its first column on border k - 1; the first-row,
// last-column and first-column locks keep borders 0, 1 and 2. A point two regions share is
// shaped once, with the first region's neighbours.
template <typename Visit>
Bool WalkThreeQuads(const GuideSettings& s, Int32 n, Int32 pointCount, Visit visit)
{
    const ThreeQuadGridIndex at{n / 2};
    const Int32 h = at.h;
    HostBlock<Bool> seen = AllocHostBlock<Bool>(pointCount);
    if (!seen)
        return false;
    const Bool locked[3] = {s.lockRowFirst, s.lockColLast, s.lockColFirst};
    for (Int32 k = 0; k < 3; ++k)
    {
        const auto map = [&](Int32 c, Int32 r) {
            return c < h ? at(k, r, c) : r < h ? at(k + 1, h, r) : at.Centre();
        };
        for (Int32 r = 0; r <= h; ++r)
            for (Int32 c = 0; c <= h; ++c)
            {
                const Int32 i = map(c, r);
                if (seen[i])
                    continue;
                seen[i] = true;
                if ((r == 0 && locked[k]) || (c == 0 && locked[(k + 2) % 3]))
                    continue;
                visit(WalkPoint{i, c < h ? i : map(c - 1, r), c < h ? map(c + 1, r) : i,
                                r < h ? i : map(c, r - 1), r < h ? map(c, r + 1) : i});
            }
    }
    return true;
}

// The unit face normals in global space, summed into each corner's normal and the mean one.
void AccumulateNormals(const Vector* g, Int32 pointCount, const CPolygon* polygons,
                       Int32 polygonCount, Vector* normals, Vector& mean)
{
    Vector sum;
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const CPolygon& q = polygons[p];
        if (!PolygonCornersWithin(q, pointCount))
            continue;
        const Vector face = (q.c == q.d ? Cross(g[q.b] - g[q.a], g[q.c] - g[q.a])
                                        : Cross(g[q.b] - g[q.d], g[q.c] - g[q.a]))
                                .GetNormalized();
        normals[q.a] += face;
        normals[q.b] += face;
        normals[q.c] += face;
        normals[q.d] += face;
        sum += face;
    }
    for (Int32 i = 0; i < pointCount; ++i)
        normals[i] = normals[i].GetNormalized();
    mean = sum.GetNormalized();
}

Bool Accepted(Int32 direction, Float amount)
{
    return direction == 0 || (direction == 1 && amount > 0.0) || (direction == 2 && amount < 0.0);
}

// A spline guide's form, frame and measure.
struct SplineGuide
{
    const SplineObject* spline;
    Matrix mg;
    const SplineLengthData* length;
    Float totalLength;
    Int32 segments;
};

// The nearest of the guide's samples to p, strictly closer than kFarthestGuide; false when none.
Bool NearestGuidePoint(const SplineGuide& guide, const Vector& p, Float step, Vector& nearest)
{
    Float best = kFarthestGuide;
    Bool found = false;
    for (Int32 segment = 0; segment < guide.segments; ++segment)
        for (Float t = 0.0; t < 1.0; t += step)
        {
            const Float natural = guide.length->UniformToNatural(WrapUnitParameter(t));
            const Vector q = guide.mg * guide.spline->GetSplinePoint(natural, segment);
            const Float distance = (q - p).GetLength();
            if (distance < best)
            {
                best = distance;
                nearest = q;
                found = true;
            }
        }
    return found;
}

// The move of p along n toward the guide, or false when the point stays.
Bool SplinePull(const SplineGuide& guide, const GuideSettings& s, const Vector& p, const Vector& du,
                const Vector& dv, const Vector& n, Float& amount)
{
    Float step = (du.GetLength() + dv.GetLength()) * 0.25 / guide.totalLength;
    if (!(step >= kSmallestStep))
        step = kSmallestStep;
    Vector q;
    if (!NearestGuidePoint(guide, p, step, q))
        return false;
    const Vector tangentNormal = Cross(du, dv);
    const Float across = Dot(n, tangentNormal);
    if (across == 0.0)
        return false;
    // F: where the line through Q along n meets the tangent plane at P.
    const Float sigma = Dot(tangentNormal, q - p) / across;
    const Vector foot = q - sigma * n;
    const Float d = (foot - p).GetLength();
    if (!(d < s.radius))
        return false;
    const Vector lift = q - foot;
    const Float falloff = 1.0 - (d / s.radius) * (d / s.radius);
    amount = lift.GetLength() * falloff * s.strength;
    const Float cosine = Dot(lift.GetNormalized(), n.GetNormalized());
    const Float angle = cosine >= 1.0 ? 0.0 : cosine <= -1.0 ? std::numbers::pi : std::acos(cosine);
    if (angle > kRightAngle)
        amount = -amount;
    return Accepted(s.direction, amount);
}

// Calls shape(point) for every processed point of the layout; false when memory is short.
template <typename Shape>
Bool WalkGrid(const GuideSettings& s, Int32 pointCount, Int32 u, Int32 v, Shape shape)
{
    if (u < 1 || v < 0)
        return true;
    if (v > 0)
    {
        if (Int64(u + 1) * (v + 1) <= pointCount)
            WalkQuadGrid(s, u, v, shape);
        return true;
    }
    const Int64 h = u / 2;
    if (u % 2 == 0 && pointCount == 3 * h * (h + 1) + 1)
        return WalkThreeQuads(s, u, pointCount, shape);
    if (Int64(u + 1) * (u + 2) / 2 <= pointCount)
        WalkTriangleRows(s, u, shape);
    return true;
}

} // namespace

GuideSettings ReadGuideSettings(const BaseContainer& bc)
{
    GuideSettings s;
    s.strength = bc.GetFloat(PATCH_GUIDE_STRENGTH);
    s.radius = bc.GetFloat(PATCH_GUIDE_RADIUS);
    s.oneSided = bc.GetBool(PATCH_GUIDE_ONE_SIDED);
    s.normalMode = bc.GetInt32(PATCH_GUIDE_NORMAL_MODE);
    s.direction = bc.GetInt32(PATCH_GUIDE_DIRECTION);
    s.lockRowFirst = bc.GetBool(PATCH_GUIDE_LOCK_ROW_FIRST);
    s.lockColLast = bc.GetBool(PATCH_GUIDE_LOCK_COL_LAST);
    s.lockColFirst = bc.GetBool(PATCH_GUIDE_LOCK_COL_FIRST);
    s.lockRowLast = bc.GetBool(PATCH_GUIDE_LOCK_ROW_LAST);
    return s;
}

void ConformToGuide(const BaseDocument* doc, const BaseObject* patch, BaseObject* guide,
                    const GuideSettings& settings, Vector* points, const CPolygon* polygons,
                    Int32 pointCount, Int32 polygonCount, Int32 u, Int32 v)
{
    assert(patch && guide && (points || pointCount == 0));
    if (pointCount <= 0)
        return;
    const Matrix m = patch->GetMg();

    // Step 1: the working arrays (global positions, output positions, vertex normals).
    HostBlock<Vector> g = AllocHostBlock<Vector>(pointCount);
    HostBlock<Vector> o = AllocHostBlock<Vector>(pointCount);
    HostBlock<Vector> normals = AllocHostBlock<Vector>(pointCount);
    if (!g || !o || !normals)
        return;
    for (Int32 i = 0; i < pointCount; ++i)
        g[i] = o[i] = m * points[i];
    Vector mean;
    AccumulateNormals(g.get(), pointCount, polygons, polygonCount, normals.get(), mean);
    const auto direction = [&](Int32 i) { return settings.normalMode == 1 ? normals[i] : mean; };
    const auto differences = [&](const WalkPoint& w, Vector& du, Vector& dv)
    {
        du = g[w.uTo] - g[w.uFrom];
        dv = g[w.vTo] - g[w.vFrom];
    };

    // Step 2: the guide, as a spline when it gives a spline form, else as polygons.
    BaseObject* resolved = doc ? ResolveLinkedObject(doc, guide) : nullptr;
    SplineObject* form =
        resolved && (resolved->GetInfo() & OBJECT_ISSPLINE) ? resolved->GetRealSpline() : nullptr;
    if (form)
    {
        LengthDataPtr length(SplineLengthData::Alloc());
        if (!length || !length->Init(form, 0, 0))
            return;
        // A Null's child lies where the child is; an Instance shows its link at its own place.
        const BaseObject* frame = guide->GetType() == Onull ? guide->GetDown() : guide;
        const Int32 segments = form->GetTagDataCount(Tsegment);
        const SplineGuide spline{form, frame->GetMg(), length.get(), length->GetLength(),
                                 segments > 0 ? segments : 1};
        const Bool walked =
            WalkGrid(settings, pointCount, u, v,
                     [&](const WalkPoint& w)
                     {
                         Vector du, dv;
                         differences(w, du, dv);
                         const Vector n = direction(w.index);
                         Float amount = 0.0;
                         if (SplinePull(spline, settings, g[w.index], du, dv, n, amount))
                             o[w.index] = g[w.index] + amount * n;
                     });
        if (!walked)
            return;
    }
    else if (guide->GetType() == Opolygon)
    {
        const auto& mesh = *static_cast<const PolygonObject*>(guide);
        const Int32 guidePoints = mesh.GetPointCount();
        const Int32 guidePolygons = mesh.GetPolygonCount();
        if (guidePoints > 0 && guidePolygons > 0 && mesh.GetPointR() && mesh.GetPolygonR())
        {
            HostBlock<Vector> corners = AllocHostBlock<Vector>(guidePoints);
            if (!corners)
                return;
            const Matrix mg = guide->GetMg();
            for (Int32 i = 0; i < guidePoints; ++i)
                corners[i] = mg * mesh.GetPointR()[i];
            const FirstHitIndex index(corners.get(), guidePoints, mesh.GetPolygonR(),
                                      guidePolygons);
            if (!index.Ready())
                return;
            const Bool walked =
                WalkGrid(settings, pointCount, u, v,
                         [&](const WalkPoint& w)
                         {
                             const Vector n = direction(w.index);
                             Float t = 0.0;
                             if (index.FirstHit(g[w.index], n, settings.oneSided, t) >= 0 &&
                                 Accepted(settings.direction, t))
                                 o[w.index] = g[w.index] + (t * settings.strength) * n;
                         });
            if (!walked)
                return;
        }
    }

    // Step 3: back into the patch object's space.
    const Matrix inverse = InvertMatrix(m);
    for (Int32 i = 0; i < pointCount; ++i)
        points[i] = inverse * o[i];
}
