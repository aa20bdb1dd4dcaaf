/*
 * Sets up a document holding a MultiPatch with a circle linked as its cut outline, and a flat mesh
 * kept outside that document. The constructor does all the building; a cut then changes the mesh
 * the caller passes in, so passing a copy keeps the source grid intact between runs. Cutting and
 * sampling read the same container and so share the outline settings. Copying and cutting need
 * Ready() to be true.
 */
#include "cut_grid.h"

#include "main/plugin_ids.h"
#include "multipatch/cut_groups.h"
#include "multipatch/multipatch_ids.h"

#include <cmath>
#include <numbers>

namespace
{

// The circle as a closed cubic spline through 16 points.
SplineObject* MakeCircle()
{
    constexpr Int32 kPoints = 16;
    SplineObject* circle = SplineObject::Alloc(kPoints, SPLINETYPE::CUBIC);
    if (!circle)
        return nullptr;
    for (Int32 i = 0; i < kPoints; ++i)
    {
        // The start is not repeated, since closing the spline joins the last point to the first; i
        // = 4 is a quarter turn, about (0, 90, 0).
        const Float a = 2.0 * std::numbers::pi * i / kPoints;
        circle->GetPointW()[i] = Vector(kCutRadius * std::cos(a), kCutRadius * std::sin(a), 0);
    }
    circle->SetClosed(true);
    circle->Message(MSG_UPDATE);
    return circle;
}

PolygonObject* MakeGrid(Int32 n)
{
    const Int32 row = n + 1;
    PolygonObject* mesh = PolygonObject::Alloc(row * row, n * n);
    if (!mesh)
        return nullptr;
    // The origin, the circle's centre, is a cell's centre, so that no sample lands exactly on
    // a grid point.
    const Float half = n / 2.0 - 0.5;
    Vector* points = mesh->GetPointW();
    for (Int32 y = 0; y < row; ++y)
        for (Int32 x = 0; x < row; ++x)
            points[y * row + x] = Vector(x - half, y - half, 0);
    CPolygon* polygons = mesh->GetPolygonW();
    for (Int32 i = 0; i < n * n; ++i)
    {
        // With n = 4, i = 5 is row 1, column 1, so p = 6 and the quad is 6, 7, 12, 11.
        const Int32 p = (i / n) * row + i % n;
        polygons[i] = CPolygon(p, p + 1, p + row + 1, p + row);
    }
    return mesh;
}

} // namespace

CutGrid::CutGrid(Int32 n, Int32 mode) : n_(n)
{
    multipatch_ = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    SplineObject* circle = MakeCircle();
    if (!multipatch_ || !circle)
    {
        // The circle is in no document yet, so it is freed here; mesh_ stays null, which Ready()
        // reports.
        BaseObject* spline = circle;
        BaseObject::Free(spline);
        return;
    }
    doc_.InsertObject(multipatch_, nullptr, nullptr);
    doc_.InsertObject(circle, nullptr, multipatch_);
    BaseContainer& bc = *multipatch_->GetDataInstance();
    bc.SetLink(MULTIPATCH_CUT_LINK, circle);
    bc.SetInt32(MULTIPATCH_CUT_SAMPLES, kCutSamples);
    bc.SetInt32(MULTIPATCH_CUT_PLANE, 1);
    bc.SetInt32(MULTIPATCH_CUT_MODE, mode);
    for (Int32 id : {MULTIPATCH_CUT_DELETE, MULTIPATCH_CUT_DISCONNECT, MULTIPATCH_CUT_EXTRUDE,
                     MULTIPATCH_CUT_INNER_BEVEL, MULTIPATCH_CUT_EDGE_BEVEL})
        bc.SetBool(id, false);
    mesh_ = MakeGrid(n);
}

CutGrid::~CutGrid()
{
    // The mesh was never inserted into doc_, so it needs its own free.
    BaseObject* mesh = mesh_;
    BaseObject::Free(mesh);
}

PolygonObject* CutGrid::CopyMesh() const
{
    return static_cast<PolygonObject*>(mesh_->GetClone(0));
}

Bool CutGrid::Cut(PolygonObject* mesh)
{
    return ApplyCutGroup(&doc_, multipatch_, mesh, *multipatch_->GetDataInstance(),
                         MULTIPATCH_CUT_LINK);
}

std::vector<Vector> CutGrid::SamplePositions()
{
    Int32 m = 0;
    CutSample* samples = SampleCutOutline(&doc_, multipatch_, *multipatch_->GetDataInstance(),
                                          MULTIPATCH_CUT_LINK, m);
    std::vector<Vector> positions;
    for (Int32 i = 0; i < m; ++i)
        positions.push_back(samples[i].position);
    DeleteMem(samples);
    return positions;
}
