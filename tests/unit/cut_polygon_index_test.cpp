// The cut's polygon index against the scans it stands in for: the same answers, bit for bit, on
// random meshes with stacked layers, triangles, empty slots, walls and exact grid alignments.
#include "multipatch/cut_polygon_index.h"

#include "multipatch/cut_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

struct RandomMesh
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
    std::vector<UVWStruct> uvws;
    Int32 Count() const { return static_cast<Int32>(polygons.size()); }
};

// A grid of columns x rows cells (size x size when given) at height z (jittered when jitter > 0),
// some cells split into triangles, some flipped, some emptied; layered meshes stack several of
// these, and walls join a layer's border to the layer above (sides that project to points along z).
RandomMesh MakeMesh(std::mt19937& random, Int32 layers, Bool jitter, Bool walls, Int32 size = 0)
{
    std::uniform_real_distribution<Float> unit(0.0, 1.0);
    RandomMesh mesh;
    const Int32 columns = size > 0 ? size : 3 + random() % 8;
    const Int32 rows = size > 0 ? size : 3 + random() % 8;
    const Int32 width = columns + 1;
    const Int32 perLayer = width * (rows + 1);
    for (Int32 layer = 0; layer < layers; ++layer)
    {
        const Int32 base = layer * perLayer;
        for (Int32 y = 0; y <= rows; ++y)
            for (Int32 x = 0; x < width; ++x)
            {
                Vector p(x, y, layer * 2.0);
                if (jitter)
                    p = p + Vector(0.3 * (unit(random) - 0.5), 0.3 * (unit(random) - 0.5),
                                   unit(random));
                mesh.points.push_back(p);
            }
        for (Int32 y = 0; y < rows; ++y)
            for (Int32 x = 0; x < columns; ++x)
            {
                const Int32 p = base + y * width + x;
                CPolygon q(p, p + 1, p + 1 + width, p + width);
                const Int32 roll = random() % 10;
                if (roll == 0)
                    q = CPolygon(0, 0, 0, 0);
                else if (roll == 1)
                    q = CPolygon(q.d, q.c, q.b, q.a); // flipped: same-direction shared sides
                else if (roll == 2)
                {
                    mesh.polygons.emplace_back(q.a, q.b, q.c);
                    q = CPolygon(q.a, q.c, q.d);
                }
                mesh.polygons.push_back(q);
            }
        if (walls && layer > 0)
            for (Int32 x = 0; x < columns; ++x)
                mesh.polygons.emplace_back(base - perLayer + x, base - perLayer + x + 1,
                                           base + x + 1, base + x);
    }
    for (Int32 i = 0; i < mesh.Count(); ++i)
        mesh.uvws.emplace_back(
            Vector(unit(random), unit(random), 0), Vector(unit(random), unit(random), 0),
            Vector(unit(random), unit(random), 0), Vector(unit(random), unit(random), 0));
    return mesh;
}

Vector RandomPoint(std::mt19937& random, const RandomMesh& mesh, Bool onGrid)
{
    std::uniform_real_distribution<Float> spread(-2.0, 13.0);
    if (onGrid)
    {
        // A mesh point or the middle of a grid side, so that segments run along sides and
        // through corners exactly.
        const Vector& p = mesh.points[random() % mesh.points.size()];
        return random() % 2 ? p : p + Vector(0.5, 0, 0);
    }
    return Vector(spread(random), spread(random), spread(random));
}

Matrix RandomFrame(std::mt19937& random)
{
    switch (random() % 3)
    {
    case 0:
        return Matrix(); // along z, axis-aligned
    case 1:
        return Matrix(Vector(), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0));
    default:
    {
        std::uniform_real_distribution<Float> angle(0.0, 6.28);
        const Float a = angle(random);
        const Float b = 0.3 * angle(random);
        const Vector v1(std::cos(a), std::sin(a), 0);
        const Vector v3 =
            Vector(-std::sin(a) * std::sin(b), std::cos(a) * std::sin(b), std::cos(b));
        return Matrix(Vector(0.5, -0.25, 1), v1, Cross(v3, v1), v3);
    }
    }
}

void ExpectSameBits(const Vector& a, const Vector& b, const std::string& what)
{
    EXPECT_TRUE((a.x == b.x || (std::isnan(a.x) && std::isnan(b.x))) &&
                (a.y == b.y || (std::isnan(a.y) && std::isnan(b.y))) &&
                (a.z == b.z || (std::isnan(a.z) && std::isnan(b.z))))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ")";
}

void CompareOn(const RandomMesh& mesh, const Matrix& frame, std::mt19937& random,
               const std::string& what)
{
    CutPolygonIndex index;
    index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
               mesh.Count());
    ASSERT_TRUE(index.IndexCasts(frame.v3)) << what;
    ASSERT_TRUE(index.IndexBorderSides(frame)) << what; // and the edges
    // Directed sides: every side both ways, and some pairs that are no side.
    for (const CPolygon& p : mesh.polygons)
    {
        const Int32 corners[5] = {p.a, p.b, p.c, p.d, p.a};
        for (Int32 k = 0; k < 4; ++k)
            for (const Bool reverse : {false, true})
            {
                const Int32 from = corners[reverse ? k + 1 : k];
                const Int32 to = corners[reverse ? k : k + 1];
                ASSERT_EQ(index.FindPolygonEdge(from, to),
                          FindPolygonEdge(mesh.polygons.data(), mesh.Count(), from, to))
                    << what << " " << from << "->" << to;
            }
    }
    for (Int32 k = 0; k < 50; ++k)
    {
        const Int32 from = random() % mesh.points.size();
        const Int32 to = random() % mesh.points.size();
        ASSERT_EQ(index.FindPolygonEdge(from, to),
                  FindPolygonEdge(mesh.polygons.data(), mesh.Count(), from, to));
    }
    // Casts along the frame's v3.
    for (Int32 k = 0; k < 300; ++k)
    {
        const Vector origin = RandomPoint(random, mesh, k % 3 == 0);
        const Vector seed(-3, -3, -3);
        Vector hitA = seed, hitB = seed, uvwA = seed, uvwB = seed;
        Int32 polygonA = -9, polygonB = -9;
        const Bool a = RayCastPolygons(mesh.points.data(), mesh.polygons.data(), 0, mesh.Count(),
                                       origin, frame.v3, mesh.uvws.data(), hitA, polygonA, uvwA);
        const Bool b = index.RayCastPolygons(origin, mesh.uvws.data(), hitB, polygonB, uvwB);
        ASSERT_EQ(a, b) << what << " cast " << k;
        ASSERT_EQ(polygonA, polygonB) << what << " cast " << k;
        ExpectSameBits(hitA, hitB, what + " cast hit");
        ExpectSameBits(uvwA, uvwB, what + " cast uvw");
    }
    // Border crossings mapped by the frame.
    for (Int32 k = 0; k < 300; ++k)
    {
        const Bool onGrid = k % 2 == 0;
        const Vector start = RandomPoint(random, mesh, onGrid);
        Vector end = RandomPoint(random, mesh, onGrid);
        if (k % 5 == 0)
            end.x = start.x; // no extent in x: the line routine's guard on the segment
        const Vector seed(-3, -3, -3);
        Vector pointA = seed, pointB = seed, uvwA = seed, uvwB = seed;
        Int32 edgeA = -9, edgeB = -9;
        const Bool a =
            FindCrossedBorderSide(mesh.points.data(), mesh.polygons.data(), mesh.Count(), start,
                                  end, frame, mesh.uvws.data(), pointA, edgeA, uvwA);
        const Bool b =
            index.FindCrossedBorderSide(start, end, mesh.uvws.data(), pointB, edgeB, uvwB);
        ASSERT_EQ(a, b) << what << " segment " << k;
        ASSERT_EQ(edgeA, edgeB) << what << " segment " << k;
        ExpectSameBits(pointA, pointB, what + " crossing");
        ExpectSameBits(uvwA, uvwB, what + " crossing uvw");
    }
}

// Casts with the index narrowed to a random closed outline: from the outline's samples, from
// points along its sides as the retries take them, and from anywhere else.
void CompareCastsAlongOutline(const RandomMesh& mesh, const Vector& direction, std::mt19937& random,
                              const std::string& what, std::vector<CutSample> outline = {})
{
    if (outline.empty())
    {
        outline.resize(3 + random() % 10);
        for (CutSample& sample : outline)
            sample.position = RandomPoint(random, mesh, random() % 2 == 0);
    }
    const Int32 m = static_cast<Int32>(outline.size());
    CutPolygonIndex index;
    index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
               mesh.Count());
    ASSERT_TRUE(index.IndexCasts(direction, outline.data(), m)) << what;
    for (Int32 k = 0; k < 200; ++k)
    {
        const Vector& from = outline[k % m].position;
        const Vector d = outline[(k + 1) % m].position - from;
        Vector origin = from + d * ((k / m) % 10 / 10.0);
        if (k % 4 == 3)
            origin = RandomPoint(random, mesh, k % 8 == 3);
        const Vector seed(-3, -3, -3);
        Vector hitA = seed, hitB = seed, uvwA = seed, uvwB = seed;
        Int32 polygonA = -9, polygonB = -9;
        const Bool a = RayCastPolygons(mesh.points.data(), mesh.polygons.data(), 0, mesh.Count(),
                                       origin, direction, mesh.uvws.data(), hitA, polygonA, uvwA);
        const Bool b = index.RayCastPolygons(origin, mesh.uvws.data(), hitB, polygonB, uvwB);
        ASSERT_EQ(a, b) << what << " cast " << k;
        ASSERT_EQ(polygonA, polygonB) << what << " cast " << k;
        ExpectSameBits(hitA, hitB, what + " cast hit");
        ExpectSameBits(uvwA, uvwB, what + " cast uvw");
    }
}

// Adds what a Neighbor links in its own way: fins on sides (a side then used by three or more
// polygons, some the same way round), polygons with repeated corners, and a shuffled order.
void AddNonManifoldSides(std::mt19937& random, RandomMesh& mesh)
{
    const Int32 count = mesh.Count();
    for (Int32 k = 0; k < count / 3; ++k)
    {
        const CPolygon q = mesh.polygons[random() % count];
        if (q.a == 0) // would make an empty slot
            continue;
        const Int32 tip = static_cast<Int32>(mesh.points.size());
        mesh.points.push_back(mesh.points[q.a] + Vector(0.2, 0.1, 1.0));
        switch (random() % 4)
        {
        case 0:
            mesh.polygons.emplace_back(q.a, q.b, tip);
            break;
        case 1:
            mesh.polygons.emplace_back(q.b, q.a, tip);
            break;
        case 2:
            mesh.polygons.emplace_back(q.a, q.a, q.b, q.c); // a side from a point to itself
            break;
        default:
            mesh.polygons.emplace_back(q.a, q.b, q.a, q.b); // the same side twice each way
            break;
        }
        mesh.uvws.emplace_back();
    }
    std::vector<Int32> order(mesh.polygons.size());
    for (Int32 i = 0; i < static_cast<Int32>(order.size()); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    RandomMesh shuffled = mesh;
    for (Int32 i = 0; i < static_cast<Int32>(order.size()); ++i)
    {
        shuffled.polygons[i] = mesh.polygons[order[i]];
        shuffled.uvws[i] = mesh.uvws[order[i]];
    }
    mesh = shuffled;
}

// Every side the index answers for against a Neighbor on the same polygons, and the side it
// names as facing back; answers how many it answered for.
Int32 CompareSidesWithNeighbor(const RandomMesh& mesh, const CutPolygonIndex& index,
                               const std::string& what)
{
    Neighbor neighbor;
    EXPECT_TRUE(
        neighbor.Init(static_cast<Int32>(mesh.points.size()), mesh.polygons.data(), mesh.Count()))
        << what;
    Int32 answered = 0;
    for (Int32 i = 0; i < mesh.Count(); ++i)
        for (Int32 k = 0; k < 4; ++k)
        {
            Int32 facing = -9;
            const Int32 across = index.AcrossSide(i, k, &facing);
            EXPECT_EQ(index.AcrossSide(i, k), across);
            if (across == CutPolygonIndex::kNotIndexed)
            {
                EXPECT_EQ(facing, -1) << what << " polygon " << i << " side " << k;
                continue;
            }
            ++answered;
            EXPECT_EQ(across, neighbor.GetPolyInfo(i)->face[k])
                << what << " polygon " << i << " side " << k;
            if (across < 0)
            {
                EXPECT_EQ(facing, -1) << what << " polygon " << i << " side " << k;
                continue;
            }
            // The side facing back is the one across's entry names this polygon by.
            if (!(facing >= 0 && facing < 4))
            {
                ADD_FAILURE() << what << " polygon " << i << " side " << k << " facing " << facing;
                continue;
            }
            EXPECT_EQ(neighbor.GetPolyInfo(across)->face[facing], i)
                << what << " polygon " << i << " side " << k;
            const CPolygon& p = mesh.polygons[i];
            const CPolygon& q = mesh.polygons[across];
            EXPECT_EQ(std::minmax(PolygonCorner(p, k), PolygonCorner(p, k + 1)),
                      std::minmax(PolygonCorner(q, facing), PolygonCorner(q, facing + 1)))
                << what << " polygon " << i << " side " << k;
        }
    return answered;
}

} // namespace

TEST(CutPolygonIndex, SidesNearAnOutlineFaceAsANeighborSays)
{
    std::mt19937 random(31);
    Int32 answered = 0;
    for (Int32 round = 0; round < 40; ++round)
    {
        RandomMesh mesh = MakeMesh(random, 1 + round % 3, round % 2 == 1, round % 4 >= 2);
        AddNonManifoldSides(random, mesh);
        // Outlines through mesh points and along sides, or anywhere; and none at all, which
        // indexes every polygon.
        std::vector<CutSample> outline(3 + random() % 10);
        for (CutSample& sample : outline)
            sample.position = RandomPoint(random, mesh, round % 2 == 0);
        const std::string what = "round " + std::to_string(round);
        CutPolygonIndex index;
        index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
                   mesh.Count());
        ASSERT_TRUE(index.IndexCasts(RandomFrame(random).v3, outline.data(),
                                     static_cast<Int32>(outline.size())))
            << what;
        answered += CompareSidesWithNeighbor(mesh, index, what);
        ASSERT_TRUE(index.IndexCasts(Vector(0, 0, 1)));
        EXPECT_EQ(CompareSidesWithNeighbor(mesh, index, what + " unnarrowed"), 4 * mesh.Count());
    }
    EXPECT_GT(answered, 1000);
}

TEST(CutPolygonIndex, SidesOfEmptySlotsAreLeftToANeighbor)
{
    // A slot with a = b = 0 has sides for a Neighbor (0 to 5, 5 to 6, 6 to 0) but none for
    // the casts.
    std::mt19937 random(3);
    RandomMesh mesh = MakeMesh(random, 1, false, false);
    mesh.polygons.emplace_back(0, 0, 5, 6);
    mesh.uvws.emplace_back();
    CutPolygonIndex index;
    index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
               mesh.Count());
    ASSERT_TRUE(index.IndexCasts(Vector(0, 0, 1)));
    CompareSidesWithNeighbor(mesh, index, "empty slot");
    EXPECT_EQ(index.AcrossSide(0, 0), CutPolygonIndex::kNotIndexed);
    mesh.polygons.back() = CPolygon(0, 0, 0, 0);
    ASSERT_TRUE(index.IndexCasts(Vector(0, 0, 1)));
    EXPECT_EQ(CompareSidesWithNeighbor(mesh, index, "no side"), 4 * mesh.Count());
}

TEST(CutPolygonIndex, CastsAlongAnOutlineAnswerAsTheScan)
{
    std::mt19937 random(77);
    for (Int32 round = 0; round < 60; ++round)
    {
        RandomMesh mesh = MakeMesh(random, 1 + round % 3, round % 2 == 1, round % 4 >= 2);
        if (round % 10 == 9)
            mesh.points[2].y = std::numeric_limits<Float>::infinity();
        if (round % 10 == 4)
            mesh.points[5].x = std::numeric_limits<Float>::quiet_NaN();
        CompareCastsAlongOutline(mesh, RandomFrame(random).v3, random,
                                 "round " + std::to_string(round));
    }
}

TEST(CutPolygonIndex, CastsAlongAnOutlineOnALargerMeshAnswerAsTheScan)
{
    // Most of the mesh lies far from the outline, where the index leaves polygons out by their
    // corners' cells alone.
    std::mt19937 random(12);
    for (Int32 round = 0; round < 8; ++round)
    {
        const RandomMesh mesh = MakeMesh(random, 1 + round % 2, round % 2 == 1, round >= 4, 60);
        // A small loop round a mesh point, its samples on grid points and side middles or
        // anywhere near.
        const Vector centre = mesh.points[random() % mesh.points.size()];
        std::vector<CutSample> outline(4 + random() % 12);
        for (size_t k = 0; k < outline.size(); ++k)
        {
            const Float angle = 6.283 * k / outline.size();
            Vector p = centre + Vector(3.0 * std::cos(angle), 3.0 * std::sin(angle), 0.5);
            if (round % 2 == 0)
                p = Vector(std::round(2.0 * p.x) / 2.0, std::round(p.y), p.z);
            outline[k].position = p;
        }
        const Vector direction = RandomFrame(random).v3;
        const std::string what = "larger round " + std::to_string(round);
        CompareCastsAlongOutline(mesh, direction, random, what, outline);
        // Polygons near the outline but off its cells are left out too: never one that a
        // side near the outline faces.
        CutPolygonIndex index;
        index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
                   mesh.Count());
        ASSERT_TRUE(
            index.IndexCasts(direction, outline.data(), static_cast<Int32>(outline.size())));
        EXPECT_GT(CompareSidesWithNeighbor(mesh, index, what), 0) << what;
    }
}

TEST(CutPolygonIndex, PolygonsThatJustMeetTheOutlineAreKept)
{
    // Polygons from much smaller than the band's cells to larger than them, so that corners
    // fall on and beside the cells' edges; slivers first in the order, which cross the whole
    // band with corners well beyond it; casts from every polygon's middle and from beside its
    // corners, where a polygon left out wrongly would lose the lowest hit.
    std::mt19937 random(41);
    for (const Float size : {0.03, 0.17, 0.6})
    {
        RandomMesh mesh = MakeMesh(random, 1, true, false, 30);
        for (Vector& p : mesh.points)
            p = p * size;
        const Vector centre = mesh.points[mesh.points.size() / 2];
        RandomMesh slivers;
        for (Int32 k = 0; k < 6; ++k)
        {
            const Float y = centre.y + (k - 2.5) * size * 2.1;
            const Int32 first = static_cast<Int32>(mesh.points.size());
            for (const Vector& p : {Vector(-40 * size, y, 0.1), Vector(70 * size, y, 0.1),
                                    Vector(70 * size, y + size * 0.01, 0.1)})
                mesh.points.push_back(p);
            slivers.polygons.emplace_back(first, first + 1, first + 2);
            slivers.uvws.emplace_back();
        }
        mesh.polygons.insert(mesh.polygons.begin(), slivers.polygons.begin(),
                             slivers.polygons.end());
        mesh.uvws.insert(mesh.uvws.begin(), slivers.uvws.begin(), slivers.uvws.end());
        std::vector<CutSample> outline(24);
        for (size_t k = 0; k < outline.size(); ++k)
        {
            const Float angle = 6.283 * k / outline.size();
            outline[k].position =
                centre + Vector(std::cos(angle), std::sin(angle), 0.0) * (8.0 * size);
        }
        const Vector direction = Vector(0.1, -0.2, 1.0).GetNormalized();
        const std::string what = "size " + std::to_string(size);
        CutPolygonIndex index;
        index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
                   mesh.Count());
        ASSERT_TRUE(
            index.IndexCasts(direction, outline.data(), static_cast<Int32>(outline.size())));
        CompareSidesWithNeighbor(mesh, index, what);
        for (const CPolygon& p : mesh.polygons)
        {
            if (IsEmptySlot(p))
                continue;
            const Vector* pt = mesh.points.data();
            const Vector middle = (pt[p.a] + pt[p.b] + pt[p.c] + pt[p.d]) * 0.25;
            std::vector<Vector> origins = {middle};
            for (const Int32 corner : {p.a, p.b, p.c, p.d})
                for (const Float share : {1e-9, 1e-3, 0.1})
                    origins.push_back(pt[corner] + (middle - pt[corner]) * share);
            for (const Vector& at : origins)
            {
                const Vector origin = at + direction * 0.7;
                Vector hitA, hitB, uvwA, uvwB;
                Int32 polygonA = -9, polygonB = -9;
                const Bool a = RayCastPolygons(pt, mesh.polygons.data(), 0, mesh.Count(), origin,
                                               direction, mesh.uvws.data(), hitA, polygonA, uvwA);
                ASSERT_EQ(index.RayCastPolygons(origin, mesh.uvws.data(), hitB, polygonB, uvwB), a)
                    << what;
                ASSERT_EQ(polygonA, polygonB) << what;
                ExpectSameBits(hitA, hitB, what + " hit");
            }
        }
    }
}

TEST(CutPolygonIndex, AnswersAsTheScansOnRandomMeshes)
{
    std::mt19937 random(2024);
    for (Int32 round = 0; round < 60; ++round)
    {
        const Int32 layers = 1 + round % 3;
        const Bool jitter = round % 2 == 1;
        const Bool walls = round % 4 >= 2;
        const RandomMesh mesh = MakeMesh(random, layers, jitter, walls);
        CompareOn(mesh, RandomFrame(random), random,
                  "round " + std::to_string(round) + (jitter ? " jittered" : " exact"));
    }
}

TEST(CutPolygonIndex, NonFiniteCoordinatesAnswerAsTheScans)
{
    std::mt19937 random(5);
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const Float inf = std::numeric_limits<Float>::infinity();
    for (const Float bad : {nan, inf})
    {
        RandomMesh mesh = MakeMesh(random, 2, true, true);
        mesh.points[3].x = bad;
        mesh.points[7].z = -bad;
        CompareOn(mesh, RandomFrame(random), random, "non-finite points");
        CutPolygonIndex index;
        index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
                   mesh.Count());
        ASSERT_TRUE(index.IndexCasts(Vector(0, 0, 1)));
        ASSERT_TRUE(index.IndexBorderSides(Matrix()));
        Vector hit, uvw;
        Int32 polygon = -1;
        EXPECT_EQ(index.RayCastPolygons(Vector(bad, 1, 1), nullptr, hit, polygon, uvw),
                  RayCastPolygons(mesh.points.data(), mesh.polygons.data(), 0, mesh.Count(),
                                  Vector(bad, 1, 1), Vector(0, 0, 1), nullptr, hit, polygon, uvw));
        Int32 edgeA = -1, edgeB = -1;
        Vector pointA, pointB;
        const Bool a = FindCrossedBorderSide(mesh.points.data(), mesh.polygons.data(), mesh.Count(),
                                             Vector(bad, 0, 0), Vector(3, 3, 0), Matrix(), nullptr,
                                             pointA, edgeA, uvw);
        EXPECT_EQ(index.FindCrossedBorderSide(Vector(bad, 0, 0), Vector(3, 3, 0), nullptr, pointB,
                                              edgeB, uvw),
                  a);
        EXPECT_EQ(edgeA, edgeB);
    }
}

TEST(CutPolygonIndex, EmptyMeshesAndFailedAllocations)
{
    CutPolygonIndex index;
    index.Init(nullptr, 0, nullptr, 0);
    ASSERT_TRUE(index.IndexCasts(Vector(0, 0, 1)));
    ASSERT_TRUE(index.IndexBorderSides(Matrix()));
    Vector hit, uvw;
    Int32 found = -1;
    EXPECT_FALSE(index.RayCastPolygons(Vector(), nullptr, hit, found, uvw));
    EXPECT_FALSE(index.FindCrossedBorderSide(Vector(), Vector(1, 1, 0), nullptr, hit, found, uvw));
    EXPECT_EQ(index.FindPolygonEdge(0, 1), -1);

    // Each allocation of each part failed in turn: false, the error raised, nothing left; the
    // parts built before stay usable.
    std::mt19937 random(9);
    const RandomMesh mesh = MakeMesh(random, 1, false, false);
    const Int64 atStart = HostLiveBlocks();
    CutSample outline[3] = {};
    outline[0].position = Vector(0.5, 0.5, 0);
    outline[1].position = Vector(2.5, 1.5, 0);
    outline[2].position = Vector(1, 2, 0);
    for (Int32 part = 0; part < 4; ++part)
        for (Int64 failAt = 1;; ++failAt)
        {
            CutPolygonIndex failing;
            failing.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()),
                         mesh.polygons.data(), mesh.Count());
            if (part == 1 || part == 2)
            {
                ASSERT_TRUE(failing.IndexCasts(Vector(0, 0, 1)));
            }
            const Int64 before = HostLiveBlocks();
            HostClearRaisedErrors();
            HostFailAllocationAt(failAt);
            const Bool built = part == 0   ? failing.IndexCasts(Vector(0, 0, 1))
                               : part == 1 ? failing.IndexEdges()
                               : part == 2 ? failing.IndexBorderSides(Matrix())
                                           : failing.IndexCasts(Vector(0, 0, 1), outline, 3);
            HostFailAllocationAt(0);
            if (built)
                break;
            // The border sides may keep the edges they built before failing.
            EXPECT_TRUE(part == 2 || HostLiveBlocks() == before) << part << " " << failAt;
            EXPECT_EQ(HostRaisedErrors().size(), 1u) << part << " " << failAt;
            if (part == 1 || part == 2)
            {
                EXPECT_EQ(failing.RayCastPolygons(Vector(1.5, 1.5, 1), nullptr, hit, found, uvw),
                          RayCastPolygons(mesh.points.data(), mesh.polygons.data(), 0, mesh.Count(),
                                          Vector(1.5, 1.5, 1), Vector(0, 0, 1), nullptr, hit, found,
                                          uvw));
            }
            ASSERT_LT(failAt, 40);
        }
    EXPECT_EQ(HostLiveBlocks(), atStart);
}

TEST(CutPolygonIndex, ParallelSidesTheLineRoutineStillCrosses)
{
    // Exactly parallel lines make the line routine divide by 0.0001 instead of 0, so the scan
    // takes a steep side (x extent 2^-13) as crossed by a parallel segment 13/32 above it. The
    // triangles are spread so that such pairs fall into different cells of the index.
    const Vector along(1.0 / 8192, 1.0 / 64, 0);
    RandomMesh mesh;
    for (Int32 i = 0; i < 100; ++i)
    {
        const Vector p(2 * i, (i * 37 % 100) * 0.0625, 0);
        mesh.points.push_back(p);
        mesh.points.push_back(p + along);
        mesh.points.push_back(p + Vector(0.25, 0, 0));
        mesh.polygons.emplace_back(3 * i, 3 * i + 1, 3 * i + 2);
        mesh.uvws.emplace_back();
    }
    CutPolygonIndex index;
    index.Init(mesh.points.data(), static_cast<Int32>(mesh.points.size()), mesh.polygons.data(),
               mesh.Count());
    ASSERT_TRUE(index.IndexBorderSides(Matrix()));
    Int32 crossed = 0;
    for (Int32 i = 0; i < 100; ++i)
    {
        const Vector start = mesh.points[3 * i] + Vector(0, 13.0 / 32, 0);
        Vector pointA, pointB, uvwA, uvwB;
        Int32 edgeA = -1, edgeB = -1;
        const Bool a =
            FindCrossedBorderSide(mesh.points.data(), mesh.polygons.data(), mesh.Count(), start,
                                  start + along, Matrix(), nullptr, pointA, edgeA, uvwA);
        EXPECT_EQ(index.FindCrossedBorderSide(start, start + along, nullptr, pointB, edgeB, uvwB),
                  a)
            << i;
        EXPECT_EQ(edgeA, edgeB) << i;
        crossed += a;
    }
    EXPECT_GT(crossed, 50);
}
