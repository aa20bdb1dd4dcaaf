// The optimize command: merging, polygon clean-up, unused points, records that follow.
#include "freed_blocks.h"
#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/memory/memory.h"
#include "host/mesh/optimize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{

struct Settings
{
    Float tolerance = 0.01;
    Bool points = true;
    Bool polygons = true;
    Bool unused = true;
};

Bool Optimize(PolygonObject* op, const Settings& s)
{
    BaseContainer bc;
    bc.SetFloat(MDATA_OPTIMIZE_TOLERANCE, s.tolerance);
    bc.SetBool(MDATA_OPTIMIZE_POINTS, s.points);
    bc.SetBool(MDATA_OPTIMIZE_POLYGONS, s.polygons);
    bc.SetBool(MDATA_OPTIMIZE_UNUSEDPOINTS, s.unused);
    return RunCommand(MCOMMAND_OPTIMIZE, op, &bc);
}

void ExpectUvw(const UVWStruct& s, Float polygon, std::vector<Float> corners)
{
    ExpectSameUvw(s, MadeUvw(polygon, corners));
}

// Two quads side by side whose shared side is doubled (points 4 and 5 lie on 1 and 2), and a
// triangle on top of the right one.
MeshData TwoQuadsAndATriangle()
{
    return {{{0, 0, 0},
             {1, 0, 0},
             {1, 1, 0},
             {0, 1, 0},
             {1.004, 0, 0},
             {1, 1.003, 0.002},
             {2, 0, 0},
             {2, 1, 0},
             {1.5, 2, 0}},
            {{0, 1, 2, 3}, {4, 6, 7, 5}, {5, 7, 8, 8}}};
}

// TwoQuadsAndATriangle with the room a command leaves at the end: two unused points on one
// place and an emptied polygon slot.
MeshData WithUnusedRoomAtTheEnd()
{
    MeshData mesh = TwoQuadsAndATriangle();
    mesh.points.insert(mesh.points.end(), {{7, 7, 7}, {7, 7, 7}});
    mesh.polygons.push_back({0, 0, 0, 0});
    return mesh;
}

} // namespace

TEST(OptimizeTest, MergesClustersIntoTheirFirstPointKeepingOrderAndPositions)
{
    MeshPtr op = MakeMesh(TwoQuadsAndATriangle());
    ASSERT_TRUE(Optimize(op.get(), {}));
    EXPECT_EQ(Points(*op),
              (std::vector<Vector>{
                  {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {1.5, 2, 0}}));
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 6, 6}}));
    for (Int32 i = 0; i < 3; ++i)
        ExpectUvw(Uvw(*op, i), i, {0, 1, 2, 3});
    EXPECT_TRUE(MeshFaults(*op).empty());
}

TEST(OptimizeTest, APointMergesIntoTheFirstKeptPointWithinTheTolerance)
{
    // Point 1 merges into 0; point 2 is within reach of 1 only, which is gone, so it stays;
    // point 4 is within reach of 2 and 3 and goes to 2, the first.
    MeshPtr op = MakeMesh({{{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {1.3, 0.7, 0}, {1.3, 0.2, 0}},
                           {{0, 1, 2, 3}, {2, 3, 4, 4}}});
    ASSERT_TRUE(Optimize(op.get(), {1.0 / 1.6, true, false, false}));
    EXPECT_EQ(Points(*op), (std::vector<Vector>{{0, 0, 0}, {1.2, 0, 0}, {1.3, 0.7, 0}}));
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 0, 1, 2}, {1, 2, 1, 1}}))
        << "without the polygon switch degenerate polygons stay";
}

TEST(OptimizeTest, TheToleranceIsADistanceAndItsBoundMerges)
{
    struct Case
    {
        const char* name;
        Vector second;
        Float tolerance;
        Int32 pointsAfter;
    } const cases[] = {
        {"at the tolerance", {0.5, 0, 0}, 0.5, 1},
        {"just beyond", {0.5000001, 0, 0}, 0.5, 2},
        {"within on each axis, not in distance", {0.4, 0.4, 0}, 0.5, 2},
        {"across a cell border", {-0.9, 0, 0}, 1.0, 1},
        {"tolerance 0, equal points", {0, 0, 0}, 0.0, 1},
        {"tolerance 0, signed zero", {-0.0, -0.0, 0}, 0.0, 1},
        {"tolerance 0, a tiny offset", {1e-300, 0, 0}, 0.0, 2},
        {"negative tolerance counts as 0", {1e-300, 0, 0}, -1.0, 2},
        {"negative tolerance, equal points", {0, 0, 0}, -1.0, 1},
        {"NaN tolerance counts as 0", {0, 0, 0}, std::nan(""), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh({{{0, 0, 0}, c.second, {30, 0, 0}}, {}});
        ASSERT_TRUE(Optimize(op.get(), {c.tolerance, true, false, false}));
        EXPECT_EQ(op->GetPointCount(), c.pointsAfter + 1);
    }

    MeshPtr across = MakeMesh({{{1.95, 0, 0}, {2.05, 0, 0}, {-0.05, 0, 0}, {0.05, 0, 0}}, {}});
    ASSERT_TRUE(Optimize(across.get(), {0.2, true, false, false}));
    EXPECT_EQ(Points(*across), (std::vector<Vector>{{1.95, 0, 0}, {-0.05, 0, 0}}))
        << "points in neighbouring cells and on both sides of 0 merge";
}

TEST(OptimizeTest, PolygonsOfFewerThanThreeCornersGoAndQuadsOfThreeBecomeTriangles)
{
    struct Case
    {
        const char* name;
        CPolygon polygon;
        Bool kept;
        CPolygon after;
        std::vector<Float> uvwCorners; // which corner's record each corner takes
    } const cases[] = {
        {"a quad", {0, 1, 2, 3}, true, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"a triangle", {0, 1, 2, 2}, true, {0, 1, 2, 2}, {0, 1, 2, 3}},
        {"a merged side a-b", {0, 4, 2, 3}, true, {0, 2, 3, 3}, {0, 2, 3, 3}},
        {"a merged side d-a", {0, 1, 2, 4}, true, {0, 1, 2, 2}, {0, 1, 2, 2}},
        {"a merged side b-c", {1, 2, 5, 3}, true, {1, 2, 3, 3}, {0, 1, 3, 3}},
        {"a merged diagonal", {0, 1, 4, 3}, true, {0, 1, 3, 3}, {0, 1, 3, 3}},
        {"a triangle losing a side", {0, 4, 2, 2}, false, {}, {}},
        {"two points", {0, 4, 2, 5}, false, {}, {}},
        {"all corners 0", {0, 0, 0, 0}, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Point 4 lies on 0 and point 5 on 2.
        MeshPtr op = MakeMesh(
            {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {c.polygon}});
        ASSERT_TRUE(Optimize(op.get(), {0.01, true, true, false}));
        ASSERT_EQ(op->GetPolygonCount(), c.kept ? 1 : 0);
        EXPECT_TRUE(MeshFaults(*op).empty());
        if (!c.kept)
            continue;
        EXPECT_EQ(op->GetPolygonR()[0], c.after);
        ExpectUvw(Uvw(*op, 0), 0, c.uvwCorners);
    }
}

TEST(OptimizeTest, RemovedPolygonsLeaveTheOthersInOrderWithTheirRecords)
{
    MeshPtr op = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{0, 0, 0, 0}, {0, 1, 2, 3}, {1, 1, 2, 2}, {0, 2, 3, 3}}});
    ASSERT_TRUE(Optimize(op.get(), {0.0, false, true, false}));
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 2, 3}, {0, 2, 3, 3}}));
    ExpectUvw(Uvw(*op, 0), 1, {0, 1, 2, 3});
    ExpectUvw(Uvw(*op, 1), 3, {0, 1, 2, 3});
    EXPECT_EQ(static_cast<VariableTag*>(op->GetTag(Tuvw))->GetDataCount(), 2);
}

TEST(OptimizeTest, TheRecordsOfTheKeptPolygonsAreTheirsWhateverTheMemoryHeld)
{
    // Freed blocks come back filled with a byte, so that a record the command does not write
    // would show it.
    FillFreedBlocks(0xab);
    MeshPtr op = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.001, 0}},
                           {{0, 1, 2, 3}, {1, 4, 2, 2}, {0, 4, 2, 3}, {0, 0, 0, 0}}});
    ASSERT_TRUE(Optimize(op.get(), {}));
    ASSERT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 2, 3}, {0, 1, 2, 3}}));
    ExpectUvw(Uvw(*op, 0), 0, {0, 1, 2, 3});
    ExpectUvw(Uvw(*op, 1), 2, {0, 1, 2, 3});
}

TEST(OptimizeTest, SelectionsFollowTheirPolygonsAndSides)
{
    // Polygon 0 is an emptied slot; polygon 2 loses its side a-b (point 4 lies on 0) and
    // becomes a triangle whose sides 0, 1 and 3 were its sides 1, 2 and 3.
    MeshPtr op = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
                           {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 2, 3}}});
    for (const Int32 p : {0, 1, 2})
        op->GetPolygonS()->Select(p);
    for (const Int32 edge : {0, 1, 2, 3, 5, 8, 9, 10, 11})
        op->GetEdgeS()->Select(edge);
    ASSERT_TRUE(Optimize(op.get(), {}));
    ASSERT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 2, 3}, {0, 2, 3, 3}}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{0, 1}));
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{1, 4, 5, 7}));
}

TEST(OptimizeTest, ThePointSelectionFollowsMergedAndRemovedPoints)
{
    // Point 2 is used by no polygon, point 5 lies on point 0.
    const MeshData mesh{{{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
                        {{0, 1, 3, 4}, {5, 1, 3, 3}}};
    struct Case
    {
        const char* name;
        Bool unused;
        std::set<Int32> points, pointsAfter;
    } const cases[] = {
        {"a kept point after a removed one", true, {3}, {2}},
        {"a merged point selects the point it merged into", true, {5}, {0}},
        {"a cluster selected twice is one point", true, {0, 5}, {0}},
        {"a removed point drops out", true, {2, 4}, {3}},
        {"unused points kept", false, {2, 5}, {0, 2}},
        {"an element beyond the points drops out", true, {6}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(mesh);
        for (const Int32 i : c.points)
            op->GetPointS()->Select(i);
        ASSERT_TRUE(Optimize(op.get(), {0.01, true, true, c.unused}));
        ASSERT_EQ(op->GetPointCount(), c.unused ? 4 : 5);
        EXPECT_EQ(op->GetPointS()->Elements(), c.pointsAfter);
    }
}

TEST(OptimizeTest, UnusedPointsGoOnlyWhenAsked)
{
    const MeshData mesh{{{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {7, 7, 7}, {1, 1, 0}, {0, 1, 0}},
                        {{1, 2, 4, 5}, {3, 3, 3, 3}}};
    MeshPtr kept = MakeMesh(mesh);
    ASSERT_TRUE(Optimize(kept.get(), {0.01, true, true, false}));
    EXPECT_EQ(kept->GetPointCount(), 6);
    EXPECT_EQ(Polygons(*kept), (std::vector<CPolygon>{{1, 2, 4, 5}}));

    MeshPtr removed = MakeMesh(mesh);
    ASSERT_TRUE(Optimize(removed.get(), {0.01, true, true, true}));
    EXPECT_EQ(Points(*removed), (std::vector<Vector>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(Polygons(*removed), (std::vector<CPolygon>{{0, 1, 2, 3}}));
    EXPECT_TRUE(MeshFaults(*removed).empty());
}

TEST(OptimizeTest, SwitchesOffOrNoContainerChangeNothing)
{
    const MeshData mesh = TwoQuadsAndATriangle();
    MeshPtr op = MakeMesh(mesh);
    ASSERT_TRUE(Optimize(op.get(), {0.01, false, false, false}));
    EXPECT_EQ(Points(*op), mesh.points);
    EXPECT_EQ(Polygons(*op), mesh.polygons);

    ModelingCommandData cd;
    cd.op = op.get();
    EXPECT_TRUE(SendModelingCommand(MCOMMAND_OPTIMIZE, cd));
    EXPECT_EQ(Points(*op), mesh.points);
}

TEST(OptimizeTest, MeshesWithoutUvwsOrWithFewerRecordsThanPolygons)
{
    MeshPtr bare = MakeMesh(TwoQuadsAndATriangle(), false);
    ASSERT_TRUE(Optimize(bare.get(), {}));
    EXPECT_EQ(bare->GetPointCount(), 7);
    EXPECT_EQ(bare->GetTag(Tuvw), nullptr);

    MeshPtr shortTag = MakeMesh(TwoQuadsAndATriangle(), false);
    shortTag->MakeVariableTag(Tuvw, 1);
    ASSERT_TRUE(Optimize(shortTag.get(), {}));
    EXPECT_EQ(static_cast<VariableTag*>(shortTag->GetTag(Tuvw))->GetDataCount(), 3)
        << "one record per polygon afterwards";
    EXPECT_EQ(Uvw(*shortTag, 2).a, Vector());
}

TEST(OptimizeTest, MergesAsThePairwiseRuleDoesOnRandomClouds)
{
    std::mt19937 random(7);
    for (const Float tolerance : {0.0, 0.05, 0.3})
    {
        SCOPED_TRACE(tolerance);
        std::uniform_int_distribution<int> grid(0, 20);
        MeshData cloud;
        for (Int32 i = 0; i < 600; ++i)
            cloud.points.push_back(Vector(grid(random), grid(random), grid(random) % 3) * 0.07);
        MeshPtr op = MakeMesh(cloud, false);
        ASSERT_TRUE(Optimize(op.get(), {tolerance, true, false, false}));

        std::vector<Vector> kept;
        for (const Vector& p : cloud.points)
        {
            Bool merged = false;
            for (const Vector& q : kept)
                merged = merged || (p - q).GetLength() <= tolerance;
            if (!merged)
                kept.push_back(p);
        }
        EXPECT_EQ(Points(*op), kept);
    }
}

TEST(OptimizeTest, FarAndNonFinitePointsNeitherOverflowNorMerge)
{
    const Float inf = std::numeric_limits<Float>::infinity();
    MeshPtr op = MakeMesh({{{1e300, 0, 0},
                            {1e300, 0, 0},
                            {-1e300, 0, 0},
                            {std::nan(""), 0, 0},
                            {std::nan(""), 0, 0},
                            {inf, 0, 0}},
                           {}});
    ASSERT_TRUE(Optimize(op.get(), {1e-9, true, false, false}));
    EXPECT_EQ(op->GetPointCount(), 5) << "only the equal far points merge; NaN merges with none";
}

TEST(OptimizeTest, OnlyPolygonObjectsAreOptimized)
{
    ObjectPtr null(BaseObject::Alloc(Onull));
    ModelingCommandData cd;
    cd.op = null.get();
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_OPTIMIZE, cd));
}

TEST(OptimizeTest, ShortMemoryFailsWithTheMeshUnchangedAndNothingLeft)
{
    struct Case
    {
        const char* name;
        MeshData mesh;
        Int32 pointsAfter;
    } const cases[] = {
        {"every point stays in use", TwoQuadsAndATriangle(), 7},
        {"only the last points fall out of use", WithUnusedRoomAtTheEnd(), 7},
        // Point 4 lies on point 0; polygons 0, 2 and 3 collapse, leaving points 2 to 5 unused.
        {"points fall out of use",
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 1, 0}},
          {{2, 3, 3, 3}, {0, 1, 6, 6}, {4, 0, 5, 5}, {0, 0, 0, 0}}},
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(c.mesh);
        const Int64 liveAtStart = HostLiveBlocks();
        Int64 failing = 1;
        for (;; ++failing)
        {
            SCOPED_TRACE(failing);
            HostFailAllocationAt(failing);
            const Bool done = Optimize(op.get(), {});
            HostFailAllocationAt(0);
            if (done)
                break;
            EXPECT_EQ(Points(*op), c.mesh.points);
            EXPECT_EQ(Polygons(*op), c.mesh.polygons);
            ExpectUvw(Uvw(*op, 1), 1, {0, 1, 2, 3});
            EXPECT_EQ(HostLiveBlocks(), liveAtStart);
        }
        EXPECT_GT(failing, 4);
        EXPECT_EQ(op->GetPointCount(), c.pointsAfter);
        EXPECT_TRUE(MeshFaults(*op).empty());
        EXPECT_EQ(HostLiveBlocks(), liveAtStart);
    }
}

TEST(OptimizeTest, NewPointsAppendedAfterTheOldOnesStayConsecutiveInTheirOrder)
{
    // Old points 0-3 (point 2 unused), then a chain of new points from 4 on: 5 lies on old
    // point 1, 7 on 6. The chain keeps its order right after the old points that stay.
    MeshPtr op = MakeMesh({{{0, 0, 0},
                            {1, 0, 0},
                            {9, 9, 9},
                            {0, 1, 0},
                            {0.2, 0.2, 0},
                            {1.001, 0, 0},
                            {0.4, 0.4, 0},
                            {0.4, 0.405, 0},
                            {0.6, 0.6, 0}},
                           {{0, 1, 4, 3}, {4, 5, 6, 7}, {7, 8, 3, 3}}});
    ASSERT_TRUE(Optimize(op.get(), {0.01, true, true, true}));
    EXPECT_EQ(Points(*op),
              (std::vector<Vector>{
                  {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 0}, {0.4, 0.4, 0}, {0.6, 0.6, 0}}));
    EXPECT_EQ(Polygons(*op), (std::vector<CPolygon>{{0, 1, 3, 2}, {3, 1, 4, 4}, {4, 5, 2, 2}}));
}

namespace
{

// What optimize answers, worked out the plain way: each point against every earlier kept one.
struct Optimized
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
    std::vector<UVWStruct> uvws;
    std::set<Int32> pointSelection, polygonSelection, edgeSelection;
};

using Corners = std::array<Int32, 4>;

struct Selections
{
    std::set<Int32> points, polygons, edges;
};

Optimized PlainOptimize(const MeshData& mesh, const Selections& selected, const Settings& s)
{
    const Int32 pointCount = static_cast<Int32>(mesh.points.size());
    std::vector<Int32> target(pointCount);
    std::vector<Int32> kept;
    for (Int32 i = 0; i < pointCount; ++i)
    {
        target[i] = i;
        for (const Int32 j : kept)
            if (s.points && (mesh.points[i] - mesh.points[j]).GetLength() <= s.tolerance)
            {
                target[i] = j;
                break;
            }
        if (target[i] == i)
            kept.push_back(i);
    }

    // Per polygon: its merged corners and the old corner slot each new corner comes from, or
    // no slots when it goes.
    std::vector<Corners> merged;
    std::vector<std::vector<Int32>> from;
    std::vector<Bool> used(pointCount, false);
    for (const CPolygon& p : mesh.polygons)
    {
        const Corners q{target[p.a], target[p.b], target[p.c], target[p.d]};
        std::vector<Int32> slots;
        for (Int32 k = 0; k < 4; ++k)
        {
            Bool seen = false;
            for (const Int32 slot : slots)
                seen = seen || q[slot] == q[k];
            if (!seen)
                slots.push_back(k);
        }
        const Bool storedTriangle = slots.size() == 3 && q[2] == q[3];
        if (!s.polygons || slots.size() == 4 || storedTriangle)
            slots = {0, 1, 2, 3};
        else if (slots.size() == 3)
            slots.push_back(slots[2]);
        else
            slots.clear();
        for (const Int32 slot : slots)
            used[q[slot]] = true;
        merged.push_back(q);
        from.push_back(slots);
    }

    Optimized out;
    std::vector<Int32> newIndex(pointCount, -1);
    for (Int32 i = 0; i < pointCount; ++i)
        if (target[i] == i && (!s.unused || used[i]))
        {
            newIndex[i] = static_cast<Int32>(out.points.size());
            out.points.push_back(mesh.points[i]);
        }
    for (const Int32 i : selected.points)
        if (i < pointCount && newIndex[target[i]] >= 0)
            out.pointSelection.insert(newIndex[target[i]]);
    for (size_t p = 0; p < merged.size(); ++p)
    {
        if (from[p].empty())
            continue;
        const Int32 n = static_cast<Int32>(out.polygons.size());
        Corners shaped;
        for (Int32 k = 0; k < 4; ++k)
            shaped[k] = merged[p][from[p][k]];
        out.polygons.push_back(CPolygon(newIndex[shaped[0]], newIndex[shaped[1]],
                                        newIndex[shaped[2]], newIndex[shaped[3]]));
        out.uvws.push_back(MadeUvw(static_cast<Float>(p), {Float(from[p][0]), Float(from[p][1]),
                                                           Float(from[p][2]), Float(from[p][3])}));
        if (selected.polygons.count(static_cast<Int32>(p)))
            out.polygonSelection.insert(n);
        const Bool reshaped = from[p] != std::vector<Int32>{0, 1, 2, 3};
        for (Int32 k = 0; k < 4; ++k)
        {
            if (!selected.edges.count(4 * static_cast<Int32>(p) + k))
                continue;
            const Int32 start = merged[p][k], end = merged[p][(k + 1) % 4];
            for (Int32 j = 0; j < 4; ++j)
            {
                const Bool same =
                    reshaped ? start != end && shaped[j] == start && shaped[(j + 1) % 4] == end
                             : j == k;
                if (same)
                {
                    out.edgeSelection.insert(4 * n + j);
                    break;
                }
            }
        }
    }
    return out;
}

// About a third of the points, polygons and sides of mesh, picked by chance.
Selections RandomSelections(std::mt19937& random, const MeshData& mesh)
{
    std::uniform_int_distribution<int> coin(0, 2);
    const Int32 polygons = static_cast<Int32>(mesh.polygons.size());
    Selections selected;
    for (Int32 i = 0; i < static_cast<Int32>(mesh.points.size()); ++i)
        if (coin(random) == 0)
            selected.points.insert(i);
    for (Int32 i = 0; i < polygons; ++i)
        if (coin(random) == 0)
            selected.polygons.insert(i);
    for (Int32 i = 0; i < 4 * polygons; ++i)
        if (coin(random) == 0)
            selected.edges.insert(i);
    return selected;
}

// The coordinates' bits, so that NaN coordinates compare too.
std::vector<std::array<UInt64, 3>> CoordinateBits(const std::vector<Vector>& points)
{
    std::vector<std::array<UInt64, 3>> bits(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Float c[3] = {points[i].x, points[i].y, points[i].z};
        std::memcpy(bits[i].data(), c, sizeof(c));
    }
    return bits;
}

// 200 polygons whose corners lie close in index, some of them stored triangles, so that
// merged corners, emptied polygons and unused points all occur.
void AddPolygonsCloseInIndex(std::mt19937& random, MeshData& mesh)
{
    const Int32 count = static_cast<Int32>(mesh.points.size());
    std::uniform_int_distribution<int> coin(0, 2);
    std::uniform_int_distribution<int> start(0, count - 13);
    std::uniform_int_distribution<int> offset(0, 12);
    for (Int32 i = 0; i < 200; ++i)
    {
        const Int32 base = start(random);
        CPolygon p(base + offset(random), base + offset(random), base + offset(random),
                   base + offset(random));
        if (coin(random) == 0)
            p.d = p.c;
        mesh.polygons.push_back(p);
    }
}

// Optimizes mesh, with UVWs and the selections, and expects what the plain rule answers.
void ExpectThePlainAnswer(const MeshData& mesh, const Selections& selected, const Settings& s)
{
    MeshPtr op = MakeMesh(mesh);
    for (const Int32 i : selected.points)
        op->GetPointS()->Select(i);
    for (const Int32 i : selected.polygons)
        op->GetPolygonS()->Select(i);
    for (const Int32 i : selected.edges)
        op->GetEdgeS()->Select(i);
    ASSERT_TRUE(Optimize(op.get(), s));

    const Optimized expected = PlainOptimize(mesh, selected, s);
    EXPECT_EQ(CoordinateBits(Points(*op)), CoordinateBits(expected.points));
    ASSERT_EQ(Polygons(*op), expected.polygons);
    for (size_t i = 0; i < expected.uvws.size(); ++i)
        ExpectSameUvw(Uvw(*op, static_cast<Int32>(i)), expected.uvws[i]);
    EXPECT_EQ(op->GetPointS()->Elements(), expected.pointSelection);
    EXPECT_EQ(op->GetPolygonS()->Elements(), expected.polygonSelection);
    EXPECT_EQ(op->GetEdgeS()->Elements(), expected.edgeSelection);
}

} // namespace

TEST(OptimizeTest, AnswersAsThePlainRuleDoesOnRandomMeshes)
{
    // Points on a lattice of eighths: many duplicates and many pairs exactly one or two steps,
    // i.e. exactly a tolerance, apart. Polygons take corners close in index, so that merged
    // corners, emptied polygons and unused points all occur.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> lattice(0, 7);
    for (const Float tolerance : {0.0, 0.125, 0.25, 0.3})
        for (Int32 flags = 0; flags < 8; ++flags)
        {
            const Settings s{tolerance, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
            SCOPED_TRACE(testing::Message()
                         << "tolerance " << tolerance << ", points " << s.points << ", polygons "
                         << s.polygons << ", unused " << s.unused);
            MeshData mesh;
            for (Int32 i = 0; i < 300; ++i)
                mesh.points.push_back(
                    Vector(lattice(random), lattice(random), lattice(random) % 2) * 0.125);
            AddPolygonsCloseInIndex(random, mesh);
            ExpectThePlainAnswer(mesh, RandomSelections(random, mesh), s);
        }
}

TEST(OptimizeTest, AnswersAsThePlainRuleDoesOnTinyTolerancesFarOutAndNonFinitePoints)
{
    // Points on a small lattice of steps around a centre, many of them duplicates; where the
    // tolerance is tiny beside the coordinates, cell numbers outgrow their fractions. Some
    // coordinates become NaN or infinite, in repeated positions.
    const Float inf = std::numeric_limits<Float>::infinity();
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    struct Row
    {
        Float tolerance, centre, step;
        Bool nonFinite;
    };
    const Row rows[] = {
        {1e-20, 100.0, 1e-12, false}, {std::numeric_limits<Float>::denorm_min(), 1.0, 1e-15, false},
        {0.01, 1e30, 1e16, false},    {0.01, -1e30, 3e14, false},
        {0.3, 0.0, 0.125, true},      {0.0, 0.0, 0.125, true},
        {1e-20, 100.0, 1e-12, true},
    };
    std::mt19937 random(3);
    std::uniform_int_distribution<int> lattice(0, 3);
    std::uniform_int_distribution<int> pick(0, 9);
    const Float odd[] = {nan, inf, -inf};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "tolerance " << row.tolerance << ", centre "
                                        << row.centre << ", non-finite " << row.nonFinite);
        MeshData mesh;
        for (Int32 i = 0; i < 300; ++i)
        {
            Float c[3];
            for (Float& v : c)
            {
                const Int32 k = lattice(random);
                v = row.centre + k * row.step;
                if (row.nonFinite && pick(random) == 0)
                    v = odd[k % 3];
            }
            mesh.points.push_back(Vector(c[0], c[1], c[2] * (i % 2)));
        }
        AddPolygonsCloseInIndex(random, mesh);
        const Settings s{row.tolerance, true, true, true};
        EXPECT_LT(PlainOptimize(mesh, {}, s).points.size(), mesh.points.size())
            << "duplicates merge";
        ExpectThePlainAnswer(mesh, RandomSelections(random, mesh), s);
    }
}

TEST(OptimizeTest, ManyNonFinitePointsOrAToleranceTinyBesideTheCoordinatesFinish)
{
    // Each would share one cell with all the others: NaN points are all kept, and at the tiny
    // tolerance only the exact duplicates (the second half) merge.
    const Int32 count = 200000;
    MeshData nans;
    MeshData duplicated;
    for (Int32 i = 0; i < count; ++i)
    {
        nans.points.push_back(Vector(std::nan(""), 1, 2));
        duplicated.points.push_back(Vector(1.0 + (i % (count / 2)) * 1e-9, 2, 3));
    }
    MeshPtr op = MakeMesh(nans, false);
    ASSERT_TRUE(Optimize(op.get(), {0.01, true, false, false}));
    EXPECT_EQ(op->GetPointCount(), count);

    op = MakeMesh(duplicated, false);
    ASSERT_TRUE(Optimize(op.get(), {1e-300, true, false, false}));
    const std::vector<Vector> firstHalf(duplicated.points.begin(),
                                        duplicated.points.begin() + count / 2);
    EXPECT_EQ(Points(*op), firstHalf);
}

TEST(OptimizeTest, AnswersAsThePlainRuleDoesOnChainsAcrossCellSides)
{
    // Chains of points about a tolerance apart, so that clusters run across the sides of the
    // search cells and a point can lie within reach of a dropped point only; listed in shuffled
    // order, each quad also twice, some with corners merged.
    std::mt19937 random(5);
    std::uniform_real_distribution<Float> start(-3.0, 3.0);
    std::uniform_real_distribution<Float> step(-1.2, 1.2);
    std::uniform_int_distribution<int> coin(0, 2);
    for (const Float tolerance : {0.01, 0.037, 0.3, 1.5})
    {
        SCOPED_TRACE(tolerance);
        MeshData mesh;
        for (Int32 chain = 0; chain < 40; ++chain)
        {
            Vector p(start(random), start(random), coin(random) == 0 ? start(random) : 0.0);
            for (Int32 i = 0; i < 8; ++i)
            {
                mesh.points.push_back(p);
                p += Vector(step(random), step(random), coin(random) == 0 ? step(random) : 0.0) *
                     tolerance;
            }
        }
        std::shuffle(mesh.points.begin(), mesh.points.end(), random);
        const Int32 count = static_cast<Int32>(mesh.points.size());
        std::uniform_int_distribution<int> corner(0, count - 1);
        for (Int32 i = 0; i < 150; ++i)
        {
            CPolygon p(corner(random), corner(random), corner(random), corner(random));
            if (coin(random) == 0)
                p.d = p.c;
            mesh.polygons.push_back(p);
            mesh.polygons.push_back(p);
        }
        const Settings s{tolerance, true, true, true};
        EXPECT_LT(PlainOptimize(mesh, {}, s).points.size(), mesh.points.size())
            << "the chains merge";
        ExpectThePlainAnswer(mesh, RandomSelections(random, mesh), s);
    }
}

TEST(OptimizeTest, AnswersAsThePlainRuleDoesWhenLaterPointsLieFarOut)
{
    // Points on a lattice of eighths near the origin, and from some index on, mixed in, points
    // on the same lattice far out, where the cells the search starts with lose their fractions:
    // the search starts again on wider cells, with points already merged.
    std::mt19937 random(13);
    std::uniform_int_distribution<int> lattice(0, 7);
    std::uniform_int_distribution<int> pick(0, 3);
    for (const Int32 firstFar : {0, 1, 150, 299})
    {
        SCOPED_TRACE(firstFar);
        MeshData mesh;
        for (Int32 i = 0; i < 300; ++i)
        {
            const Float centre = i >= firstFar && pick(random) == 0 ? 1e13 : 0.0;
            mesh.points.push_back(Vector(centre + lattice(random) * 0.125,
                                         centre + lattice(random) * 0.125, lattice(random) % 2));
        }
        AddPolygonsCloseInIndex(random, mesh);
        const Settings s{0.125, true, true, true};
        EXPECT_LT(PlainOptimize(mesh, {}, s).points.size(), mesh.points.size())
            << "duplicates merge";
        ExpectThePlainAnswer(mesh, RandomSelections(random, mesh), s);
    }
}

TEST(OptimizeTest, AnswersAsThePlainRuleDoesOnPairsAcrossCellSidesAlongEachAxis)
{
    // Pairs about a tolerance apart along one axis only, their first points swept in small
    // steps, so that many pairs straddle a side of the search cells on that axis alone; each
    // pair in both orders.
    for (const Float tolerance : {0.01, 0.037, 0.3})
        for (Int32 axis = 0; axis < 3; ++axis)
        {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << ", axis " << axis);
            MeshData mesh;
            for (Int32 k = 0; k < 200; ++k)
            {
                Float c[3] = {0.25, 0.5, 0.75};
                c[axis] = k * tolerance * 0.173;
                const Vector p(c[0], c[1], c[2]);
                c[axis] += tolerance * (k % 3 == 0 ? 1.0 : 0.999);
                const Vector q(c[0], c[1], c[2]);
                mesh.points.push_back(k % 2 ? p : q);
                mesh.points.push_back(k % 2 ? q : p);
            }
            const Settings s{tolerance, true, false, false};
            EXPECT_LT(PlainOptimize(mesh, {}, s).points.size(), mesh.points.size() * 3 / 4)
                << "the pairs merge";
            ExpectThePlainAnswer(mesh, {}, s);
        }
}

TEST(OptimizeTest, AnswersAsThePlainRuleDoesWithUnusedRoomAtTheEnd)
{
    // A grid as a cut leaves it: points appended on grid points and beside them, all used,
    // then room left at the end: points on one place off the grid and emptied polygon slots.
    // Only the last points fall out of use, or (without the first polygon) the first one too.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> corner(1, 48);
    for (const Bool firstPolygon : {true, false})
        for (const Float tolerance : {0.0, 0.01})
        {
            SCOPED_TRACE(testing::Message()
                         << "tolerance " << tolerance << ", first polygon " << firstPolygon);
            MeshData mesh = QuadGrid(6, 6);
            if (!firstPolygon)
                mesh.polygons.erase(mesh.polygons.begin());
            for (Int32 i = 0; i < 12; ++i)
            {
                const Vector& p = mesh.points[corner(random)];
                mesh.points.push_back(i % 3 ? p + Vector(0.5, 0.004, 0) : p);
            }
            for (Int32 i = 0; i < 6; ++i)
                mesh.polygons.push_back(CPolygon(49 + 2 * i, 50 + 2 * i, corner(random), 1));
            mesh.points.insert(mesh.points.end(), 10, Vector(0.25, 0.25, 0));
            mesh.polygons.insert(mesh.polygons.end(), 8, CPolygon(0, 0, 0, 0));
            ExpectThePlainAnswer(mesh, RandomSelections(random, mesh),
                                 {tolerance, true, true, true});
        }
}
