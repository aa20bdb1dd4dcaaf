// The seam edges: which inner edges a seam's enabled range selects, and how the polygons a
// seam bevel leaves are collapsed afterwards.
#include "multipatch/seam_edges.h"

#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/mesh/bevel.h"
#include "main/geometry_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{

// A seam point list of one group: its header (c + 0.2, st, en as given) and the points.
std::vector<Vector> SeamList(const std::vector<Vector>& points, Float start, Float end)
{
    std::vector<Vector> list{Vector(points.size() + 0.2, start, end)};
    list.insert(list.end(), points.begin(), points.end());
    return list;
}

// The header values the build writes for an enabled range from start to end (fractions).
std::vector<Vector> EnabledSeam(const std::vector<Vector>& points, Float start, Float end)
{
    const Float c = static_cast<Float>(points.size());
    return SeamList(points, start * c + 0.5, end * c + 0.5);
}

// The row y = 1 of a 4 x 2 grid, x = 0 to 4, moved by shift.
std::vector<Vector> MiddleRow(const Vector& shift = Vector())
{
    std::vector<Vector> row;
    for (Int32 i = 0; i <= 4; ++i)
        row.push_back(Vector(i, 1, 0) + shift);
    return row;
}

Bool Select(PolygonObject* op, const std::vector<Vector>& list, Float tolerance = 0.0)
{
    return SelectSeamEdges(op, list.data(), static_cast<Int32>(list.size()), tolerance);
}

// The inner edge along y = 1 from x = i to i + 1 of a 4 x 2 grid: side 2 of quad i below it
// and side 0 of quad i + 4 above it.
std::set<Int32> RowEdges(Int32 from, Int32 to)
{
    std::set<Int32> edges;
    for (Int32 i = from; i < to; ++i)
    {
        edges.insert(4 * i + 2);
        edges.insert(4 * (i + 4) + 0);
    }
    return edges;
}

} // namespace

TEST(SelectSeamEdges, SelectsBothSidesOfTheInnerEdgesAlongTheEnabledRange)
{
    struct Case
    {
        const char* name;
        std::vector<Vector> list;
        Float tolerance;
        std::set<Int32> selected;
    } const cases[] = {
        {"whole seam", EnabledSeam(MiddleRow(), 0.0, 1.0), 0.0, RowEdges(0, 4)},
        {"range 0.25 to 0.75: points 1 to 3", EnabledSeam(MiddleRow(), 0.25, 0.75), 0.0,
         RowEdges(1, 3)},
        {"disabled", SeamList(MiddleRow(), -1, -1), 0.0, {}},
        {"tolerance 0.005 matches within 0.01", EnabledSeam(MiddleRow({0, 0.009, 0}), 0, 1), 0.005,
         RowEdges(0, 4)},
        {"tolerance 0.005 not beyond 0.01", EnabledSeam(MiddleRow({0, 0.02, 0}), 0, 1), 0.005, {}},
        {"tolerance 0.05 matches within 0.05", EnabledSeam(MiddleRow({0, 0.04, 0}), 0, 1), 0.05,
         RowEdges(0, 4)},
        {"NaN tolerance counts as 0.01", EnabledSeam(MiddleRow({0, 0.009, 0}), 0, 1), std::nan(""),
         RowEdges(0, 4)},
        {"border edges are never seam edges",
         EnabledSeam({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 1),
         0.0,
         {}},
        {"any two points of the range, not only neighbours",
         EnabledSeam({{0, 1, 0}, {7, 7, 7}, {1, 1, 0}}, 0, 1), 0.0, RowEdges(0, 1)},
        {"a range past the seam's points is clamped", SeamList(MiddleRow(), 3.5, 1e12), 0.0,
         RowEdges(3, 4)},
        {"a damaged header", SeamList(MiddleRow(), std::nan(""), std::nan("")), 0.0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(QuadGrid(4, 2));
        op->GetEdgeS()->Select(1);
        EXPECT_EQ(Select(op.get(), c.list, c.tolerance), !c.selected.empty());
        EXPECT_EQ(op->GetEdgeS()->Elements(), c.selected) << "the old selection is cleared";
    }
}

TEST(SelectSeamEdges, EachEnabledGroupCountsOnItsOwn)
{
    // The first group is disabled, the second covers the right half; a header whose count
    // runs past the used entries ends the list.
    std::vector<Vector> list = SeamList(MiddleRow(), -1, -1);
    const std::vector<Vector> second = EnabledSeam({{2, 1, 0}, {3, 1, 0}, {4, 1, 0}}, 0, 1);
    list.insert(list.end(), second.begin(), second.end());
    list.push_back(Vector(1000.2, 0.5, 1000.5));
    MeshPtr op = MakeMesh(QuadGrid(4, 2));
    EXPECT_TRUE(Select(op.get(), list));
    EXPECT_EQ(op->GetEdgeS()->Elements(), RowEdges(2, 4));

    // The points of two groups do not combine into one edge.
    const std::vector<Vector> left = EnabledSeam({{0, 1, 0}, {1, 1, 0}}, 0, 1);
    std::vector<Vector> split = EnabledSeam({{-1, -1, 0}, {2, 1, 0}}, 0, 1);
    split.insert(split.begin(), left.begin(), left.end());
    EXPECT_TRUE(Select(op.get(), split));
    EXPECT_EQ(op->GetEdgeS()->Elements(), RowEdges(0, 1));
}

namespace
{

// The seam edges found the plain way: every side against every point of every enabled range,
// the header read by truncation and clamped to the seam's points.
std::set<Int32> SeamEdgesTriedOneByOne(PolygonObject& op, const std::vector<Vector>& list,
                                       Float tolerance)
{
    const Float eps = tolerance > 0.01 ? tolerance : 0.01;
    Neighbor neighbours;
    EXPECT_TRUE(neighbours.Init(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount()));
    const Vector* points = op.GetPointR();
    const auto clamp = [](Float v, Int64 high) {
        return !(v >= 0.0) ? Int64(0) : v >= Float(high) ? high : static_cast<Int64>(v);
    };
    const Int64 used = static_cast<Int64>(list.size());
    std::set<Int32> edges;
    for (Int32 j = 0; j < op.GetPolygonCount(); ++j)
    {
        const CPolygon& p = op.GetPolygonR()[j];
        const Int32 corners[] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            if ((k == 2 && p.c == p.d) || neighbours.GetPolyInfo(j)->face[k] < 0)
                continue;
            const Vector& e1 = points[corners[k]];
            const Vector& e2 = points[corners[(k + 1) % 4]];
            for (Int64 at = 0; at < used;)
            {
                const Vector& header = list[static_cast<size_t>(at)];
                const Int64 first = at + 1;
                const Int64 c = clamp(header.x, used - first);
                const Int64 en = clamp(header.z, c);
                Bool one = false, two = false;
                for (Int64 i = clamp(header.y, c); en > 0 && i < en; ++i)
                {
                    const Vector& q = list[static_cast<size_t>(first + i)];
                    one = one || VectorEqual(q, e1, eps);
                    two = two || VectorEqual(q, e2, eps);
                }
                if (one && two)
                {
                    edges.insert(4 * j + k);
                    break;
                }
                at = first + c;
            }
        }
    }
    return edges;
}

// A scrambled 6 x 6 grid with its points a little off the unit steps.
MeshData ShuffledGrid(std::mt19937& random)
{
    MeshData mesh = ScrambledQuadGrid(6, 6, random);
    std::uniform_real_distribution<Float> jitter(-0.004, 0.004);
    for (Vector& p : mesh.points)
        p += Vector(jitter(random), jitter(random), jitter(random));
    return mesh;
}

// Seams along rows and columns of the grid, some points moved by up to twice the match
// distance of the smallest tolerance, some ranges cut short, disabled or past their points.
std::vector<Vector> SomeSeams(std::mt19937& random)
{
    std::uniform_real_distribution<Float> offset(-0.02, 0.02);
    std::uniform_int_distribution<Int32> cut(0, 3);
    std::vector<Vector> list;
    for (Int32 line = 0; line <= 6; ++line)
    {
        std::vector<Vector> points;
        for (Int32 i = 0; i <= 6; ++i)
        {
            const Vector p = line % 2 ? Vector(i, line, 0) : Vector(line, i, 0);
            points.push_back(i % 3 != 1 ? p + Vector(offset(random), offset(random), 0) : p);
        }
        const Float c = static_cast<Float>(points.size());
        const Float start = cut(random) * 0.1, end = 1.0 - cut(random) * 0.1;
        if (line == 3)
            list.push_back(Vector(c + 0.2, -1, -1));
        else if (line == 5)
            list.push_back(Vector(c + 0.2, 2.7, 1e9));
        else
            list.push_back(Vector(c + 0.2, start * c + 0.5, end * c + 0.5));
        list.insert(list.end(), points.begin(), points.end());
    }
    return list;
}

} // namespace

TEST(SelectSeamEdges, AgreesWithTryingEveryRangePointForEverySide)
{
    std::mt19937 random(7);
    for (Int32 round = 0; round < 16; ++round)
    {
        const MeshData data = ShuffledGrid(random);
        const std::vector<Vector> list = SomeSeams(random);
        for (const Float tolerance :
             {0.0, 0.015, 0.05, 0.5, 1e300, std::numeric_limits<Float>::infinity()})
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", tolerance " << tolerance);
            MeshPtr op = MakeMesh(data);
            const std::set<Int32> expected = SeamEdgesTriedOneByOne(*op, list, tolerance);
            EXPECT_EQ(Select(op.get(), list, tolerance), !expected.empty());
            EXPECT_EQ(op->GetEdgeS()->Elements(), expected);
        }
    }
}

TEST(SelectSeamEdges, NeedsTheAdjacencyOnlyForAnEnabledRangePoint)
{
    MeshPtr op = MakeMesh(QuadGrid(4, 2));
    MeshAdjacency adjacency;
    op->GetEdgeS()->Select(1);
    const std::vector<Vector> disabled = SeamList(MiddleRow(), -1, -1);
    EXPECT_FALSE(SelectSeamEdges(op.get(), disabled.data(), static_cast<Int32>(disabled.size()),
                                 0.0, adjacency));
    EXPECT_EQ(op->GetEdgeS()->GetCount(), 0);
    // Not built: with no memory it cannot be had now.
    HostFailAllocationAt(1);
    EXPECT_EQ(adjacency.Of(*op), nullptr);
    HostFailAllocationAt(0);

    // Built for an enabled range, and kept for the next step on the same mesh.
    const std::vector<Vector> enabled = EnabledSeam(MiddleRow(), 0, 1);
    EXPECT_TRUE(SelectSeamEdges(op.get(), enabled.data(), static_cast<Int32>(enabled.size()), 0.0,
                                adjacency));
    EXPECT_EQ(op->GetEdgeS()->Elements(), RowEdges(0, 4));
    const Int64 before = HostAllocationCount();
    EXPECT_NE(adjacency.Of(*op), nullptr);
    EXPECT_EQ(HostAllocationCount(), before);
}

TEST(SelectSeamEdges, WithoutANeighbourTableNothingIsSelected)
{
    MeshData mesh = QuadGrid(1, 1);
    mesh.polygons[0].d = 9; // names no point
    MeshPtr op = MakeMesh(mesh);
    const std::vector<Vector> list = EnabledSeam({{0, 0, 0}, {1, 0, 0}}, 0, 1);
    EXPECT_FALSE(Select(op.get(), list));
}

namespace
{

// Quad 0 (corners 0 to 3, the unit square) above quad 1 (4, 5, 1, 0). The selected sides 2 and
// 3 of quad 1 start at points 1 and 0, so quad 0, without a selected side, has its corners a
// and b marked; its collapse target is the midpoint (0.5, 1) of its far side.
MeshData TwoQuads()
{
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, -1, 0}},
            {{0, 1, 2, 3}, {4, 5, 1, 0}}};
}

Bool Fix(PolygonObject* op, const std::vector<Vector>& list, Float offset)
{
    return FixSeamBevelPoints(op, list.data(), static_cast<Int32>(list.size()), offset);
}

} // namespace

TEST(FixSeamBevelPoints, CollapsesAPolygonNearAnInnerEndOfAnEnabledRange)
{
    // The seam's middle point lies 0.1 from the target.
    const std::vector<Vector> seam{{-5, 0, 0}, {0.5, 1.1, 0}, {5, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<Vector> list;
        Float offset;
        Vector moveBy; // of the object
        Bool collapsed;
    } const cases[] = {
        {"the range starts at the point", SeamList(seam, 1.5, 3.5), 0.1, {}, true},
        {"the range ends at the point", SeamList(seam, 0.5, 2.5), 0.1, {}, true},
        {"beyond 1.2 x the offset", SeamList(seam, 1.5, 3.5), 0.08, {}, false},
        {"the whole seam: no inner end", SeamList(seam, 0.5, 3.5), 0.1, {}, false},
        {"a disabled seam", SeamList(seam, -1, -1), 0.1, {}, false},
        {"a range end past the seam is clamped", SeamList(seam, 1e9, 1e9), 0.1, {}, false},
        {"the target is taken in world space", SeamList(seam, 1.5, 3.5), 0.1, {10, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshData mesh = TwoQuads();
        MeshPtr op = MakeMesh(mesh);
        op->SetMl(Matrix(c.moveBy, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        op->GetEdgeS()->Select(4 * 1 + 2);
        op->GetEdgeS()->Select(4 * 1 + 3);
        ASSERT_TRUE(Fix(op.get(), c.list, c.offset));
        std::vector<Vector> expected = mesh.points;
        if (c.collapsed)
            for (const Int32 i : {0, 1, 2, 3})
                expected[i] = Vector(0.5, 1, 0);
        EXPECT_EQ(Points(*op), expected);
    }
}

TEST(FixSeamBevelPoints, LeavesOtherMarkingsAndSqueezesPolygonsBetweenBevelledEdges)
{
    const std::vector<Vector> list = SeamList({{-5, 0, 0}, {0.5, 1.1, 0}, {5, 0, 0}}, 1.5, 3.5);

    // Opposite corners a and c marked (by sides of quad 1 starting at 0 and of a triangle
    // starting at 2): not collapsed.
    MeshData opposite = TwoQuads();
    opposite.points.push_back({2, 1, 0});
    opposite.polygons.push_back({2, 1, 6, 6});
    MeshPtr op = MakeMesh(opposite);
    for (const Int32 e : {4 * 1 + 3, 4 * 2 + 0})
        op->GetEdgeS()->Select(e);
    ASSERT_TRUE(Fix(op.get(), list, 0.1));
    EXPECT_EQ(Points(*op), opposite.points);

    // Every corner of the middle quad of a 3 x 1 strip starts a selected edge of the outer
    // quads: its sides toward a polygon without a selected side shrink to their midpoints;
    // those toward the outer quads, and the open ones, stay.
    MeshData strip = QuadGrid(3, 1);
    strip.points.push_back({1.5, 2, 0});
    strip.polygons.push_back({5, 6, 8, 8}); // above the middle quad, no selected side
    op = MakeMesh(strip);
    // Sides 1 (1 -> 5) and 2 (5 -> 4) of quad 0, sides 0 (2 -> 3) and 3 (6 -> 2) of quad 2.
    for (const Int32 e : {4 * 0 + 1, 4 * 0 + 2, 4 * 2 + 3, 4 * 2 + 0})
        op->GetEdgeS()->Select(e);
    ASSERT_TRUE(Fix(op.get(), list, 0.1));
    EXPECT_EQ(Points(*op)[5], Vector(1.5, 1, 0));
    EXPECT_EQ(Points(*op)[6], Vector(1.5, 1, 0));
    EXPECT_EQ(Points(*op)[1], strip.points[1]);
    EXPECT_EQ(Points(*op)[2], strip.points[2]);
}

TEST(FixSeamBevelPoints, SkipsEdgesNamingNoPolygonAndFailsWithoutANeighbourTable)
{
    const std::vector<Vector> list = SeamList({{-5, 0, 0}, {0.5, 1.1, 0}, {5, 0, 0}}, 1.5, 3.5);
    const MeshData mesh = TwoQuads();
    MeshPtr op = MakeMesh(mesh);
    for (const Int32 e : {4 * 1 + 2, 4 * 1 + 3, 8, 9, 2147483647})
        op->GetEdgeS()->Select(e);
    ASSERT_TRUE(Fix(op.get(), list, 0.1));
    EXPECT_EQ(Points(*op)[3], Vector(0.5, 1, 0));

    MeshData broken = TwoQuads();
    broken.polygons[1].a = 99;
    op = MakeMesh(broken);
    op->GetEdgeS()->Select(4 * 1 + 2);
    EXPECT_FALSE(Fix(op.get(), list, 0.1));
    EXPECT_EQ(Points(*op), broken.points);
}

TEST(FixSeamBevelPoints, AWholeBevelledSeamHasNoInnerEndToCollapseAt)
{
    // A 4 x 2 grid bevelled by the host along the whole row y = 1: nothing collapses, and the
    // result is a sound mesh.
    MeshPtr op = MakeMesh(QuadGrid(4, 2));
    const std::vector<Vector> list = EnabledSeam(MiddleRow(), 0.0, 1.0);
    ASSERT_TRUE(Select(op.get(), list));
    BaseContainer bc;
    bc.SetFloat(MDATA_BEVEL_OFFSET, 0.4);
    ModelingCommandData cd;
    cd.op = op.get();
    cd.bc = &bc;
    cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_BEVEL, cd));
    const std::vector<Vector> bevelled = Points(*op);
    ASSERT_TRUE(Fix(op.get(), list, 0.4));
    EXPECT_EQ(Points(*op), bevelled);
    const std::vector<std::string> faults = MeshFaults(*op);
    EXPECT_TRUE(faults.empty()) << faults.front();
}
