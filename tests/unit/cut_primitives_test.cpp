// The mesh routines shared by the cut modes: edge lookup, line casts, side crossings, the
// polygon writers with UVWs, the record growth and the border marks.
#include "multipatch/cut_primitives.h"

#include "multipatch/side_adjacency.h"
#include "vector_near.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Two unit quads side by side in the xy plane, 0 (x 0..1) and 1 (x 1..2), on the points
// 0 (0,0) 1 (1,0) 2 (2,0) 3 (0,1) 4 (1,1) 5 (2,1); they share the side 1->4 / 4->1.
struct TwoQuads
{
    std::vector<Vector> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    std::vector<CPolygon> polygons{{0, 1, 4, 3}, {1, 2, 5, 4}};
    // Polygon i's UVW at corner k is (i, k, 10 + k).
    std::vector<UVWStruct> uvws{Own(0), Own(1)};

    static UVWStruct Own(Float i)
    {
        return UVWStruct(Vector(i, 0, 10), Vector(i, 1, 11), Vector(i, 2, 12), Vector(i, 3, 13));
    }
    Int32 Count() const { return static_cast<Int32>(polygons.size()); }
};

const Vector kUntouched(-7, -7, -7);

} // namespace

TEST(FindPolygonEdge, DirectedSidesInScanOrder)
{
    // 0 and 2 both run 1->4 (a sound mesh never has that, the lookup still answers the lower);
    // 1 is an empty slot holding the same side; 3 is a triangle (5, 6, 7).
    const std::vector<CPolygon> polygons{{0, 1, 4, 3}, {0, 0, 1, 4}, {1, 4, 8, 9}, {5, 6, 7, 7}};
    struct Case
    {
        Int32 from, to, count, edge;
    } cases[] = {
        {0, 1, 4, 0},  // side 0 of polygon 0
        {1, 4, 4, 1},  // side 1 of 0, before polygon 2's side 0
        {4, 1, 4, -1}, // the reverse direction is another edge
        {0, 0, 4, -1}, // the empty slot is never found
        {8, 9, 4, 10}, // side 2 of a quad
        {9, 1, 4, 11}, // side 3 of a quad
        {7, 5, 4, 15}, // a triangle's c->a is its side 3
        {7, 7, 4, -1}, // a triangle has no side 2
        {8, 9, 2, -1}, // only the first count polygons
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPolygonEdge(polygons.data(), c.count, c.from, c.to), c.edge)
            << c.from << "->" << c.to;
}

TEST(RayCastPolygons, LineTestFindsThePolygonBehindTheOrigin)
{
    TwoQuads m;
    Vector hit = kUntouched;
    Int32 polygon = -5;
    Vector uvw = kUntouched;
    ASSERT_TRUE(RayCastPolygons(m.points.data(), m.polygons.data(), 0, m.Count(),
                                Vector(1.5, 0.25, 3), Vector(0, 0, 1), nullptr, hit, polygon, uvw));
    ExpectVectorNear(hit, Vector(1.5, 0.25, 0));
    EXPECT_EQ(polygon, 1);
    EXPECT_EQ(uvw, kUntouched); // no UVW tag
}

TEST(RayCastPolygons, StackedPolygonsAnswerTheLowerIndexNotTheNearer)
{
    // Polygon 0 lies at z = -5, polygon 1 at z = 0 (nearer to the origin at z = 1); both are
    // crossed, and the first in index order wins.
    std::vector<Vector> points{{0, 0, -5}, {1, 0, -5}, {1, 1, -5}, {0, 1, -5},
                               {0, 0, 0},  {1, 0, 0},  {1, 1, 0},  {0, 1, 0}};
    std::vector<CPolygon> polygons{{0, 1, 2, 3}, {4, 5, 6, 7}};
    Vector hit;
    Int32 polygon = -1;
    Vector uvw;
    ASSERT_TRUE(RayCastPolygons(points.data(), polygons.data(), 0, 2, Vector(0.5, 0.5, 1),
                                Vector(0, 0, -1), nullptr, hit, polygon, uvw));
    EXPECT_EQ(polygon, 0);
    ExpectVectorNear(hit, Vector(0.5, 0.5, -5));
    // The range starts at first.
    ASSERT_TRUE(RayCastPolygons(points.data(), polygons.data(), 1, 1, Vector(0.5, 0.5, 1),
                                Vector(0, 0, -1), nullptr, hit, polygon, uvw));
    EXPECT_EQ(polygon, 1);
}

TEST(RayCastPolygons, UVWsFromTheTriangleThatWasHit)
{
    // Quad 0 = (0,0) (1,0) (1,1) (0,1): (a, b, c) covers below the diagonal a->c, (a, c, d)
    // above it.
    TwoQuads m;
    struct Case
    {
        Vector origin;
        Vector uvw;
    } cases[] = {
        // u along b - a, v along c - a: (0.75, 0.25) = a + 0.5 (b - a) + 0.25 (c - a).
        {Vector(0.75, 0.25, 1), Vector(0, 1.0, 10.0 + 0.5 + 0.5)},
        // Second triangle: (0.25, 0.75) = a + 0.25 (c - a) + 0.5 (d - a).
        {Vector(0.25, 0.75, 1), Vector(0, 2 * 0.25 + 3 * 0.5, 10.0 + 0.5 + 1.5)},
    };
    for (const Case& c : cases)
    {
        Vector hit;
        Int32 polygon = -1;
        Vector uvw;
        ASSERT_TRUE(RayCastPolygons(m.points.data(), m.polygons.data(), 0, m.Count(), c.origin,
                                    Vector(0, 0, 1), m.uvws.data(), hit, polygon, uvw));
        EXPECT_EQ(polygon, 0);
        ExpectVectorNear(uvw, c.uvw, 1e-12, "at " + std::to_string(c.origin.y));
    }
}

TEST(RayCastPolygons, MissesEmptySlotsAndNaNsLeaveTheOutputs)
{
    TwoQuads m;
    m.polygons[0] = CPolygon(0, 0, 4, 3); // an empty slot still spanning a triangle
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    struct Case
    {
        Vector origin;
        Vector direction;
        const char* what;
    } cases[] = {
        {Vector(0.5, 0.5, 1), Vector(0, 0, 1), "empty slot"},
        {Vector(5, 5, 1), Vector(0, 0, 1), "beside the mesh"},
        {Vector(1.5, 0.5, 1), Vector(1, 0, 0), "parallel to the mesh"},
        {Vector(nan, 0.5, 1), Vector(0, 0, 1), "NaN origin"},
        {Vector(1.5, 0.5, 1), Vector(0, nan, 1), "NaN direction"},
    };
    for (const Case& c : cases)
    {
        Vector hit = kUntouched;
        Int32 polygon = -5;
        Vector uvw = kUntouched;
        EXPECT_FALSE(RayCastPolygons(m.points.data(), m.polygons.data(), 0, m.Count(), c.origin,
                                     c.direction, m.uvws.data(), hit, polygon, uvw))
            << c.what;
        EXPECT_EQ(hit, kUntouched) << c.what;
        EXPECT_EQ(polygon, -5) << c.what;
        EXPECT_EQ(uvw, kUntouched) << c.what;
    }
    // A NaN corner makes its polygon unhittable, not the whole cast.
    m.polygons[0] = CPolygon(0, 1, 4, 3);
    m.points[0].x = nan;
    Vector hit;
    Int32 polygon = -1;
    Vector uvw;
    ASSERT_TRUE(RayCastPolygons(m.points.data(), m.polygons.data(), 0, m.Count(),
                                Vector(1.5, 0.5, 1), Vector(0, 0, 1), nullptr, hit, polygon, uvw));
    EXPECT_EQ(polygon, 1);
}

TEST(FindCrossedBorderSide, OnlyOpenSidesAndTheSegmentRules)
{
    TwoQuads m;
    const Matrix identity;
    struct Case
    {
        Vector start, end;
        Int32 edge; // -1: no crossing
        Vector point;
        const char* what;
    } cases[] = {
        // Through the shared side 1->4 (interior) and out through quad 1's right side 2->5.
        {Vector(0.5, 0.5, 0), Vector(2.5, 0.5, 0), 5, Vector(2, 0.5, 0), "interior side skipped"},
        {Vector(0.5, 0.5, 0), Vector(1.5, 0.5, 0), -1, Vector(), "interior side only"},
        // Entering from below: quad 0's bottom side 0->1.
        {Vector(0.5, -1, 0), Vector(0.5, 0.5, 0), 0, Vector(0.5, 0, 0), "entry from below"},
        {Vector(0.5, 0, 0), Vector(0.5, 0.5, 0), -1, Vector(), "start on the side"},
        {Vector(0.5, -1, 0), Vector(0.5, 0, 0), 0, Vector(0.5, 0, 0), "end on the side"},
        // Through the corner 0: side 0 (t = 0) comes before side 3 (t = 1).
        {Vector(-1, -1, 0), Vector(1, 1, 0), 0, Vector(0, 0, 0), "through a corner"},
    };
    for (const Case& c : cases)
    {
        Vector point = kUntouched;
        Int32 edge = -5;
        Vector uvw = kUntouched;
        const Bool found =
            FindCrossedBorderSide(m.points.data(), m.polygons.data(), m.Count(), c.start, c.end,
                                  identity, m.uvws.data(), point, edge, uvw);
        EXPECT_EQ(found, c.edge >= 0) << c.what;
        EXPECT_EQ(edge, found ? c.edge : -5) << c.what;
        if (found)
            ExpectVectorNear(point, c.point, 1e-12, c.what);
        else
            EXPECT_EQ(point, kUntouched) << c.what;
    }
}

TEST(FindCrossedBorderSide, ASideSharedInTheSameDirectionIsStillOpen)
{
    // Polygon 1 is flipped: it runs 1->4 like quad 0's side 1, and no polygon runs 4->1.
    TwoQuads m;
    m.polygons[1] = CPolygon(4, 5, 2, 1);
    Vector point;
    Int32 edge = -1;
    Vector uvw;
    ASSERT_TRUE(FindCrossedBorderSide(m.points.data(), m.polygons.data(), m.Count(),
                                      Vector(0.5, 0.5, 0), Vector(1.5, 0.5, 0), Matrix(),
                                      m.uvws.data(), point, edge, uvw));
    EXPECT_EQ(edge, 1);
    ExpectVectorNear(point, Vector(1, 0.5, 0));
    // UVW from corner b (0, 1, 11) to c (0, 2, 12), half way.
    ExpectVectorNear(uvw, Vector(0, 1.5, 11.5));
}

TEST(FindCrossedBorderSide, ComparesTheMappedXAndY)
{
    // The mesh stands in the xz plane; the matrix maps z to y so that the crossing is found
    // in the mapped x and y, and the point comes back in mesh space.
    std::vector<Vector> points{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<CPolygon> polygons{{0, 1, 2, 3}};
    const Matrix m(Vector(), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, 1, 0));
    Vector point;
    Int32 edge = -1;
    Vector uvw = kUntouched;
    ASSERT_TRUE(FindCrossedBorderSide(points.data(), polygons.data(), 1, Vector(0.25, 7, 0.5),
                                      Vector(2, -3, 0.5), m, nullptr, point, edge, uvw));
    EXPECT_EQ(edge, 1);
    ExpectVectorNear(point, Vector(1, 0, 0.5));
    EXPECT_EQ(uvw, kUntouched);
}

TEST(IntersectSegmentPolygonSides, OneSideNumberWithWAsTheSideParameter)
{
    TwoQuads m;
    m.polygons.push_back(CPolygon(2, 5, 4, 4)); // triangle 2: side 3 runs d (4) -> a (2)
    const Matrix identity;
    struct Case
    {
        Int32 first, count, side;
        Vector start, end;
        Int32 polygon; // -1: none
        Vector point, uvw;
    } cases[] = {
        // Side 1 of polygon 0 (1 -> 4) at y 0.25: t = 0.25, UVWs b (0,1) .. c (0,2).
        {0, 3, 1, Vector(0.5, 0.25, 0), Vector(1.5, 0.25, 0), 0, Vector(1, 0.25, 0),
         Vector(0, 1.25, 0.25)},
        // Side 3 of polygon 1 is 4 -> 1, the same line: polygon 0 is not tried from first 1.
        {1, 2, 3, Vector(0.5, 0.25, 0), Vector(1.5, 0.25, 0), 1, Vector(1, 0.25, 0),
         Vector(1, 3 - 3 * 0.75, 0.75)},
        // A triangle's side 3 is d -> a: from (1,1) to (2,0), crossed at t = 0.5.
        {2, 1, 3, Vector(1, 0, 0), Vector(2, 1, 0), 2, Vector(1.5, 0.5, 0), Vector(2, 1.5, 0.5)},
        {0, 3, 4, Vector(0.5, 0.25, 0), Vector(1.5, 0.25, 0), -1, Vector(), Vector()},
        {0, 3, -1, Vector(0.5, 0.25, 0), Vector(1.5, 0.25, 0), -1, Vector(), Vector()},
        {0, 3, 1, Vector(0.5, 0.25, 0), Vector(0.9, 0.25, 0), -1, Vector(), Vector()},
    };
    for (const Case& c : cases)
    {
        Vector point = kUntouched;
        Int32 polygon = -5;
        Vector uvw = kUntouched;
        std::vector<UVWStruct> uvws{TwoQuads::Own(0), TwoQuads::Own(1), TwoQuads::Own(2)};
        const Bool found = IntersectSegmentPolygonSides(m.points.data(), m.polygons.data(), c.first,
                                                        c.count, c.side, c.start, c.end, identity,
                                                        uvws.data(), point, polygon, uvw);
        const std::string what =
            "side " + std::to_string(c.side) + " from " + std::to_string(c.first);
        ASSERT_EQ(found, c.polygon >= 0) << what;
        if (!found)
        {
            EXPECT_EQ(point, kUntouched) << what;
            EXPECT_EQ(polygon, -5) << what;
            EXPECT_EQ(uvw, kUntouched) << what;
            continue;
        }
        EXPECT_EQ(polygon, c.polygon) << what;
        ExpectVectorNear(point, c.point, 1e-12, what);
        ExpectVectorNear(uvw, c.uvw, 1e-12, what);
    }
}

TEST(SetQuadWithUVW, CornersTakeTheSourceUVWsAndLoseTheirW)
{
    // Source 0 is the triangle (3, 4, 5, 5): a corner equal to its c is also its d and takes
    // the d record.
    std::vector<CPolygon> polygons{{3, 4, 5, 5}, {}};
    std::vector<UVWStruct> uvws{TwoQuads::Own(0), {}};
    Vector u0(9, 9, 1), u1(8, 8, 2), u2(7, 7, 3), u3(6, 6, 4);
    EXPECT_EQ(SetQuadWithUVW(polygons.data(), 0, 1, 4, 5, 10, 3, uvws.data(), u0, u1, u2, u3), 2);
    EXPECT_EQ(polygons[1], CPolygon(4, 5, 10, 3));
    EXPECT_EQ(u0, Vector(0, 1, 11)); // source b
    EXPECT_EQ(u1, Vector(0, 3, 13)); // source c, then d wins
    EXPECT_EQ(u2, Vector(7, 7, 0));  // no source corner: the caller's, W cleared
    EXPECT_EQ(u3, Vector(0, 0, 10)); // source a
    EXPECT_EQ(uvws[1].a, u0);
    EXPECT_EQ(uvws[1].b, u1);
    EXPECT_EQ(uvws[1].c, u2);
    EXPECT_EQ(uvws[1].d, u3);
    // Without a tag only the polygon is written.
    Vector v0(9, 9, 1), v1(8, 8, 2), v2(7, 7, 3), v3(6, 6, 4);
    EXPECT_EQ(SetQuadWithUVW(polygons.data(), 0, 0, 1, 2, 3, 4, nullptr, v0, v1, v2, v3), 1);
    EXPECT_EQ(polygons[0], CPolygon(1, 2, 3, 4));
    EXPECT_EQ(v0, Vector(9, 9, 1));
}

TEST(SetTriangleWithUVW, FirstCornerAsGivenOnlyItsWCleared)
{
    std::vector<CPolygon> polygons{{3, 4, 5, 6}, {}};
    std::vector<UVWStruct> uvws{TwoQuads::Own(0), {}};
    // p0 is the source's a, but its UVW stays the caller's.
    Vector u0(9, 9, 1), u1(8, 8, 2), u2(7, 7, 3);
    EXPECT_EQ(SetTriangleWithUVW(polygons.data(), 0, 1, 3, 6, 11, uvws.data(), u0, u1, u2), 2);
    EXPECT_EQ(polygons[1], CPolygon(3, 6, 11, 11));
    EXPECT_EQ(u0, Vector(9, 9, 0));
    EXPECT_EQ(u1, Vector(0, 3, 13)); // source d
    EXPECT_EQ(u2, Vector(7, 7, 3));  // unmatched, and its W is kept
    EXPECT_EQ(uvws[1].a, u0);
    EXPECT_EQ(uvws[1].b, u1);
    EXPECT_EQ(uvws[1].c, u2);
    EXPECT_EQ(uvws[1].d, u2);
}

TEST(GrowSplitRecords, KeepsTheOldRecordsAndFreesTheNewOnes)
{
    for (Int32 count : {0, 3})
    {
        CutSplitRecord* records = NewMemClear<CutSplitRecord>(count);
        for (Int32 i = 0; i < count; ++i)
            records[i] = CutSplitRecord{Vector(i, 1, 2), Vector(3, i, 4), i * 7, i};
        CutSplitRecord* grown = GrowSplitRecords(records, count);
        ASSERT_NE(grown, nullptr);
        for (Int32 i = 0; i < count; ++i)
        {
            EXPECT_EQ(grown[i].point, Vector(i, 1, 2));
            EXPECT_EQ(grown[i].uvw, Vector(3, i, 4));
            EXPECT_EQ(grown[i].polygon, i * 7);
            EXPECT_EQ(grown[i].kind, i);
        }
        for (Int32 i = count; i < count + 100; ++i)
        {
            EXPECT_EQ(grown[i].polygon, -1) << i;
            EXPECT_EQ(grown[i].kind, 0) << i;
            EXPECT_EQ(grown[i].point, Vector()) << i;
        }
        DeleteMem(grown);
    }
}

TEST(GrowSplitRecords, FailureReleasesTheOldArray)
{
    HostResetAllocationCounters();
    CutSplitRecord* records = NewMemClear<CutSplitRecord>(5);
    ASSERT_NE(records, nullptr);
    HostClearRaisedErrors();
    HostFailAllocationAt(1);
    EXPECT_EQ(GrowSplitRecords(records, 5), nullptr);
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), 0);
    EXPECT_EQ(HostRaisedErrors().size(), 1u);
    // More records than Int32 counts fail the same way.
    records = NewMemClear<CutSplitRecord>(1);
    EXPECT_EQ(GrowSplitRecords(records, std::numeric_limits<Int32>::max() - 50), nullptr);
    EXPECT_EQ(HostLiveBlocks(), 0);
}

TEST(MarkBorderSides, MarksOutsidePolygonsTowardInsideNeighboursOnly)
{
    // A row of four quads 0 1 2 3; 1 and 3 are inside (3 also visited).
    std::vector<CPolygon> polygons;
    for (Int32 i = 0; i < 4; ++i)
        polygons.push_back(CPolygon(i, i + 1, i + 6, i + 5));
    SideAdjacency adjacency;
    ASSERT_TRUE(adjacency.Init(10, polygons.data(), 4, 10));
    UChar flags[4] = {0, CUT_FLAG_INSIDE, CUT_FLAG_VISITED, CUT_FLAG_INSIDE | CUT_FLAG_VISITED};
    MarkBorderSides(4, flags, adjacency);
    // Polygon 0 faces 1 across its side 1; polygon 2 faces 1 across side 3 and 3 across side 1.
    EXPECT_EQ(flags[0], CUT_FLAG_OUTSIDE_BORDER | CutFlagSideFacesInside(1));
    EXPECT_EQ(flags[1], CUT_FLAG_INSIDE);
    EXPECT_EQ(flags[2], CUT_FLAG_VISITED | CUT_FLAG_OUTSIDE_BORDER | CutFlagSideFacesInside(1) |
                            CutFlagSideFacesInside(3));
    EXPECT_EQ(flags[3], CUT_FLAG_INSIDE | CUT_FLAG_VISITED);
}
