#include "corvella/interior_fill.h"

#include <algorithm>

namespace
{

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

} // namespace

Int32 FillPatchInterior(Vector* points, CPolygon* polygons, const Int32* map, Int32 u, Int32 v)
{
    if (u <= 0 || v <= 0)
        return 0;
    const MappedGrid grid(points, map, u);
    if (u > 1 && v > 1)
        FillInteriorPoints(grid, u, v);
    WriteQuads(grid, u, v, polygons);
    return u * v;
}
