#include "corvella/interior_fill.h"

namespace
{

// The grid's points through the index map.
class MappedGrid
{
  public:
    MappedGrid(Vector* points, const Int32* map, Int32 u) : points_(points), map_(map), u_(u) {}

    Int32 Index(Int32 i, Int32 j) const { return map_[j * (u_ + 1) + i]; }
    Vector& operator()(Int32 i, Int32 j) const { return points_[Index(i, j)]; }

  private:
    Vector* points_;
    const Int32* map_;
    Int32 u_;
};

// The four-term form of the bilinearly blended Coons patch, row fraction t, column s.
void FillInteriorPoints(const MappedGrid& p, Int32 u, Int32 v)
{
    const Vector a = p(0, 0);
    const Vector b = p(u, 0);
    const Vector c = p(u, v);
    const Vector d = p(0, v);
    const Float du = 1.0 / u;
    const Float dv = 1.0 / v;
    Float t = dv;
    for (Int32 j = 1; j < v; ++j, t += dv)
    {
        const Vector left = p(0, j);
        const Vector right = p(u, j);
        Float s = du;
        for (Int32 i = 1; i < u; ++i, s += du)
        {
            const Vector top = p(i, 0);
            const Vector bottom = p(i, v);
            p(i, j) = (((top - a) * (1.0 - t) + (bottom - d) * t + left) * (1.0 - s) +
                       ((right - b) * s + (left - a) * (1.0 - s) + top) * (1.0 - t) +
                       ((right - c) * s + (left - d) * (1.0 - s) + bottom) * t +
                       ((top - b) * (1.0 - t) + (bottom - c) * t + right) * s) *
                      0.5;
        }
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
