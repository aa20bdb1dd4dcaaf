// The split of the polygons a cut path crosses, on flat meshes in the xy plane whose UVW at
// every corner is the corner's (x, y): the split must leave a sound mesh whose polygons keep
// their winding, cover the old polygons exactly, join the cut points by edges and carry
// UVWs that are still the positions.
#include "multipatch/polygon_split.h"

#include "multipatch/mesh_cleanup.h"

#include "host_ptrs.h"
#include "mesh_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

using Records = std::vector<CutSplitRecord>;

CutSplitRecord Side(Vector point, Int32 polygon, Int32 side, Float along = 0.5)
{
    return CutSplitRecord{point, Vector(point.x, point.y, along), polygon, side};
}

CutSplitRecord Hit(Vector point, Int32 polygon)
{
    return CutSplitRecord{point, Vector(point.x, point.y, 0), polygon, CUT_KIND_HIT};
}

struct Cut
{
    MeshPtr mesh;
    Int32 firstNew = 0;
    Int32 oldPolygons = 0;
    Float area = 0; // of the old polygons, signed by their winding
};

Float SignedArea(const Vector* points, const CPolygon& p)
{
    const Int32 corners[4] = {p.a, p.b, p.c, p.d};
    const Int32 n = p.IsTriangle() ? 3 : 4;
    Float area = 0;
    for (Int32 k = 0; k < n; ++k)
    {
        const Vector& u = points[corners[k]];
        const Vector& v = points[corners[(k + 1) % n]];
        area += u.x * v.y - v.x * u.y;
    }
    return area / 2;
}

// A mesh of these points and polygons with the room the cut gives the split for records
// records (none: no spare room at all), and with uvw a UVW tag of (x, y, 0) at every corner.
Cut MakeCut(const std::vector<Vector>& points, const std::vector<CPolygon>& polygons, Int64 records,
            Bool uvw = true)
{
    Cut cut;
    cut.firstNew = static_cast<Int32>(points.size());
    cut.oldPolygons = static_cast<Int32>(polygons.size());
    const Int64 spare = records > 0 ? 100 : 0;
    cut.mesh.reset(PolygonObject::Alloc(static_cast<Int32>(cut.firstNew + records + spare),
                                        static_cast<Int32>(cut.oldPolygons + 4 * records + spare)));
    std::copy(points.begin(), points.end(), cut.mesh->GetPointW());
    std::copy(polygons.begin(), polygons.end(), cut.mesh->GetPolygonW());
    for (const CPolygon& p : polygons)
        cut.area += SignedArea(points.data(), p);
    if (uvw)
    {
        VariableTag* tag = cut.mesh->MakeVariableTag(Tuvw, cut.mesh->GetPolygonCount());
        for (Int32 i = 0; i < cut.oldPolygons; ++i)
        {
            const CPolygon& p = polygons[static_cast<size_t>(i)];
            auto at = [&](Int32 k) { return Vector(points[k].x, points[k].y, 0); };
            UVWTag::Set(tag->GetDataAddressW(), i, UVWStruct(at(p.a), at(p.b), at(p.c), at(p.d)));
        }
    }
    return cut;
}

VariableTag* TagOf(const Cut& cut)
{
    return static_cast<VariableTag*>(cut.mesh->GetTag(Tuvw));
}

Int32 Split(Cut& cut, const Records& records, Int64 count = -1)
{
    return SplitCrossedPolygons(cut.mesh.get(), cut.firstNew, cut.oldPolygons, records.data(),
                                count < 0 ? static_cast<Int64>(records.size()) : count, Matrix(),
                                TagOf(cut));
}

// What the cut does after the split: replaced slots emptied, then the 0.01 optimize.
void CleanUp(Cut& cut)
{
    CPolygon* polygons = cut.mesh->GetPolygonW();
    for (Int32 i = 0; i < cut.mesh->GetPolygonCount(); ++i)
        if (polygons[i].a == 0 && polygons[i].b == 0)
            polygons[i] = CPolygon(0, 0, 0, 0);
    ASSERT_TRUE(OptimizeMesh(nullptr, cut.mesh.get(), 0.01, true, true));
}

Bool HasEdge(const PolygonObject& mesh, Int32 u, Int32 v)
{
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 from = corners[k], to = corners[(k + 1) % 4];
            if ((from == u && to == v) || (from == v && to == u))
                return true;
        }
    }
    return false;
}

// Every polygon of the split (before the clean-up's weld moves points) has the UVWs of its
// corners' positions, W zero.
void ExpectUvwsArePositions(const Cut& cut)
{
    const PolygonObject& mesh = *cut.mesh;
    const Vector* points = mesh.GetPointR();
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        if (p.a == 0 && p.b == 0)
            continue;
        UVWStruct uv;
        UVWTag::Get(TagOf(cut)->GetDataAddressR(), i, uv);
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        const Vector uvws[4] = {uv.a, uv.b, uv.c, uv.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Vector& at = points[corners[k]];
            EXPECT_NEAR(uvws[k].x, at.x, 1e-9) << "polygon " << i << " corner " << k;
            EXPECT_NEAR(uvws[k].y, at.y, 1e-9) << "polygon " << i << " corner " << k;
            EXPECT_EQ(uvws[k].z, 0.0) << "polygon " << i << " corner " << k;
        }
    }
}

// The UVWs, and after the clean-up: sound, every polygon with the old winding and an area,
// the old area covered, the new points a chain of edges (closed when closed).
void ExpectSoundCut(Cut& cut, Bool closed)
{
    if (TagOf(cut))
        ExpectUvwsArePositions(cut);
    CleanUp(cut);
    const PolygonObject& mesh = *cut.mesh;
    for (const std::string& fault : MeshFaults(mesh, TagOf(cut) != nullptr))
        ADD_FAILURE() << fault;
    const Vector* points = mesh.GetPointR();
    const Float winding = cut.area > 0 ? 1.0 : -1.0;
    Float area = 0;
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const Float a = SignedArea(points, mesh.GetPolygonR()[i]);
        EXPECT_GT(a * winding, 1e-9) << "polygon " << i << " turned over or flat";
        area += a;
    }
    EXPECT_NEAR(area, cut.area, 1e-9);
    const Int32 last = mesh.GetPointCount() - 1;
    for (Int32 j = cut.firstNew; j < last; ++j)
        EXPECT_TRUE(HasEdge(mesh, j, j + 1)) << "no edge " << j << "-" << j + 1;
    if (closed && last > cut.firstNew)
    {
        EXPECT_TRUE(HasEdge(mesh, last, cut.firstNew)) << "chain not closed";
    }
}

// The polygons written from the old polygon count on, each turned to start at its lowest
// corner (winding kept), sorted: the written order is free.
std::vector<std::vector<Int32>> NewPolygons(const Cut& cut, Int32 end)
{
    std::vector<std::vector<Int32>> out;
    for (Int32 i = cut.oldPolygons; i < end; ++i)
    {
        const CPolygon& p = cut.mesh->GetPolygonR()[i];
        std::vector<Int32> corners{p.a, p.b, p.c};
        if (!p.IsTriangle())
            corners.push_back(p.d);
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()),
                    corners.end());
        out.push_back(corners);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::vector<Int32>> Sorted(std::vector<std::vector<Int32>> polygons)
{
    for (auto& corners : polygons)
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()),
                    corners.end());
    std::sort(polygons.begin(), polygons.end());
    return polygons;
}

// The replacement range a split polygon's marker names, end exclusive.
Int32 ReplacedEnd(const Cut& cut, Int32 polygon)
{
    const CPolygon& marker = cut.mesh->GetPolygonR()[polygon];
    EXPECT_EQ(marker.a, 0);
    EXPECT_EQ(marker.b, 0);
    return marker.d + 1;
}

const std::vector<Vector> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Vector> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// ---- A walk over a grid of unit cells, as the cut leaves its records ----------------------

// columns x rows unit cells, cell i = y * columns + x; counter-clockwise cells run bottom,
// right, top, left, clockwise ones left, top, right, bottom.
struct Grid
{
    Int32 columns;
    Int32 rows;
    Bool clockwise = false;

    std::vector<Vector> Points() const
    {
        std::vector<Vector> points;
        for (Int32 y = 0; y <= rows; ++y)
            for (Int32 x = 0; x <= columns; ++x)
                points.emplace_back(x, y, 0);
        return points;
    }

    std::vector<CPolygon> Polygons() const
    {
        std::vector<CPolygon> polygons;
        const Int32 width = columns + 1;
        for (Int32 y = 0; y < rows; ++y)
            for (Int32 x = 0; x < columns; ++x)
            {
                const Int32 p = y * width + x;
                polygons.push_back(clockwise ? CPolygon(p, p + width, p + width + 1, p + 1)
                                             : CPolygon(p, p + 1, p + width + 1, p + width));
            }
        return polygons;
    }

    Int32 CellOf(const Vector& p) const
    {
        return static_cast<Int32>(std::floor(p.y)) * columns + static_cast<Int32>(std::floor(p.x));
    }

    // The side of cell whose two corners lie on the grid line x = value (vertical) or
    // y = value; and the parameter of point along it.
    Int32 SideOn(Int32 cell, Bool vertical, Float value, const Vector& point, Float& along) const
    {
        const std::vector<Vector> points = Points();
        const CPolygon p = Polygons()[static_cast<size_t>(cell)];
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Vector& from = points[static_cast<size_t>(corners[k])];
            const Vector& to = points[static_cast<size_t>(corners[(k + 1) % 4])];
            if (vertical ? from.x == value && to.x == value : from.y == value && to.y == value)
            {
                along = vertical ? (point.y - from.y) / (to.y - from.y)
                                 : (point.x - from.x) / (to.x - from.x);
                return k;
            }
        }
        ADD_FAILURE() << "no side on the line";
        return 0;
    }

    // The records the walk of the cut makes for the closed outline through samples (none on
    // a grid line, none outside the grid): runs from where the outline enters sample 0's
    // cell, each exit repeated by the next run's entry, the last exit closing on the first
    // entry.
    Records Walk(std::vector<Vector> samples) const
    {
        while (CellOf(samples.back()) == CellOf(samples.front()))
            std::rotate(samples.rbegin(), samples.rbegin() + 1, samples.rend());
        struct Event
        {
            Vector point;
            Bool crossing;
            Bool vertical;
            Float line;
            Int32 next;
        };
        std::vector<Event> events;
        size_t firstCrossings = 0;
        const size_t n = samples.size();
        for (size_t k = 0; k < n; ++k)
        {
            const Vector from = samples[(k + n - 1) % n], to = samples[k];
            std::vector<std::pair<Float, Event>> crossings;
            for (Int32 axis = 0; axis < 2; ++axis)
            {
                const Float f = axis == 0 ? from.x : from.y, t = axis == 0 ? to.x : to.y;
                for (Float line = std::floor(std::min(f, t)) + 1; line < std::max(f, t); ++line)
                {
                    const Float s = (line - f) / (t - f);
                    Vector point = from + (to - from) * s;
                    (axis == 0 ? point.x : point.y) = line;
                    crossings.push_back({s, Event{point, true, axis == 0, line, 0}});
                }
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const auto& l, const auto& r) { return l.first < r.first; });
            for (auto& [s, event] : crossings)
            {
                const Vector ahead = from + (to - from) * std::min(1.0, s + 1e-9);
                event.next = CellOf(ahead);
                events.push_back(event);
            }
            if (k == 0)
                firstCrossings = events.size();
            events.push_back(Event{to, false, false, 0, 0});
        }
        std::rotate(events.begin(), events.begin() + static_cast<long>(firstCrossings),
                    events.end());

        Records records;
        const Event& closing = events.back();
        Int32 cell = CellOf(samples.front());
        Float along;
        Int32 side = SideOn(cell, closing.vertical, closing.line, closing.point, along);
        records.push_back(Side(closing.point, cell, side, along));
        for (size_t i = 0; i < events.size(); ++i)
        {
            const Event& e = events[i];
            if (!e.crossing)
            {
                records.push_back(Hit(e.point, cell));
                continue;
            }
            side = SideOn(cell, e.vertical, e.line, e.point, along);
            records.push_back(Side(e.point, cell, side, along));
            if (i + 1 == events.size())
                break;
            cell = e.next;
            side = SideOn(cell, e.vertical, e.line, e.point, along);
            records.push_back(Side(e.point, cell, side, along));
        }
        return records;
    }
};

std::vector<Vector> Circle(Vector centre, Float radius, Int32 samples, Bool clockwise)
{
    std::vector<Vector> points;
    for (Int32 i = 0; i < samples; ++i)
    {
        const Float angle = 2 * std::numbers::pi * i / samples * (clockwise ? -1 : 1);
        points.push_back(centre + Vector(std::cos(angle), std::sin(angle), 0) * radius);
    }
    return points;
}

std::vector<Vector> Reversed(std::vector<Vector> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

Int32 CountRunsIn(const Records& records, Int32 polygon)
{
    Int32 runs = 0;
    for (size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].polygon == polygon && records[i].kind != CUT_KIND_HIT &&
            (i == 0 || records[i - 1].polygon != polygon))
            ++runs;
    return runs;
}

} // namespace

// ---- Runs without samples -------------------------------------------------------------------

TEST(SplitCrossedPolygons, RunsWithoutSamplesFollowTheTable)
{
    // E and X are the two new points, firstNew and firstNew + 1.
    constexpr Int32 E = -1, X = -2;
    struct Case
    {
        const char* name;
        Bool triangle;
        Int32 exitSide;
        Vector entry;
        Vector exit;
        std::vector<std::vector<Int32>> expected;
    };
    const Case cases[] = {
        {"quad across to side 2", false, 2, {0.4, 0, 0}, {0.6, 1, 0}, {{E, 1, 2, X}, {E, X, 3, 0}}},
        {"quad corner a cut off",
         false,
         3,
         {0.3, 0, 0},
         {0, 0.3, 0},
         {{E, X, 0}, {E, 1, 2, X}, {X, 2, 3}}},
        {"quad corner b cut off",
         false,
         1,
         {0.7, 0, 0},
         {1, 0.3, 0},
         {{E, 1, X}, {E, X, 2, 0}, {0, 2, 3}}},
        {"triangle corner a cut off", true, 3, {0.3, 0, 0}, {0, 0.3, 0}, {{E, X, 0}, {E, 1, 2, X}}},
        {"triangle corner b cut off",
         true,
         1,
         {0.7, 0, 0},
         {0.7, 0.3, 0},
         {{E, 1, X}, {E, X, 2, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cut cut = c.triangle ? MakeCut(kTriangle, {CPolygon(0, 1, 2)}, 2)
                             : MakeCut(kSquare, {CPolygon(0, 1, 2, 3)}, 2);
        ASSERT_EQ(Split(cut, {Side(c.entry, 0, 0), Side(c.exit, 0, c.exitSide)}), 1);
        std::vector<std::vector<Int32>> expected = c.expected;
        for (auto& corners : expected)
            for (Int32& k : corners)
                k = k == E ? cut.firstNew : k == X ? cut.firstNew + 1 : k;
        EXPECT_EQ(NewPolygons(cut, ReplacedEnd(cut, 0)), Sorted(expected));
        EXPECT_EQ(cut.mesh->GetPolygonR()[0].c, cut.oldPolygons);
        ExpectSoundCut(cut, false);
    }
}

TEST(SplitCrossedPolygons, CrossingOfTwoConsecutiveRunsIsOnePoint)
{
    const Grid grid{2, 1};
    Cut cut = MakeCut(grid.Points(), grid.Polygons(), 4);
    const Records records{Side({0, 0.5, 0}, 0, 3), Side({1, 0.6, 0}, 0, 1), Side({1, 0.6, 0}, 1, 3),
                          Side({2, 0.4, 0}, 1, 1)};
    ASSERT_EQ(Split(cut, records), 1);
    // The second run's polygons start at the first run's exit point.
    const CPolygon& second = cut.mesh->GetPolygonR()[ReplacedEnd(cut, 0)];
    EXPECT_EQ(second.a, cut.firstNew + 1);
    EXPECT_EQ(cut.mesh->GetPointR()[cut.firstNew + 3], Vector());
    ExpectSoundCut(cut, false);
    EXPECT_EQ(cut.mesh->GetPointCount(), cut.firstNew + 3);
}

// The same geometric cut through a polygon whose corners are stored turned by one, two or
// three places: the split turns them back, so the polygons and UVWs come out the same.
TEST(SplitCrossedPolygons, EntrySideDoesNotChangeTheResult)
{
    struct Case
    {
        const char* name;
        Bool triangle;
        Int32 exitSide; // in the unturned polygon
        std::vector<Vector> path;
    };
    const Case cases[] = {
        {"quad straight", false, 2, {{0.4, 0, 0}, {0.6, 1, 0}}},
        {"quad with samples", false, 1, {{0.3, 0, 0}, {0.4, 0.5, 0}, {0.7, 0.6, 0}, {1, 0.7, 0}}},
        {"quad pocket", false, 0, {{0.3, 0, 0}, {0.35, 0.6, 0}, {0.7, 0.5, 0}, {0.75, 0, 0}}},
        {"triangle with samples",
         true,
         3,
         {{0.6, 0, 0}, {0.3, 0.2, 0}, {0.2, 0.35, 0}, {0, 0.4, 0}}},
    };
    for (const Case& c : cases)
    {
        const Int32 sides = c.triangle ? 3 : 4;
        const Int32 sideNumber[4] = {0, 1, c.triangle ? 3 : 2, 3};
        std::vector<std::vector<Int32>> reference;
        std::vector<UVWStruct> referenceUvws;
        for (Int32 turn = 0; turn < sides; ++turn)
        {
            SCOPED_TRACE(std::string(c.name) + " turned by " + std::to_string(turn));
            // Stored turned by `turn`, the geometric side k is side k - turn.
            std::vector<Int32> order;
            for (Int32 k = 0; k < sides; ++k)
                order.push_back((k + turn) % sides);
            const CPolygon p = c.triangle ? CPolygon(order[0], order[1], order[2])
                                          : CPolygon(order[0], order[1], order[2], order[3]);
            auto stored = [&](Int32 side)
            {
                const Int32 slot = side == 3 ? sides - 1 : side;
                return sideNumber[(slot - turn + sides) % sides];
            };
            Cut cut = MakeCut(c.triangle ? kTriangle : kSquare, {p}, 8);
            Records records{Side(c.path.front(), 0, stored(0))};
            for (size_t j = 1; j + 1 < c.path.size(); ++j)
                records.push_back(Hit(c.path[j], 0));
            records.push_back(Side(c.path.back(), 0, stored(c.exitSide)));
            ASSERT_EQ(Split(cut, records), 1);
            const Int32 end = ReplacedEnd(cut, 0);
            std::vector<std::vector<Int32>> polygons;
            std::vector<UVWStruct> uvws;
            for (Int32 i = cut.oldPolygons; i < end; ++i)
            {
                const CPolygon& q = cut.mesh->GetPolygonR()[i];
                polygons.push_back({q.a, q.b, q.c, q.d});
                UVWStruct uv;
                UVWTag::Get(TagOf(cut)->GetDataAddressR(), i, uv);
                uvws.push_back(uv);
            }
            if (turn == 0)
            {
                reference = polygons;
                referenceUvws = uvws;
            }
            EXPECT_EQ(polygons, reference);
            for (size_t i = 0; i < uvws.size() && i < referenceUvws.size(); ++i)
            {
                EXPECT_EQ(uvws[i].a, referenceUvws[i].a) << i;
                EXPECT_EQ(uvws[i].b, referenceUvws[i].b) << i;
                EXPECT_EQ(uvws[i].c, referenceUvws[i].c) << i;
                EXPECT_EQ(uvws[i].d, referenceUvws[i].d) << i;
            }
            ExpectSoundCut(cut, false);
        }
    }
}

// ---- Runs with samples ----------------------------------------------------------------------

// Straight up through a square with samples at 1/4, 1/2, 3/4: each region passes from its
// first corner to its second where the second lies more squarely beside the path, at the
// third segment on both sides.
TEST(SplitCrossedPolygons, CornerWalkPassesToTheNextCornerByTheAngleTest)
{
    Cut cut = MakeCut(kSquare, {CPolygon(0, 1, 2, 3)}, 5);
    const Records records{Side({0.5, 0, 0}, 0, 0), Hit({0.5, 0.25, 0}, 0), Hit({0.5, 0.5, 0}, 0),
                          Hit({0.5, 0.75, 0}, 0), Side({0.5, 1, 0}, 0, 2)};
    ASSERT_EQ(Split(cut, records), 1);
    const Int32 p0 = cut.firstNew, p1 = p0 + 1, p2 = p0 + 2, p3 = p0 + 3, p4 = p0 + 4;
    const Int32 a = 0, b = 1, c = 2, d = 3;
    EXPECT_EQ(NewPolygons(cut, ReplacedEnd(cut, 0)),
              Sorted({// right of the path: b, then c
                      {p1, p0, b},
                      {p2, p1, b},
                      {p2, b, c},
                      {p3, p2, c},
                      {p4, p3, c},
                      // left of the path: a, then d
                      {p0, p1, a},
                      {p1, p2, a},
                      {p2, d, a},
                      {p2, p3, d},
                      {p3, p4, d}}));
    ExpectSoundCut(cut, false);
}

// Closed outlines over coarse grids, both ways round, on meshes of both windings: many
// samples per cell, so every kind of region is walked.
TEST(SplitCrossedPolygons, ClosedOutlinesGiveSoundMeshesBothWaysRound)
{
    struct Case
    {
        std::string name;
        Grid grid;
        std::vector<Vector> outline;
    };
    std::vector<Case> cases;
    for (Bool clockwiseMesh : {false, true})
        for (Bool clockwiseOutline : {false, true})
        {
            const std::string ways = std::string(clockwiseMesh ? "cw mesh, " : "ccw mesh, ") +
                                     (clockwiseOutline ? "cw outline" : "ccw outline");
            cases.push_back({"circle over 4x4, " + ways, Grid{4, 4, clockwiseMesh},
                             Circle({2.03, 1.96, 0}, 1.31, 36, clockwiseOutline)});
            cases.push_back({"circle round a grid point, " + ways, Grid{2, 2, clockwiseMesh},
                             Circle({1.02, 0.97, 0}, 0.71, 40, clockwiseOutline)});
            cases.push_back(
                {"ellipse across 3x1, " + ways, Grid{3, 1, clockwiseMesh},
                 [&]
                 {
                     std::vector<Vector> points = Circle({1.51, 0.48, 0}, 1, 30, clockwiseOutline);
                     for (Vector& p : points)
                         p = Vector(1.51 + (p.x - 1.51) * 1.3, 0.48 + (p.y - 0.48) * 0.4, 0);
                     return points;
                 }()});
        }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Records records = c.grid.Walk(c.outline);
        Cut cut = MakeCut(c.grid.Points(), c.grid.Polygons(), static_cast<Int64>(records.size()));
        ASSERT_EQ(Split(cut, records), 1);
        ExpectSoundCut(cut, true);
    }
}

// A path that leaves through the side it came in by: the pocket takes no corner of the
// polygon, whichever way along the side the path runs.
TEST(SplitCrossedPolygons, PocketUsesNoCornerOfThePolygon)
{
    struct Case
    {
        const char* name;
        Bool triangle;
        std::vector<Vector> path;
    };
    const std::vector<Vector> box{{0.3, 0, 0}, {0.3, 0.5, 0}, {0.7, 0.5, 0}, {0.7, 0, 0}};
    const std::vector<Vector> smallBox{{0.2, 0, 0}, {0.2, 0.3, 0}, {0.5, 0.3, 0}, {0.5, 0, 0}};
    const std::vector<Vector> bump{{0.2, 0, 0}, {0.45, 0.3, 0}, {0.6, 0, 0}};
    const std::vector<Vector> arch{{0.2, 0, 0},    {0.25, 0.3, 0},  {0.4, 0.45, 0},
                                   {0.6, 0.42, 0}, {0.75, 0.25, 0}, {0.8, 0, 0}};
    const Case cases[] = {
        {"quad, exit beyond the entry", false, box},
        {"quad, exit before the entry", false, Reversed(box)},
        {"quad, one sample", false, bump},
        {"quad, one sample, reversed", false, Reversed(bump)},
        {"quad, arch", false, arch},
        {"quad, arch reversed", false, Reversed(arch)},
        {"triangle, exit beyond the entry", true, bump},
        {"triangle, exit beyond the entry, two samples", true, smallBox},
        {"triangle, exit before the entry", true, Reversed(smallBox)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cut cut = c.triangle ? MakeCut(kTriangle, {CPolygon(0, 1, 2)}, 8)
                             : MakeCut(kSquare, {CPolygon(0, 1, 2, 3)}, 8);
        Records records{Side(c.path.front(), 0, 0)};
        for (size_t j = 1; j + 1 < c.path.size(); ++j)
            records.push_back(Hit(c.path[j], 0));
        records.push_back(Side(c.path.back(), 0, 0));
        ASSERT_EQ(Split(cut, records), 1);
        Float pocket = 0;
        for (size_t j = 0; j < c.path.size(); ++j)
        {
            const Vector& u = c.path[j];
            const Vector& v = c.path[(j + 1) % c.path.size()];
            pocket += (u.x * v.y - v.x * u.y) / 2;
        }
        Float newOnly = 0;
        const Vector* points = cut.mesh->GetPointR();
        for (Int32 i = cut.oldPolygons; i < ReplacedEnd(cut, 0); ++i)
        {
            const CPolygon& p = cut.mesh->GetPolygonR()[i];
            if (p.a >= cut.firstNew && p.b >= cut.firstNew && p.c >= cut.firstNew &&
                p.d >= cut.firstNew)
                newOnly += SignedArea(points, p);
        }
        EXPECT_NEAR(std::abs(newOnly), std::abs(pocket), 1e-9);
        ExpectSoundCut(cut, false);
    }
}

// ---- Repeated visits ------------------------------------------------------------------------

// A U-shaped outline whose arms both pass through the top middle cell: the second visit
// splits the polygons that replaced the cell at the first, and the chain stays whole.
TEST(SplitCrossedPolygons, PolygonVisitedTwiceIsSplitOncePerVisit)
{
    const std::vector<Vector> u{{0.5, 0.5, 0}, {2.5, 0.5, 0}, {2.5, 2.5, 0}, {1.8, 2.5, 0},
                                {1.8, 1.2, 0}, {1.2, 1.2, 0}, {1.2, 2.5, 0}, {0.5, 2.5, 0}};
    const std::vector<Vector> deep{{0.5, 0.5, 0},  {2.5, 0.5, 0}, {2.5, 2.7, 0}, {1.7, 2.6, 0},
                                   {1.75, 2.3, 0}, {1.8, 1.4, 0}, {1.3, 1.3, 0}, {1.3, 2.2, 0},
                                   {1.25, 2.4, 0}, {1.2, 2.8, 0}, {0.5, 2.6, 0}};
    struct Case
    {
        const char* name;
        std::vector<Vector> outline;
    };
    const Case cases[] = {{"U", u},
                          {"U reversed", Reversed(u)},
                          {"deep U", deep},
                          {"deep U reversed", Reversed(deep)}};
    const Grid grid{3, 3};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Records records = grid.Walk(c.outline);
        ASSERT_EQ(CountRunsIn(records, 7), 2);
        Cut cut = MakeCut(grid.Points(), grid.Polygons(), static_cast<Int64>(records.size()));
        ASSERT_EQ(Split(cut, records), 1);
        ExpectSoundCut(cut, true);
    }
}

// The first U on a tilted plane, projected along a tilted frame whose own x and y would flatten
// that plane to a line: the split compares its crossings in the frame's coordinates, so it
// comes out as on the flat grid.
TEST(SplitCrossedPolygons, CrossingsAreComparedInTheFrameCoordinates)
{
    const Float angle = std::numbers::pi / 6, c = std::cos(angle), s = std::sin(angle);
    const Matrix frame(Vector(), Vector(1, 0, 0), Vector(0, c, -s), Vector(0, s, c));
    auto lift = [&](const Vector& p) { return Vector(p.x, -p.y * s, p.y * c); };
    const Grid grid{3, 3};
    const Records records = grid.Walk({{0.5, 0.5, 0},
                                       {2.5, 0.5, 0},
                                       {2.5, 2.5, 0},
                                       {1.8, 2.5, 0},
                                       {1.8, 1.2, 0},
                                       {1.2, 1.2, 0},
                                       {1.2, 2.5, 0},
                                       {0.5, 2.5, 0}});
    Records lifted = records;
    for (CutSplitRecord& r : lifted)
        r.point = lift(r.point);
    std::vector<Vector> points = grid.Points();
    for (Vector& p : points)
        p = lift(p);
    Cut flat = MakeCut(grid.Points(), grid.Polygons(), static_cast<Int64>(records.size()));
    Cut tilted = MakeCut(points, grid.Polygons(), static_cast<Int64>(records.size()));
    ASSERT_EQ(Split(flat, records), 1);
    ASSERT_EQ(SplitCrossedPolygons(tilted.mesh.get(), tilted.firstNew, tilted.oldPolygons,
                                   lifted.data(), static_cast<Int64>(lifted.size()), frame,
                                   TagOf(tilted)),
              1);
    ASSERT_EQ(tilted.mesh->GetPolygonCount(), flat.mesh->GetPolygonCount());
    for (Int32 i = 0; i < flat.mesh->GetPolygonCount(); ++i)
        EXPECT_EQ(tilted.mesh->GetPolygonR()[i], flat.mesh->GetPolygonR()[i]) << i;
    for (Int32 i = 0; i < flat.mesh->GetPointCount(); ++i)
    {
        const Vector expected = lift(flat.mesh->GetPointR()[i]);
        const Vector& actual = tilted.mesh->GetPointR()[i];
        EXPECT_NEAR(actual.x, expected.x, 1e-9) << i;
        EXPECT_NEAR(actual.y, expected.y, 1e-9) << i;
        EXPECT_NEAR(actual.z, expected.z, 1e-9) << i;
    }
}

// ---- Growth and failures --------------------------------------------------------------------

TEST(SplitCrossedPolygons, GrowsAMeshWithoutRoomByHundreds)
{
    const Grid grid{4, 4};
    const Records records = grid.Walk(Circle({2.03, 1.96, 0}, 1.31, 36, false));
    Cut roomy = MakeCut(grid.Points(), grid.Polygons(), static_cast<Int64>(records.size()));
    Cut tight = MakeCut(grid.Points(), grid.Polygons(), 0);
    ASSERT_EQ(Split(roomy, records), 1);
    ASSERT_EQ(Split(tight, records), 1);
    EXPECT_EQ((tight.mesh->GetPointCount() - tight.firstNew) % 100, 0);
    EXPECT_EQ((tight.mesh->GetPolygonCount() - tight.oldPolygons) % 100, 0);
    ExpectSoundCut(tight, true);
    CleanUp(roomy);
    EXPECT_EQ(NewPolygons(tight, tight.mesh->GetPolygonCount()),
              NewPolygons(roomy, roomy.mesh->GetPolygonCount()));
    ASSERT_EQ(tight.mesh->GetPointCount(), roomy.mesh->GetPointCount());
    for (Int32 i = 0; i < tight.mesh->GetPointCount(); ++i)
        EXPECT_EQ(tight.mesh->GetPointR()[i], roomy.mesh->GetPointR()[i]) << i;
}

TEST(SplitCrossedPolygons, EachFailedAllocationAnswersMinusOneWithoutALeak)
{
    const Grid grid{2, 2};
    const Records records = grid.Walk(Circle({1.02, 0.97, 0}, 0.71, 40, true));
    for (Bool uvw : {false, true})
        for (Int64 failing = 1;; ++failing)
        {
            SCOPED_TRACE(std::string(uvw ? "with" : "without") + " UVWs, allocation " +
                         std::to_string(failing));
            Cut cut = MakeCut(grid.Points(), grid.Polygons(), 0, uvw);
            const Int64 live = HostLiveBlocks();
            HostFailAllocationAt(failing);
            const Int32 answer = Split(cut, records);
            HostFailAllocationAt(0);
            EXPECT_EQ(HostLiveBlocks(), live);
            if (answer == 1)
            {
                EXPECT_GT(failing, uvw ? 3 : 2);
                ExpectSoundCut(cut, true);
                break;
            }
            ASSERT_EQ(answer, -1);
            CleanUp(cut);
            for (const std::string& fault : MeshFaults(*cut.mesh, uvw))
                ADD_FAILURE() << fault;
        }
}

TEST(SplitCrossedPolygons, RunsThatCannotBePlacedAnswerZero)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const CutSplitRecord first[] = {Side({0.4, 0, 0}, 0, 0), Side({0.6, 1, 0}, 0, 2)};
    struct Case
    {
        const char* name;
        Records records;
    };
    const Case cases[] = {
        {"no exit record", {Side({0.4, 0, 0}, 1, 0), Hit({0.5, 0.5, 0}, 1)}},
        {"exit record no side",
         {Side({0.4, 0, 0}, 1, 0), Hit({0.5, 0.5, 0}, 1), {{0.6, 1, 0}, {}, 1, 0x40}}},
        {"entry record no side", {Hit({0.5, 0.5, 0}, 1), Side({0.6, 1, 0}, 1, 2)}},
        {"straight run out through its entry side",
         {Side({0.4, 0, 0}, 1, 0), Side({0.6, 0, 0}, 1, 0)}},
        {"side 2 of a triangle", {Side({0.5, 0.5, 0}, 2, 2), Side({0.3, 0, 0}, 2, 0)}},
        {"free record", {Side({0.4, 0, 0}, -1, 0), Side({0.6, 1, 0}, -1, 2)}},
        {"no such polygon", {Side({0.4, 0, 0}, 3, 0), Side({0.6, 1, 0}, 3, 2)}},
        {"NaN point", {Side({0.4, 0, 0}, 1, 0), Hit({nan, 0.5, 0}, 1), Side({0.6, 1, 0}, 1, 2)}},
        {"second visit off its polygon", {Side({5, 5, 0}, 0, 0), Side({5, 6, 0}, 0, 2)}},
        {"second visit with a NaN point", {Side({0.2, 0, 0}, 0, 0), Side({nan, 1, 0}, 0, 2)}},
    };
    // Polygon 0 is split by a first run; polygon 1 is a square beside it, 2 a triangle.
    const std::vector<Vector> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {2, 0, 0}, {2, 1, 0}, {1, 2, 0}};
    const std::vector<CPolygon> polygons{CPolygon(0, 1, 2, 3), CPolygon(1, 4, 5, 2),
                                         CPolygon(3, 2, 6)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Records records(std::begin(first), std::end(first));
        for (CutSplitRecord r : c.records)
        {
            if (r.polygon == 1 || r.polygon == 2)
                r.point = r.point + (r.polygon == 1 ? Vector(1, 0, 0) : Vector(0, 1, 0));
            records.push_back(r);
        }
        Cut cut = MakeCut(points, polygons, 8);
        EXPECT_EQ(Split(cut, records), 0);
        // What the first run split stays split.
        EXPECT_EQ(cut.mesh->GetPolygonR()[0].a, 0);
        CleanUp(cut);
        for (const std::string& fault : MeshFaults(*cut.mesh))
            ADD_FAILURE() << fault;
        EXPECT_GE(cut.mesh->GetPolygonCount(), 4);
    }
}

// A dart-shaped quad and a path through its notch: whatever the triangles look like, the
// split ends, writes finite points and a mesh without faults.
TEST(SplitCrossedPolygons, NonConvexQuadGivesAFiniteSoundMesh)
{
    const std::vector<Vector> dart{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1.2, 0.6, 0}};
    const std::vector<std::vector<Vector>> paths{
        {{0.5, 0, 0}, {1.1, 0.4, 0}, {1.6, 0.9, 0}, {2, 1.4, 0}},
        {{1.5, 0, 0}, {1.3, 0.5, 0}, {0.8, 0.3, 0}, {0.6, 0.3, 0}},
        {{0.5, 0, 0}, {1.0, 0.1, 0}, {1.4, 0.7, 0}, {1.8, 0.3, 0}, {1.9, 0, 0}}};
    const Int32 exits[] = {1, 3, 0};
    for (size_t i = 0; i < paths.size(); ++i)
    {
        SCOPED_TRACE(i);
        Cut cut = MakeCut(dart, {CPolygon(0, 1, 2, 3)}, 8);
        Records records{Side(paths[i].front(), 0, 0)};
        for (size_t j = 1; j + 1 < paths[i].size(); ++j)
            records.push_back(Hit(paths[i][j], 0));
        records.push_back(Side(paths[i].back(), 0, exits[i]));
        EXPECT_EQ(Split(cut, records), 1);
        CleanUp(cut);
        for (const std::string& fault : MeshFaults(*cut.mesh))
            ADD_FAILURE() << fault;
    }
}
