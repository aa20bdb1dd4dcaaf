// What a user would weld the same patch meshes with instead: CGAL's stitching of a surface
// mesh's borders, and meshoptimizer's vertex remap, the floor of merging binary-equal points.
#include "patch_grid.h"

#include <CGAL/Polygon_mesh_processing/stitch_borders.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <meshoptimizer.h>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{

using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Soup point i becomes vertex i, so the quads' corner indices can look up their vertices directly.
// Neighbouring patches share no vertex here and meet only along open borders: at k = 2 the mesh
// has 4 * 33^2 = 4356 vertices, against 65^2 = 4225 once stitched.
SurfaceMesh UnweldedSurface(const PatchGrid& grid)
{
    SurfaceMesh mesh;
    std::vector<SurfaceMesh::Vertex_index> vertices;
    for (const Vector& p : grid.SoupPoints())
        vertices.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (const CPolygon& q : grid.SoupQuads())
        mesh.add_face(vertices[static_cast<size_t>(q.a)], vertices[static_cast<size_t>(q.b)],
                      vertices[static_cast<size_t>(q.c)], vertices[static_cast<size_t>(q.d)]);
    return mesh;
}

void BM_CgalStitchBorders(benchmark::State& state)
{
    const PatchGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the patch grid cannot be made");
        return;
    }
    const SurfaceMesh unwelded = UnweldedSurface(grid);
    for (auto _ : state)
    {
        // Stitching edits the mesh in place, so a second pass over the same mesh would find
        // nothing left to join. Each iteration gets a fresh copy, made with the clock stopped.
        state.PauseTiming();
        SurfaceMesh mesh = unwelded;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::stitch_borders(mesh);
        state.PauseTiming();
        // number_of_vertices leaves out vertices marked as removed, so the merged ones don't count
        // even though their storage is still there.
        const Bool welded = Int64(mesh.number_of_vertices()) == grid.WeldedPointCount();
        state.ResumeTiming();
        if (!welded)
        {
            state.SkipWithError("stitch_borders leaves a different point count");
            break;
        }
    }
    // Both benchmarks count welded points as items, which makes their rates comparable although
    // one takes quads and the other triangles.
    state.SetItemsProcessed(state.iterations() * grid.WeldedPointCount());
}

void BM_MeshoptRemap(benchmark::State& state)
{
    const PatchGrid grid(static_cast<Int32>(state.range(0)));
    if (!grid.Ready())
    {
        state.SkipWithError("the patch grid cannot be made");
        return;
    }
    const std::vector<Vector> points = grid.SoupPoints();
    std::vector<unsigned int> triangles;
    // Each quad is split along its a-c diagonal: the first one, (0, 1, 34, 33), gives 0, 1, 34 and
    // 0, 34, 33.
    for (const CPolygon& q : grid.SoupQuads())
        for (const Int32 corner : {q.a, q.b, q.c, q.a, q.c, q.d})
            triangles.push_back(static_cast<unsigned int>(corner));
    std::vector<unsigned int> remap(points.size());
    std::vector<unsigned int> remapped(triangles.size());
    for (auto _ : state)
    {
        // Points merge only when all bytes of their Vector agree. That holds on this grid because
        // its coordinates are small whole numbers: x = 32 is exact both as 0 + 32 in one patch and
        // as 32 + 0 in the next. The inputs stay unchanged, so no copy is needed per iteration.
        const size_t unique =
            meshopt_generateVertexRemap(remap.data(), triangles.data(), triangles.size(),
                                        points.data(), points.size(), sizeof(Vector));
        meshopt_remapIndexBuffer(remapped.data(), triangles.data(), triangles.size(), remap.data());
        benchmark::DoNotOptimize(remapped.data());
        if (Int64(unique) != grid.WeldedPointCount())
        {
            state.SkipWithError("the remap finds a different point count");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.WeldedPointCount());
}

} // namespace

BENCHMARK(BM_CgalStitchBorders)->Apply(AddPatchGridSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshoptRemap)->Apply(AddPatchGridSizes)->Unit(benchmark::kMicrosecond);
