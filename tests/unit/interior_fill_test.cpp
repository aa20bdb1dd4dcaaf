/*
 * Checks that filling a patch computes the inner points from the border points and writes its
 * quads through an index map. Grid builds the border from a function of (s, t) in 0 to 1, leaves
 * the inner points at a marker value and runs the fill; the tests then compare the result with the
 * surface or the formula it must match. A map put in place after construction has to be set before
 * the border is written, because At goes through it.
 */
#include "vector_near.h"

#include "corvella/interior_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A (u+1) x (v+1) grid stored row by row, with only its border positions set.
struct Grid
{
    // The declaration order matters: points is sized from the members u and v, and map from
    // points.size(), and members are initialised in this order.
    Int32 u, v;
    std::vector<Vector> points;
    std::vector<Int32> map;
    std::vector<CPolygon> polygons;

    template <typename Border>
    Grid(Int32 u_, Int32 v_, Border border)
        : u(u_), v(v_), points(static_cast<size_t>((u + 1) * (v + 1)), Vector(-7.0)),
          map(points.size()), polygons(static_cast<size_t>(u * v))
    {
        std::iota(map.begin(), map.end(), 0);
        for (Int32 j = 0; j <= v; ++j)
            for (Int32 i = 0; i <= u; ++i)
                if (i == 0 || i == u || j == 0 || j == v)
                    At(i, j) = border(static_cast<Float>(i) / u, static_cast<Float>(j) / v);
    }
    // Node (i, j) is found wherever map puts it. With u = 4, node (1, 2) is entry 2 * 5 + 1 = 11
    // of map.
    Vector& At(Int32 i, Int32 j) { return points[static_cast<size_t>(map[j * (u + 1) + i])]; }
    Int32 Fill() { return FillPatchInterior(points.data(), polygons.data(), map.data(), u, v); }
};

Vector Parallelogram(Float s, Float t)
{
    // Linear in s and t, so blending its borders gives back the same function inside, and the test
    // can use it as the expected value there too.
    return Vector(1, 2, 3) + Vector(4, 0, 1) * s + Vector(1, 3, 0) * t;
}

// Curved borders: a saddle with a bulge.
Vector Saddle(Float s, Float t)
{
    return Vector(10 * s, 8 * t + std::sin(3 * s), (s - 0.5) * (t - 0.5) * 6 + std::cos(2 * t));
}

// Grid node (i, j) as failures name it.
std::string Node(Int32 i, Int32 j)
{
    std::ostringstream node;
    node << "(" << i << ", " << j << ")";
    return node.str();
}

} // namespace

TEST(FillPatchInterior, APlanarParallelogramGivesTheEvenGrid)
{
    Grid grid(4, 3, Parallelogram);
    EXPECT_EQ(grid.Fill(), 12);
    for (Int32 j = 0; j <= grid.v; ++j)
        for (Int32 i = 0; i <= grid.u; ++i)
            ExpectVectorNear(grid.At(i, j), Parallelogram(i / 4.0, j / 3.0), 1e-12, Node(i, j));
}

TEST(FillPatchInterior, InteriorIsTheBilinearlyBlendedCoonsPatchOfTheBorders)
{
    Grid grid(5, 4, Saddle);
    const std::vector<Vector> before = grid.points;
    grid.Fill();
    const Vector a = grid.At(0, 0), b = grid.At(5, 0), c = grid.At(5, 4), d = grid.At(0, 4);
    for (Int32 j = 0; j <= 4; ++j)
    {
        for (Int32 i = 0; i <= 5; ++i)
        {
            const Float s = i / 5.0, t = j / 4.0;
            if (i == 0 || i == 5 || j == 0 || j == 4)
            {
                // The copy is indexed directly, without map, which works because this grid keeps
                // the identity map and has rows of 5 + 1 = 6 points.
                EXPECT_EQ(grid.At(i, j), before[static_cast<size_t>(j * 6 + i)])
                    << "border changed";
                continue;
            }
            // The two blends between opposite borders each contain the corners, so the bilinear
            // corner part is taken off once. At node (1, 1), s = 0.2 and t = 0.25, and corner a
            // has the weight 0.8 * 0.75 = 0.6.
            const Vector coons =
                grid.At(i, 0) * (1 - t) + grid.At(i, 4) * t + grid.At(0, j) * (1 - s) +
                grid.At(5, j) * s -
                (a * ((1 - s) * (1 - t)) + b * (s * (1 - t)) + c * (s * t) + d * ((1 - s) * t));
            ExpectVectorNear(grid.At(i, j), coons, 1e-12, Node(i, j));
        }
    }
}

TEST(FillPatchInterior, WritesQuadsRowByRowThroughTheIndexMap)
{
    Grid identity(3, 2, Saddle);
    // With 4 * 3 = 12 points the reversed map sends node n to point 11 - n. The border is copied
    // after the reversal, so that it lands on the points the fill will read.
    Grid reversed(3, 2, [](Float, Float) { return Vector(); });
    std::reverse(reversed.map.begin(), reversed.map.end());
    for (Int32 j = 0; j <= 2; ++j)
        for (Int32 i = 0; i <= 3; ++i)
            reversed.At(i, j) = identity.At(i, j);
    identity.Fill();
    EXPECT_EQ(reversed.Fill(), 6);
    for (Int32 j = 0; j <= 2; ++j)
        for (Int32 i = 0; i <= 3; ++i)
            EXPECT_EQ(reversed.At(i, j), identity.At(i, j));
    EXPECT_EQ(identity.polygons[0], CPolygon(0, 1, 5, 4));
    EXPECT_EQ(identity.polygons[5], CPolygon(6, 7, 11, 10));
    // The corner nodes 0, 1, 5, 4 of the first quad, each taken as 11 - n. The corner order stays
    // that of the nodes.
    EXPECT_EQ(reversed.polygons[0], CPolygon(11, 10, 6, 7));
}

TEST(FillPatchInterior, OneColumnOrRowJoinsBorderPointsOnly)
{
    // With a single column or row each node lies on the border, so there is nothing to compute and
    // the points must stay equal bit for bit.
    const struct
    {
        Int32 u, v;
    } cases[] = {{1, 1}, {1, 3}, {3, 1}};
    for (const auto& c : cases)
    {
        Grid grid(c.u, c.v, Saddle);
        const std::vector<Vector> before = grid.points;
        EXPECT_EQ(grid.Fill(), c.u * c.v);
        EXPECT_EQ(grid.points, before) << c.u << " x " << c.v;
        for (Int32 j = 0; j < c.v; ++j)
            for (Int32 i = 0; i < c.u; ++i)
                EXPECT_EQ(grid.polygons[static_cast<size_t>(j * c.u + i)],
                          CPolygon(j * (c.u + 1) + i, j * (c.u + 1) + i + 1,
                                   (j + 1) * (c.u + 1) + i + 1, (j + 1) * (c.u + 1) + i));
    }
}

TEST(FillPatchInterior, NoRowsOrColumnsWriteNothing)
{
    Vector point(5.0);
    CPolygon polygon(1, 2, 3, 4);
    // One point and one polygon are enough storage, since a count of zero or less must return
    // before any write; their values would show a stray one.
    const Int32 map[] = {0, 0, 0, 0};
    EXPECT_EQ(FillPatchInterior(&point, &polygon, map, 3, 0), 0);
    EXPECT_EQ(FillPatchInterior(&point, &polygon, map, 0, 3), 0);
    EXPECT_EQ(FillPatchInterior(&point, &polygon, map, 2, -1), 0);
    EXPECT_EQ(point, Vector(5.0));
    EXPECT_EQ(polygon, CPolygon(1, 2, 3, 4));
}
