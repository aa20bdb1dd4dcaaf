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

// Flags the polygons around every mesh point that lies against the side directions of the
// two samples bounding the outline's nearest hit.
void MarkInsidePoints(const MeshArrays& mesh, const CutSample* samples, Int32 m, UChar* flags,
                      Neighbor& neighbor)
{
    for (Int32 i = 0; i < mesh.pointCount; ++i)
    {
        const Vector& p = mesh.points[i];
        Int32 c = 0;
        Float best = (samples[0].hit - p).GetLength();
        for (Int32 j = 1; j < m; ++j)
        {
            const Float distance = (samples[j].hit - p).GetLength();
            if (distance < best)
            {
                best = distance;
                c = j;
            }
        }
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

void SelectBorderEdges(PolygonObject* mesh, Int32 polygonCount, UChar* flags, Neighbor& neighbor)
{
    MarkBorderSides(polygonCount, flags, neighbor);
    BaseSelect* edges = mesh->GetEdgeS();
    edges->DeselectAll();
    for (Int32 j = 0; j < polygonCount; ++j)
    {
        if (!(flags[j] & CUT_FLAG_OUTSIDE_BORDER))
            continue;
        for (Int32 k = 0; k < 4; ++k)
            if (flags[j] & CutFlagSideFacesInside(k))
                edges->Select(4 * j + k);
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
