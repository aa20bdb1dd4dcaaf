// Mode 2 of a cut group: the polygons inside a projected outline, selected without changing the
// mesh.
#include "multipatch/region_selection.h"

#include "host_ptrs.h"
#include "mesh_validator.h"
#include "vector_near.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace
{

constexpr Float kPi = 3.14159265358979323846;
constexpr Float kHeight = 5.0; // the outlines lie above the mesh in the xy plane

// A grid of unit cells in the xy plane, cell (x, y) = polygon y * columns + x.
MeshPtr Grid(Int32 columns, Int32 rows)
{
    const Int32 width = columns + 1;
    MeshPtr mesh(PolygonObject::Alloc(width * (rows + 1), columns * rows));
    for (Int32 y = 0; y <= rows; ++y)
        for (Int32 x = 0; x < width; ++x)
            mesh->GetPointW()[y * width + x] = Vector(x, y, 0);
    for (Int32 i = 0; i < columns * rows; ++i)
    {
        const Int32 p = (i / columns) * width + i % columns;
        mesh->GetPolygonW()[i] = CPolygon(p, p + 1, p + 1 + width, p + width);
    }
    return mesh;
}

// A sample as the sampler leaves it: side is the point one side normal away.
CutSample Sample(Float x, Float y, const Vector& sideNormal)
{
    CutSample s{};
    s.position = Vector(x, y, kHeight);
    s.side = s.position + sideNormal;
    s.polygon = 7; // the mode must write it
    return s;
}

// m samples around a circle, counter-clockwise or clockwise, side normals pointing out, and
// the scratch record.
std::vector<CutSample> Circle(Float cx, Float cy, Float r, Int32 m, Bool clockwise = false)
{
    std::vector<CutSample> samples;
    for (Int32 i = 0; i < m; ++i)
    {
        const Float a = (clockwise ? -2.0 : 2.0) * kPi * i / m;
        const Vector out(std::cos(a), std::sin(a), 0);
        samples.push_back(Sample(cx + r * out.x, cy + r * out.y, out));
    }
    samples.push_back(CutSample{});
    return samples;
}

std::set<Int32> Selected(const BaseSelect& selection)
{
    return selection.Elements();
}

// The grid cells with a corner strictly within r of (cx, cy), and the cells under the samples
// that lie over the grid.
std::set<Int32> CellsOfCircle(Int32 columns, Int32 rows, Float cx, Float cy, Float r,
                              const std::vector<CutSample>& samples)
{
    std::set<Int32> cells;
    for (Int32 y = 0; y <= rows; ++y)
        for (Int32 x = 0; x <= columns; ++x)
        {
            if (std::hypot(x - cx, y - cy) >= r)
                continue;
            for (Int32 dy = -1; dy <= 0; ++dy)
                for (Int32 dx = -1; dx <= 0; ++dx)
                    if (x + dx >= 0 && x + dx < columns && y + dy >= 0 && y + dy < rows)
                        cells.insert((y + dy) * columns + x + dx);
        }
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
    {
        const Float x = samples[i].position.x;
        const Float y = samples[i].position.y;
        if (x > 0 && x < columns && y > 0 && y < rows)
            cells.insert(static_cast<Int32>(y) * columns + static_cast<Int32>(x));
    }
    return cells;
}

Int32 SelectInside(PolygonObject* mesh, std::vector<CutSample>& samples, Bool edgeBevel = false,
                   Bool invert = false)
{
    return SelectInsideProjectedSpline(nullptr, mesh, samples.data(),
                                       static_cast<Int32>(samples.size()) - 1, Matrix(), edgeBevel,
                                       invert);
}

// The edges 4j + k of unselected polygons j whose neighbour across k is selected.
std::set<Int32> SidesFacing(PolygonObject* mesh)
{
    Neighbor neighbor;
    EXPECT_TRUE(neighbor.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount()));
    const BaseSelect& selection = *mesh->GetPolygonS();
    std::set<Int32> edges;
    for (Int32 j = 0; j < mesh->GetPolygonCount(); ++j)
    {
        if (selection.IsSelected(j))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 q = neighbor.GetPolyInfo(j)->face[k];
            if (q >= 0 && selection.IsSelected(q))
                edges.insert(4 * j + k);
        }
    }
    return edges;
}

// The polygons a plain scan selects with the samples as the mode left them (hits, side
// directions, turned to a hit first): those under a hit, and those with a corner whose
// nearest hit (the first of the smallest distances) and the one before judge it inside.
std::set<Int32> PlainScanSelection(PolygonObject* mesh, const std::vector<CutSample>& samples,
                                   Int32 m)
{
    std::set<Int32> expected;
    for (Int32 j = 0; j < m; ++j)
        if (samples[j].polygon >= 0)
            expected.insert(samples[j].polygon);
    const Vector* points = mesh->GetPointR();
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
    {
        Int32 c = 0;
        Float best = (samples[0].hit - points[i]).GetLength();
        for (Int32 j = 1; j < m; ++j)
            if ((samples[j].hit - points[i]).GetLength() < best)
            {
                best = (samples[j].hit - points[i]).GetLength();
                c = j;
            }
        const Vector h = samples[c].hit - points[i];
        if (!(Dot(h, samples[c].side) > 0.0 && Dot(h, samples[c > 0 ? c - 1 : m - 1].side) > 0.0))
            continue;
        for (Int32 k = 0; k < mesh->GetPolygonCount(); ++k)
        {
            const CPolygon& p = mesh->GetPolygonR()[k];
            if (p.a == i || p.b == i || p.c == i || p.d == i)
                expected.insert(k);
        }
    }
    return expected;
}

// Renumbers the mesh's points at random, the polygons keeping their places.
void ShufflePoints(PolygonObject* mesh, std::mt19937& random)
{
    const Int32 count = mesh->GetPointCount();
    std::vector<Int32> order(count);
    for (Int32 i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    const std::vector<Vector> old(mesh->GetPointR(), mesh->GetPointR() + count);
    for (Int32 i = 0; i < count; ++i)
        mesh->GetPointW()[order[i]] = old[i];
    CPolygon* polygons = mesh->GetPolygonW();
    for (Int32 j = 0; j < mesh->GetPolygonCount(); ++j)
        polygons[j] = CPolygon(order[polygons[j].a], order[polygons[j].b], order[polygons[j].c],
                               order[polygons[j].d]);
}

} // namespace

TEST(SelectInsideProjectedSpline, SelectsTheCellsInsideACircleEitherWayRound)
{
    for (const Bool clockwise : {false, true})
    {
        MeshPtr mesh = Grid(10, 10);
        std::vector<CutSample> samples = Circle(5, 5, 2.5, 64, clockwise);
        const std::vector<CutSample> given = samples;
        ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
        EXPECT_EQ(Selected(*mesh->GetPolygonS()), CellsOfCircle(10, 10, 5, 5, 2.5, given))
            << (clockwise ? "clockwise" : "counter-clockwise");
        // Hits and side directions written, positions kept; the scratch record closes.
        for (Int32 i = 0; i < 64; ++i)
        {
            EXPECT_EQ(samples[i].position, given[i].position);
            ExpectVectorNear(samples[i].hit, Vector(given[i].position.x, given[i].position.y, 0));
            ExpectVectorNear(samples[i].side, given[i].side - given[i].position);
            EXPECT_GE(samples[i].polygon, 0);
        }
        EXPECT_EQ(samples[64].position, samples[0].position);
        EXPECT_TRUE(MeshFaults(*mesh, false).empty());
    }
}

TEST(SelectInsideProjectedSpline, InvertSelectsTheComplementAndTheBorderFacesIt)
{
    for (const Bool invert : {false, true})
    {
        MeshPtr plain = Grid(10, 10);
        std::vector<CutSample> samples = Circle(4.6, 5.3, 2.2, 24);
        ASSERT_EQ(SelectInside(plain.get(), samples), 1);
        const std::set<Int32> region = Selected(*plain->GetPolygonS());

        MeshPtr mesh = Grid(10, 10);
        samples = Circle(4.6, 5.3, 2.2, 24);
        ASSERT_EQ(SelectInside(mesh.get(), samples, true, invert), 1);
        const std::set<Int32> selected = Selected(*mesh->GetPolygonS());
        for (Int32 j = 0; j < 100; ++j)
            EXPECT_EQ(selected.count(j) == 1, (region.count(j) == 1) != invert) << j;
        // The border edges are the sides of the unselected polygons that face the selection.
        const std::set<Int32> border = Selected(*mesh->GetEdgeS());
        EXPECT_FALSE(border.empty());
        EXPECT_EQ(border, SidesFacing(mesh.get())) << (invert ? "inverted" : "plain");
    }
}

TEST(SelectInsideProjectedSpline, OffTheMeshAnswersZeroAndKeepsTheSelections)
{
    MeshPtr mesh = Grid(4, 4);
    mesh->GetPolygonS()->Select(3);
    mesh->GetEdgeS()->Select(9);
    struct Case
    {
        std::vector<CutSample> samples;
        const char* what;
    } cases[] = {
        {Circle(20, 20, 2, 12), "beside the mesh"},
        {{CutSample{}}, "no samples"},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(SelectInside(mesh.get(), c.samples, true, true), 0) << c.what;
        EXPECT_EQ(Selected(*mesh->GetPolygonS()), std::set<Int32>{3}) << c.what;
        EXPECT_EQ(Selected(*mesh->GetEdgeS()), std::set<Int32>{9}) << c.what;
    }
}

TEST(SelectInsideProjectedSpline, APolygonUnderAHitIsInsideWithoutAnInsidePoint)
{
    // A small circle within cell (2, 1): no grid point lies inside it.
    MeshPtr mesh = Grid(4, 4);
    std::vector<CutSample> samples = Circle(2.5, 1.5, 0.3, 8);
    ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
    EXPECT_EQ(Selected(*mesh->GetPolygonS()), std::set<Int32>{6});
}

TEST(SelectInsideProjectedSpline, HalfOffTheMesh)
{
    // The circle's left half lies beyond the grid's left border (x < 0); the first samples
    // miss, so the outline is rotated to start at a hit.
    MeshPtr mesh = Grid(10, 10);
    std::vector<CutSample> samples = Circle(0, 5, 3.2, 32);
    std::rotate(samples.begin(), samples.begin() + 12, samples.end() - 1); // start off the mesh
    const std::vector<CutSample> given = samples;
    ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
    EXPECT_EQ(Selected(*mesh->GetPolygonS()), CellsOfCircle(10, 10, 0, 5, 3.2, given));
    EXPECT_GE(samples[0].polygon, 0);
    Int32 missed = 0;
    for (Int32 i = 0; i < 32; ++i)
    {
        // Misses keep polygon -1 and take their place on the mesh's plane.
        missed += samples[i].polygon < 0;
        ExpectVectorNear(samples[i].hit, Vector(samples[i].position.x, samples[i].position.y, 0));
    }
    EXPECT_GT(missed, 10);
}

TEST(SelectInsideProjectedSpline, OneSampleBoundsItself)
{
    // With m = 1 sample 0 is both bounding samples: every point against its side normal
    // (+x) is inside, that is every point left of x = 5.5.
    MeshPtr mesh = Grid(10, 4);
    std::vector<CutSample> samples{Sample(5.5, 2.5, Vector(1, 0, 0)), CutSample{}};
    ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
    std::set<Int32> expected;
    for (Int32 y = 0; y < 4; ++y)
        for (Int32 x = 0; x <= 5; ++x)
            expected.insert(y * 10 + x);
    EXPECT_EQ(Selected(*mesh->GetPolygonS()), expected);
}

TEST(SelectInsideProjectedSpline, APointEquallyNearTwoHitsFollowsTheLowerSample)
{
    // Polygon 0 spans x 0..12, y 0..10 and takes all three hits; triangle 1 lies right of it
    // with its corner (15, 5) as far from hit 0 (10, 8) as from hit 1 (10, 2). Judged by
    // sample 0 (side +y, bounded by sample 2 with side -x) the corner is inside; judged by
    // sample 1 it would not be. The triangle's other corners are outside either way.
    PolygonObject* raw = PolygonObject::Alloc(7, 2);
    MeshPtr mesh(raw);
    const Vector points[7] = {{0, 0, 0},  {12, 0, 0},   {12, 10, 0}, {0, 10, 0},
                              {15, 5, 0}, {25, -10, 0}, {30, 20, 0}};
    for (Int32 i = 0; i < 7; ++i)
        mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    mesh->GetPolygonW()[1] = CPolygon(4, 5, 6);
    std::vector<CutSample> samples{Sample(10, 8, Vector(0, 1, 0)), Sample(10, 2, Vector(0, -1, 0)),
                                   Sample(1, 5, Vector(-1, 0, 0)), CutSample{}};
    ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
    EXPECT_EQ(Selected(*mesh->GetPolygonS()), (std::set<Int32>{0, 1}));
}

TEST(SelectInsideProjectedSpline, AnEmptyRegionClearsTheSelectionAndAnswersOne)
{
    // The circle encloses the whole grid; inverted, nothing is selected.
    MeshPtr mesh = Grid(4, 4);
    mesh->GetPolygonS()->Select(2);
    std::vector<CutSample> samples = Circle(2, 2, 2.2, 48);
    ASSERT_EQ(SelectInside(mesh.get(), samples, true, true), 1);
    EXPECT_TRUE(Selected(*mesh->GetPolygonS()).empty());
    EXPECT_TRUE(Selected(*mesh->GetEdgeS()).empty());
}

TEST(SelectInsideProjectedSpline, FailedAllocationsAnswerMinusOneAndLeaveNothing)
{
    MeshPtr mesh = Grid(6, 6);
    for (Int64 failAt = 1;; ++failAt)
    {
        std::vector<CutSample> samples = Circle(3, 3, 2, 16);
        const Int64 before = HostLiveBlocks();
        HostFailAllocationAt(failAt);
        const Int32 answer = SelectInside(mesh.get(), samples);
        HostFailAllocationAt(0);
        EXPECT_EQ(HostLiveBlocks(), before) << failAt;
        if (answer == 1)
            break;
        EXPECT_EQ(answer, -1) << failAt;
        ASSERT_LT(failAt, 50);
    }
}

TEST(SelectInsideProjectedSpline, NaNSamplesNeitherCrashNorSelectNaNs)
{
    const Float nan = std::nan("");
    MeshPtr mesh = Grid(6, 6);
    std::vector<CutSample> samples = Circle(3, 3, 2, 16);
    samples[3].position.x = nan;
    samples[7].side = Vector(nan, nan, nan);
    ASSERT_EQ(SelectInside(mesh.get(), samples), 1);
    EXPECT_FALSE(Selected(*mesh->GetPolygonS()).empty());
    std::vector<CutSample> lost{Sample(nan, 1, Vector(1, 0, 0)), CutSample{}};
    EXPECT_EQ(SelectInside(mesh.get(), lost), 0);
}

TEST(SelectInsideProjectedSpline, NearestHitsAsThePlainScanOnRandomOutlines)
{
    // Samples on half-units over a grid of unit cells, so that many mesh points lie exactly as
    // far from two hits; the selection must be the one a plain scan over all samples per point
    // gives (the first of the smallest distances, compared as roots).
    std::mt19937 random(31);
    for (Int32 round = 0; round < 40; ++round)
    {
        MeshPtr mesh = Grid(12, 10);
        const Int32 m = 3 + static_cast<Int32>(random() % 40);
        std::vector<CutSample> samples;
        for (Int32 i = 0; i < m; ++i)
        {
            const Float x = 0.5 * static_cast<Float>(random() % 25);
            const Float y = 0.5 * static_cast<Float>(random() % 21);
            const Float a = 0.5 * static_cast<Float>(random() % 13);
            samples.push_back(Sample(x, y, Vector(std::cos(a), std::sin(a), 0)));
        }
        samples.push_back(CutSample{});
        ASSERT_EQ(SelectInside(mesh.get(), samples), 1) << round;
        EXPECT_EQ(Selected(*mesh->GetPolygonS()), PlainScanSelection(mesh.get(), samples, m))
            << round;
    }
}

// Samples of the outlines of the large-mesh test, round (40, 30), and the scratch record.
enum class Shape
{
    circle,     // of the given radius
    star,       // its points reach out to 24 and in to 9 units, on whole units
    square,     // of half-width radius, its sides off the grid lines, side normals along the axes
    gridSquare, // as square, its sides along grid lines
};

std::vector<CutSample> Outline(Shape shape, Int32 m, Float radius, Bool clockwise)
{
    std::vector<CutSample> samples;
    for (Int32 i = 0; i < m; ++i)
    {
        const Float turn = (clockwise ? -1.0 : 1.0) * i / m;
        const Float a = 2.0 * kPi * turn;
        Vector out(std::cos(a), std::sin(a), 0);
        Vector at = Vector(40, 30, 0) + out * radius;
        if (shape == Shape::star)
            at = Vector(std::round(40 + (i % 2 ? 9.0 : 24.0) * out.x),
                        std::round(30 + (i % 2 ? 9.0 : 24.0) * out.y), 0);
        if (shape == Shape::square || shape == Shape::gridSquare)
        {
            // Four sides of m / 4 samples each, from the lower right corner on.
            const Int32 side = 4 * i / m;
            const Float along = -radius + 2.0 * radius * (4.0 * i / m - side);
            const Vector normals[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
            out = normals[clockwise ? (4 - side) % 4 : side];
            const Vector tangent(-out.y, out.x, 0);
            const Vector centre =
                shape == Shape::square ? Vector(40.3, 30.3, 0) : Vector(40, 30, 0);
            at = centre + out * radius + tangent * (clockwise ? -along : along);
        }
        samples.push_back(Sample(at.x, at.y, out));
    }
    samples.push_back(CutSample{});
    return samples;
}

TEST(SelectInsideProjectedSpline, InsidePointsAsThePlainScanOnLargeMeshes)
{
    // Meshes of some thousands of points, where the points are judged box by box: outlines
    // through grid points, with sides along and just off grid lines, either way round, non-convex,
    // of one sample and of many, on a wavy sheet and with the points shuffled.
    struct Case
    {
        const char* what;
        Shape shape;
        Int32 m;
        Float radius;
        Bool clockwise;
        Bool wavy;     // points lifted off the plane
        Bool shuffled; // points renumbered at random
    } cases[] = {
        {"circle", Shape::circle, 64, 20.0, false, false, false},
        {"clockwise circle", Shape::circle, 64, 20.0, true, false, false},
        {"hits on grid points", Shape::circle, 4, 16.0, false, false, false},
        {"many samples", Shape::circle, 700, 25.0, false, false, false},
        {"one sample", Shape::circle, 1, 10.0, false, false, false},
        {"star", Shape::star, 40, 0.0, false, false, false},
        {"clockwise star, shuffled", Shape::star, 40, 0.0, true, false, true},
        {"square", Shape::square, 40, 16.0, false, false, false},
        {"clockwise square", Shape::square, 120, 20.0, true, false, false},
        {"square along grid lines", Shape::gridSquare, 64, 16.0, false, false, false},
        {"clockwise square along grid lines", Shape::gridSquare, 32, 8.0, true, false, true},
        {"wavy sheet", Shape::circle, 64, 22.0, false, true, false},
        {"wavy sheet, shuffled", Shape::star, 48, 0.0, true, true, true},
    };
    std::mt19937 random(5);
    for (const Case& c : cases)
    {
        MeshPtr mesh = Grid(80, 60);
        Vector* points = mesh->GetPointW();
        if (c.wavy)
            for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
                points[i].z = 3.0 * std::sin(points[i].x / 7.0) * std::cos(points[i].y / 5.0);
        if (c.shuffled)
            ShufflePoints(mesh.get(), random);
        std::vector<CutSample> samples = Outline(c.shape, c.m, c.radius, c.clockwise);
        ASSERT_EQ(SelectInside(mesh.get(), samples, false, false), 1) << c.what;
        const std::set<Int32> expected = PlainScanSelection(mesh.get(), samples, c.m);
        EXPECT_EQ(Selected(*mesh->GetPolygonS()), expected) << c.what;
        EXPECT_FALSE(expected.empty()) << c.what;
        EXPECT_LT(expected.size(), 80u * 60u) << c.what;
    }
}
