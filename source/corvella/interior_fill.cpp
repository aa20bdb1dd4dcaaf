#include "corvella/interior_fill.h"

#include "corvella/grid.h"
#include "corvella/host_blocks.h"

#include <algorithm>
#include <cassert>

namespace
{

// The three-quad layout's regions, and its seams between them.
constexpr Int32 kThreeRegions = 3;
// The three-quad centre is the mean of three seam estimates.
constexpr Float kExactThird = 0.3333333333333333;
// The weight of each of the triangle interior's six terms: the literal 0.3333333, not an
// exact third, so that patches keep the shape they have always had (the six weigh 0.9999999).
constexpr Float kTriangleTermWeight = 0.3333333;

// The grid's points through the index map, or in row order without one.
class MappedGrid
{
  public:
    MappedGrid(Vector* points, const Int32* map, Int32 u) : points_(points), map_(map), u_(u) {}

    Int32 Index(Int32 i, Int32 j) const
    {
        const Int32 position = j * (u_ + 1) + i;
        return map_ ? map_[position] : position;
    }
    Vector& operator()(Int32 i, Int32 j) const { return points_[Index(i, j)]; }

  private:
    Vector* points_;
    const Int32* map_;
    Int32 u_;
};

// The terms of the fill that depend on the column only, for a run of columns.
struct ColumnTerms
{
    static constexpr Int32 kColumns = 128;

    Float s[kColumns];
    Vector top[kColumns];
    Vector bottom[kColumns];
    Vector topA[kColumns];    // top - a
    Vector bottomD[kColumns]; // bottom - d
    Vector topB[kColumns];    // top - b
    Vector bottomC[kColumns]; // bottom - c
};

// The four-term form of the bilinearly blended Coons patch, row fraction t, column s, for the
// interior columns first to end - 1. Each column's terms are worked out once for all rows;
// the arithmetic is the same term for term, so the points do not depend on the run length.
// Answers s after the run's last column, where the next run starts.
Float FillInteriorColumns(const MappedGrid& p, Int32 u, Int32 v, Int32 first, Int32 end,
                          Float sFirst, ColumnTerms& columns)
{
    const Vector a = p(0, 0);
    const Vector b = p(u, 0);
    const Vector c = p(u, v);
    const Vector d = p(0, v);
    const Float du = 1.0 / u;
    const Float dv = 1.0 / v;
    Float s = sFirst;
    for (Int32 i = first; i < end; ++i, s += du)
    {
        const Int32 k = i - first;
        columns.s[k] = s;
        columns.top[k] = p(i, 0);
        columns.bottom[k] = p(i, v);
        columns.topA[k] = columns.top[k] - a;
        columns.bottomD[k] = columns.bottom[k] - d;
        columns.topB[k] = columns.top[k] - b;
        columns.bottomC[k] = columns.bottom[k] - c;
    }
    Float t = dv;
    for (Int32 j = 1; j < v; ++j, t += dv)
    {
        const Vector left = p(0, j);
        const Vector right = p(u, j);
        const Vector leftA = left - a;
        const Vector leftD = left - d;
        const Vector rightB = right - b;
        const Vector rightC = right - c;
        for (Int32 i = first; i < end; ++i)
        {
            const Int32 k = i - first;
            const Float sk = columns.s[k];
            p(i, j) = ((columns.topA[k] * (1.0 - t) + columns.bottomD[k] * t + left) * (1.0 - sk) +
                       (rightB * sk + leftA * (1.0 - sk) + columns.top[k]) * (1.0 - t) +
                       (rightC * sk + leftD * (1.0 - sk) + columns.bottom[k]) * t +
                       (columns.topB[k] * (1.0 - t) + columns.bottomC[k] * t + right) * sk) *
                      0.5;
        }
    }
    return s;
}

// The interior in runs of columns; s accumulates across the runs as it would over one row.
void FillInteriorPoints(const MappedGrid& p, Int32 u, Int32 v)
{
    ColumnTerms columns;
    const Float du = 1.0 / u;
    Float s = du;
    for (Int32 first = 1; first < u; first += ColumnTerms::kColumns)
    {
        const Int32 end = std::min(u, first + ColumnTerms::kColumns);
        s = FillInteriorColumns(p, u, v, first, end, s, columns);
    }
}

void WriteQuads(const MappedGrid& p, Int32 u, Int32 v, CPolygon* polygons)
{
    for (Int32 j = 0; j < v; ++j)
        for (Int32 i = 0; i < u; ++i)
            polygons[j * u + i] = CPolygon(p.Index(i, j), p.Index(i + 1, j), p.Index(i + 1, j + 1),
                                           p.Index(i, j + 1));
}

// A blend of six estimates, each built from two of the borders, with s, w and q the
// position's fractions along the three directions of the grid.
void FillTriangleInteriorPoints(Vector* points, Int32 n)
{
    const TriangleGridIndex layout{n};
    auto p = [&](Int32 r, Int32 c) -> Vector& { return points[layout(r, c)]; };
    const Vector a = p(0, 0);
    const Vector b = p(0, n);
    const Vector c = p(n, 0);
    for (Int32 r = 1; r <= n - 2; ++r)
    {
        const Float ds = 1.0 / (n - r);
        Float s = ds;
        for (Int32 col = 1; col <= n - 1 - r; ++col, s += ds)
        {
            const Float w = static_cast<Float>(r) / (n - col);
            const Float q = static_cast<Float>(r) / (r + col);
            const Int32 rc = r + col;
            p(r, col) =
                (((p(rc, 0) - c) * q + (p(0, rc) - p(n - rc, rc)) * (1.0 - q) + p(n - col, col)) *
                     w +
                 ((p(r, 0) - a) * (1.0 - s) + (p(r, n - r) - p(0, n - r)) * s + p(0, col)) *
                     (1.0 - w) +
                 ((p(n - col, col) - p(n - col, 0)) * w + (p(0, col) - a) * (1.0 - w) + p(r, 0)) *
                     (1.0 - s) +
                 ((p(0, rc) - b) * (1.0 - q) + (p(rc, 0) - p(rc, n - rc)) * q + p(r, n - r)) * s +
                 ((p(r, 0) - p(0, r)) * (1.0 - s) + (p(r, n - r) - b) * s + p(0, rc)) * (1.0 - q) +
                 ((p(n - col, col) - c) * w + (p(0, col) - p(col, 0)) * (1.0 - w) + p(rc, 0)) * q) *
                kTriangleTermWeight;
        }
    }
}

// Row by row; a repeated last index marks a triangle.
Int32 WriteTriangles(Int32 n, CPolygon* polygons)
{
    const TriangleGridIndex p{n};
    Int32 count = 0;
    for (Int32 r = 0; r < n; ++r)
    {
        for (Int32 c = 0; c < n - r; ++c)
        {
            polygons[count++] = CPolygon(p(r, c), p(r, c + 1), p(r + 1, c));
            if (c < n - r - 1)
                polygons[count++] = CPolygon(p(r, c + 1), p(r + 1, c + 1), p(r + 1, c));
        }
    }
    return count;
}

// Seam k runs from the middle of border k to the centre, stored as row h of region k + 1.
// Each seam point blends the middle, moved by the borders' offsets from their corners, with
// the mean of the two border points beside it; the seam's own estimate of the centre is
// returned.
Vector PlaceSeam(Vector* points, const ThreeQuadGridIndex& p, Int32 k)
{
    const Int32 h = p.h;
    const Vector cornerK = points[p(k, 0, 0)];
    const Vector cornerNext = points[p(k + 1, 0, 0)];
    const Vector middle = points[p(k + 1, h, 0)];
    const Vector middleBefore = points[p(k, h, 0)];
    const Vector middleAfter = points[p(k + 2, h, 0)];
    const Float dw = 0.5 / h;
    Float w = dw;
    for (Int32 j = 1; j < h; ++j, w += dw)
    {
        const Vector left = points[p(k, j, 0)];
        const Vector right = points[p(k + 1, 0, j)];
        points[p(k + 1, h, j)] =
            (middle + ((left - cornerK) + (right - cornerNext)) * 0.5) * (1.0 - w) +
            (left + right) * 0.5 * w;
    }
    return (middle + ((middleBefore - cornerK) + (middleAfter - cornerNext)) * 0.5) * 0.5 +
           (middleBefore + middleAfter) * 0.5 * 0.5;
}

// Moves seam k linearly so that it ends at the centre instead of at its own estimate.
void BendSeamToCentre(Vector* points, const ThreeQuadGridIndex& p, Int32 k, const Vector& shift)
{
    const Float df = 1.0 / p.h;
    Float f = df;
    for (Int32 j = 1; j < p.h; ++j, f += df)
        points[p(k + 1, p.h, j)] += shift * f;
}

// The three seams and the centre, the mean of the seams' own estimates, with each seam bent
// to end there.
void PlaceSeamsAndCentre(Vector* points, const ThreeQuadGridIndex& p)
{
    Vector seamEnds[kThreeRegions];
    Vector sum;
    for (Int32 k = 0; k < kThreeRegions; ++k)
    {
        seamEnds[k] = PlaceSeam(points, p, k);
        sum += seamEnds[k];
    }
    const Vector centre = sum * kExactThird;
    points[p.Centre()] = centre;
    for (Int32 k = 0; k < kThreeRegions; ++k)
        BendSeamToCentre(points, p, k, centre - seamEnds[k]);
}

// Region k's grid: its own points, then seam k as its last column and the centre.
void MapRegion(const ThreeQuadGridIndex& p, Int32 k, Int32* map)
{
    const Int32 h = p.h;
    for (Int32 r = 0; r <= h; ++r)
        for (Int32 c = 0; c <= h; ++c)
            map[r * (h + 1) + c] = c < h ? p(k, r, c) : r < h ? p(k + 1, h, r) : p.Centre();
}

} // namespace

Int32 FillPatchInterior(Vector* points, CPolygon* polygons, const Int32* map, Int32 u, Int32 v)
{
    if (u <= 0 || v <= 0)
        return 0;
    assert(points && polygons);
    const MappedGrid grid(points, map, u);
    if (u > 1 && v > 1)
        FillInteriorPoints(grid, u, v);
    WriteQuads(grid, u, v, polygons);
    return u * v;
}

Int32 FillTriangleInterior(Vector* points, CPolygon* polygons, Int32 n)
{
    assert(n >= 1 && points && polygons);
    if (n >= 3)
        FillTriangleInteriorPoints(points, n);
    return WriteTriangles(n, polygons);
}

Int32 FillThreeQuadInterior(Vector* points, CPolygon* polygons, Int32 n)
{
    assert(n >= 2 && n % 2 == 0 && points && polygons);
    const ThreeQuadGridIndex p{n / 2};
    PlaceSeamsAndCentre(points, p);

    const Int32 h = p.h;
    const HostBlock<Int32> map = AllocHostBlock<Int32>(Int64(h + 1) * (h + 1));
    if (!map)
        return 0;
    Int32 written = 0;
    for (Int32 k = 0; k < kThreeRegions; ++k)
    {
        MapRegion(p, k, map.get());
        written += FillPatchInterior(points, polygons + written, map.get(), h, h);
    }
    return written;
}
