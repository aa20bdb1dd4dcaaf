// What a user would close the same hole with instead: CGAL's hole triangulation, alone and
// refined to the density of the mesh around it, on the grid as a triangle surface mesh.
#include "hole_grid.h"

#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

namespace
{

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Halfedge = SurfaceMesh::Halfedge_index;

// HoleHalfedge() also uses this as the grid's far coordinate in x and y.
constexpr Int32 kCells = 256;

// Vertices are added in the order of the grid's points, so a quad's point indices select the right
// entries of v.
SurfaceMesh TriangleSurface(const HoleGrid& grid)
{
    SurfaceMesh mesh;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (const Vector& p : grid.points)
        v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (const CPolygon& q : grid.quads)
    {
        const auto at = [&](Int32 i) { return v[static_cast<size_t>(i)]; };
        // Both triangles keep the quad's winding and run along the shared diagonal a-c in opposite
        // directions, as a consistently oriented surface mesh requires.
        mesh.add_face(at(q.a), at(q.b), at(q.c));
        mesh.add_face(at(q.a), at(q.c), at(q.d));
    }
    return mesh;
}

// A border halfedge of the square hole: its target lies inside the grid, off the outer border.
Halfedge HoleHalfedge(const SurfaceMesh& mesh)
{
    for (const Halfedge h : mesh.halfedges())
        if (mesh.is_border(h))
        {
            // The comparisons are strict: a target with a coordinate of 0 or 256 is on the outer
            // border and is passed over.
            const Kernel::Point_3& p = mesh.point(mesh.target(h));
            if (p.x() > 0 && p.x() < kCells && p.y() > 0 && p.y() < kCells)
                return h;
        }
    return SurfaceMesh::null_halfedge();
}

// Times only the call to fill and what follows it in the iteration. The fill changes the mesh, so
// each iteration works on a new copy of the surface, made while the clock is paused.
template <typename Fill> void TimeHoleFill(benchmark::State& state, Fill fill)
{
    const HoleGrid grid(kCells, static_cast<Int32>(state.range(0)));
    const SurfaceMesh surface = TriangleSurface(grid);
    // Checked once before the loop; the copies have the same connectivity, so the search in each
    // iteration finds a hole too.
    if (HoleHalfedge(surface) == SurfaceMesh::null_halfedge())
    {
        state.SkipWithError("the grid has no hole");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        SurfaceMesh mesh = surface;
        const Halfedge h = HoleHalfedge(mesh);
        std::vector<SurfaceMesh::Face_index> faces;
        state.ResumeTiming();
        fill(mesh, h, faces);
        benchmark::DoNotOptimize(faces.data());
    }
}

// Closes the hole with triangles between the existing border vertices, adding no new ones.
void BM_CgalTriangulateHole(benchmark::State& state)
{
    TimeHoleFill(
        state, [](SurfaceMesh& mesh, Halfedge h, std::vector<SurfaceMesh::Face_index>& faces)
        { CGAL::Polygon_mesh_processing::triangulate_hole(mesh, h, std::back_inserter(faces)); });
}

void BM_CgalTriangulateAndRefineHole(benchmark::State& state)
{
    TimeHoleFill(state,
                 [](SurfaceMesh& mesh, Halfedge h, std::vector<SurfaceMesh::Face_index>& faces)
                 {
                     // Receives the vertices that refinement adds inside the hole; the call needs
                     // an output for them, though only the faces are passed back.
                     std::vector<SurfaceMesh::Vertex_index> vertices;
                     CGAL::Polygon_mesh_processing::triangulate_and_refine_hole(
                         mesh, h, std::back_inserter(faces), std::back_inserter(vertices));
                 });
}

BENCHMARK(BM_CgalTriangulateHole)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
// The fixed count replaces the library's own search for an iteration count, which also bounds the
// number of untimed mesh copies.
BENCHMARK(BM_CgalTriangulateAndRefineHole)
    ->Iterations(50)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

} // namespace
