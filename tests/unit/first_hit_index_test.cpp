/*
 * Compares FirstHitIndex with a plain loop over all polygons, which defines the right answer: the
 * hit with the lowest polygon index, not the nearest one. Random guides with shuffled and
 * malformed polygons are searched along random lines, and both the index and the distance have to
 * agree exactly. Further tests cover a line that is not finite and an allocation that fails while
 * the index is built. An index has to report Ready() before it is searched.
 */
#include "corvella/first_hit_index.h"
#include "corvella/intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

// The first polygon in index order that the line meets, as a plain loop finds it.
Int32 PlainFirstHit(const std::vector<Vector>& points, const std::vector<CPolygon>& polygons,
                    const Vector& origin, const Vector& direction, Bool oneSided, Float& t)
{
    const Int32 count = static_cast<Int32>(points.size());
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        const CPolygon& p = polygons[i];
        // Corners are checked before any point is read, so a polygon with a bad index is skipped
        // but still keeps its number.
        if (p.a < 0 || p.b < 0 || p.c < 0 || p.d < 0 || p.a >= count || p.b >= count ||
            p.c >= count || p.d >= count)
            continue;
        Float u, v;
        // A quad is tested as the triangles a, b, c and a, c, d. A polygon with c equal to d is a
        // single triangle, whose second half would have no area.
        if (IntersectRayTriangle(origin, direction, points[p.a], points[p.b], points[p.c], oneSided,
                                 t, u, v) ||
            (p.c != p.d && IntersectRayTriangle(origin, direction, points[p.a], points[p.c],
                                                points[p.d], oneSided, t, u, v)))
            return static_cast<Int32>(i);
    }
    return -1;
}

// A wavy grid of quads and triangles in shuffled order, with a few odd polygons.
struct RandomGuide
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
};

RandomGuide MakeGuide(std::mt19937& random, Int32 side)
{
    // The heights stay within -3 and 3, which leaves the layer at height 5 clear of the grid.
    std::uniform_real_distribution<Float> height(-3.0, 3.0);
    RandomGuide guide;
    for (Int32 j = 0; j <= side; ++j)
        for (Int32 i = 0; i <= side; ++i)
            guide.points.push_back(Vector(i, j, height(random)));
    // Points are stored row by row, side + 1 to a row: with side 4, the point (1, 2) is number 2 *
    // 5 + 1 = 11.
    const auto at = [&](Int32 i, Int32 j) { return j * (side + 1) + i; };
    for (Int32 j = 0; j < side; ++j)
        for (Int32 i = 0; i < side; ++i)
            if ((i + j) % 3 == 0)
            {
                guide.polygons.push_back(
                    CPolygon(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i + 1, j + 1)));
                guide.polygons.push_back(
                    CPolygon(at(i, j), at(i + 1, j + 1), at(i, j + 1), at(i, j + 1)));
            }
            else
                guide.polygons.push_back(
                    CPolygon(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
    // After the shuffle a polygon's number says nothing about its place, so a search that returned
    // the nearest hit, or the first one in space, would soon disagree with the loop.
    std::shuffle(guide.polygons.begin(), guide.polygons.end(), random);
    // A second layer above, a corner out of range, a collapsed polygon and one at infinity.
    const Int32 lifted = static_cast<Int32>(guide.points.size());
    guide.points.push_back(Vector(0, 0, 5));
    guide.points.push_back(Vector(side, 0, 5));
    guide.points.push_back(Vector(side, side, 5));
    guide.points.push_back(Vector(std::numeric_limits<Float>::quiet_NaN(), 0, 0));
    // Placed in the middle of the list, the lifted triangle precedes some of the grid polygons
    // under it and follows others, so either layer can hold the first hit.
    guide.polygons.insert(guide.polygons.begin() + guide.polygons.size() / 2,
                          CPolygon(lifted, lifted + 1, lifted + 2, lifted + 2));
    // The largest guide, with side 34, has 35 * 35 + 4 = 1229 points, so 99999 is out of range in
    // every round.
    guide.polygons.push_back(CPolygon(0, 1, 99999, 2));
    guide.polygons.push_back(CPolygon(3, 3, 3, 3));
    // The third corner has a NaN coordinate although its index is valid, so the range check lets
    // this polygon through to the intersection.
    guide.polygons.push_back(CPolygon(0, 1, lifted + 3, lifted + 3));
    return guide;
}

} // namespace

TEST(FirstHitIndex, FindsWhatThePlainLoopFindsBitForBit)
{
    std::mt19937 random(11);
    for (Int32 round = 0; round < 6; ++round)
    {
        const RandomGuide guide = MakeGuide(random, 4 + 6 * round);
        const Int32 side = 4 + 6 * round;
        FirstHitIndex index(guide.points.data(), static_cast<Int32>(guide.points.size()),
                            guide.polygons.data(), static_cast<Int32>(guide.polygons.size()));
        ASSERT_TRUE(index.Ready());
        // Reaches one unit past the grid on each side, so some lines miss it.
        std::uniform_real_distribution<Float> across(-1.0, side + 1.0);
        std::uniform_real_distribution<Float> tilt(-0.5, 0.5);
        for (Int32 k = 0; k < 400; ++k)
        {
            // The origin's height lies between -4 and 4, so lines start below, within and above
            // the waves.
            const Vector origin(across(random), across(random), 8 * tilt(random));
            Vector direction(tilt(random), tilt(random), 1.0);
            // Every fourth line is vertical, up for k = 0, 8, 16 and down for k = 4, 12, 20. Its
            // two zero components hardly ever turn up in the random directions.
            if (k % 4 == 0)
                direction = Vector(0, 0, k % 8 == 0 ? 1.0 : -1.0); // axis-aligned lines
            direction = direction.GetNormalized();
            for (const Bool oneSided : {false, true})
            {
                // Both distances start from the same value, so they also compare equal if a miss
                // leaves them untouched.
                Float t = -42.0, plainT = -42.0;
                const Int32 hit = index.FirstHit(origin, direction, oneSided, t);
                const Int32 plain = PlainFirstHit(guide.points, guide.polygons, origin, direction,
                                                  oneSided, plainT);
                ASSERT_EQ(hit, plain) << "round " << round << ", line " << k;
                // No tolerance is allowed. NaN is unequal to itself, so two NaN results need the
                // separate check to count as agreeing.
                ASSERT_TRUE(t == plainT || (std::isnan(t) && std::isnan(plainT)))
                    << "round " << round << ", line " << k;
            }
        }
    }
}

TEST(FirstHitIndex, LinesThatAreNotFiniteAskEveryPolygon)
{
    std::mt19937 random(3);
    const RandomGuide guide = MakeGuide(random, 5);
    FirstHitIndex index(guide.points.data(), static_cast<Int32>(guide.points.size()),
                        guide.polygons.data(), static_cast<Int32>(guide.polygons.size()));
    ASSERT_TRUE(index.Ready());
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    Float t = 0.0, plainT = 0.0;
    // The NaN height cannot be placed relative to any bounds, yet the answer still has to be that
    // of the full loop.
    EXPECT_EQ(index.FirstHit(Vector(1, 1, nan), Vector(0, 0, 1), false, t),
              PlainFirstHit(guide.points, guide.polygons, Vector(1, 1, nan), Vector(0, 0, 1), false,
                            plainT));
}

TEST(FirstHitIndex, ShortMemoryIsNotReadyAndLeavesNothing)
{
    const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const std::vector<CPolygon> polygons = {CPolygon(0, 1, 2, 2)};
    // Counted before the index exists, as the level to which the count has to return.
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    {
        // The inner block destroys the index before the blocks are counted again, so the
        // comparison also covers what its destructor releases.
        FirstHitIndex index(points.data(), 3, polygons.data(), 1);
        EXPECT_FALSE(index.Ready());
    }
    // Turns the forced failure off again, so it cannot reach into later tests.
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), live);
}
