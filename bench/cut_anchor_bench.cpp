// What a user would cut the same grid with instead: CGAL's split of the grid, triangulated,
// by a curtain of one quad per outline side, swept one unit both ways along the projection
// through the same samples.
#include "cut_grid.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

SurfaceMesh::Vertex_index AddPoint(SurfaceMesh& mesh, const Vector& p)
{
    return mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
}

// The grid with each quad split into two triangles along its a-c diagonal.
SurfaceMesh TriangulatedGrid(const PolygonObject& grid)
{
    SurfaceMesh mesh;
    std::vector<SurfaceMesh::Vertex_index> vertices;
    for (Int32 i = 0; i < grid.GetPointCount(); ++i)
        vertices.push_back(AddPoint(mesh, grid.GetPointR()[i]));
    for (Int32 i = 0; i < grid.GetPolygonCount(); ++i)
    {
        const CPolygon& q = grid.GetPolygonR()[i];
        auto v = [&](Int32 k) { return vertices[static_cast<size_t>(k)]; };
        mesh.add_face(v(q.a), v(q.b), v(q.c));
        mesh.add_face(v(q.a), v(q.c), v(q.d));
    }
    return mesh;
}

// Two triangles per side of the closed outline, from one unit below the grid to one above.
SurfaceMesh Curtain(const std::vector<Vector>& samples)
{
    SurfaceMesh mesh;
    const Vector up(0, 0, 1);
    std::vector<SurfaceMesh::Vertex_index> below;
    std::vector<SurfaceMesh::Vertex_index> above;
    for (const Vector& p : samples)
    {
        below.push_back(AddPoint(mesh, p - up));
        above.push_back(AddPoint(mesh, p + up));
    }
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const size_t j = (i + 1) % samples.size();
        mesh.add_face(below[i], below[j], above[j]);
        mesh.add_face(below[i], above[j], above[i]);
    }
    return mesh;
}

void BM_CgalSplitByCurtain(benchmark::State& state)
{
    CutGrid grid(static_cast<Int32>(state.range(0)), 1);
    if (!grid.Ready())
    {
        state.SkipWithError("the grid cannot be made");
        return;
    }
    const std::vector<Vector> samples = grid.SamplePositions();
    if (samples.size() != static_cast<size_t>(kCutSamples))
    {
        state.SkipWithError("the outline has fewer samples than asked for");
        return;
    }
    const SurfaceMesh triangulated = TriangulatedGrid(*grid.Mesh());
    const SurfaceMesh curtain = Curtain(samples);
    for (auto _ : state)
    {
        state.PauseTiming();
        SurfaceMesh mesh = triangulated;
        SurfaceMesh splitter = curtain;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::split(mesh, splitter);
        state.PauseTiming();
        const Bool cut = mesh.number_of_faces() > triangulated.number_of_faces();
        state.ResumeTiming();
        if (!cut)
        {
            state.SkipWithError("the split cuts nothing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.Mesh()->GetPolygonCount());
}

} // namespace

BENCHMARK(BM_CgalSplitByCurtain)->Arg(256)->Unit(benchmark::kMillisecond);
