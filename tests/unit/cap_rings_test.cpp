#include "multipatch/cap_rings.h"

#include "mesh_validator.h"
#include "vector_near.h"

#include "host/mesh/neighbor.h"
#include "multipatch/polygon_corner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr Float kEps = 1e-9;

struct Mesh
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
};

// nx x ny cells of the given size in the XY plane, counter-clockwise (normal +z), cell (i, j)
// as polygon j * nx + i unless skip says so.
Mesh Grid(Int32 nx, Int32 ny, Float size = 1.0,
          const std::function<bool(Int32, Int32)>& skip = nullptr)
{
    Mesh mesh;
    for (Int32 j = 0; j <= ny; ++j)
        for (Int32 i = 0; i <= nx; ++i)
            mesh.points.push_back({i * size, j * size, 0.0});
    auto at = [nx](Int32 i, Int32 j) { return j * (nx + 1) + i; };
    for (Int32 j = 0; j < ny; ++j)
        for (Int32 i = 0; i < nx; ++i)
            if (!skip || !skip(i, j))
                mesh.polygons.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return mesh;
}

// The 3 x 3 grid of cells of size 4 without its middle cell: a square opening.
Mesh SquareOpening()
{
    return Grid(3, 3, 4.0, [](Int32 i, Int32 j) { return i == 1 && j == 1; });
}

// Cells (i, j) with j <= i of an m x m grid: the diagonal border is a staircase of convex and
// reflex corners.
Mesh Staircase(Int32 m)
{
    return Grid(m, m, 1.0, [](Int32 i, Int32 j) { return j > i; });
}

// Mode 1 and mode 2 profiles as the fill builds them.
std::vector<Vector> WallProfile(Float s, Float c, Float d)
{
    std::vector<Vector> profile;
    if (c > 0.0)
        profile.insert(profile.end(), {{s - c, 0.0, 0.0}, {s, -c, 0.0}});
    else
        profile.push_back({s, 0.0, 0.0});
    profile.push_back({s, -s, 0.0});
    if (d > 0.0)
        profile.push_back({s, -s - d, 0.0});
    return profile;
}

std::vector<Vector> LipProfile(Float s, Float c, Float d)
{
    std::vector<Vector> profile = WallProfile(s, c, d);
    const Float bottom = -2.0 * s - d;
    if (c > 0.0)
        profile.insert(profile.end(), {{s, bottom + c, 0.0}, {s - c, bottom, 0.0}});
    else
        profile.push_back({s, bottom, 0.0});
    profile.push_back({0.0, bottom, 0.0});
    return profile;
}

struct Options
{
    Int32 mode = 1;
    Float s = 1.0;
    Float capOffset = 0.0;
    Float c = 0.0;
    Float d = 0.0;
    Float capAngle = 0.5;
    Bool angleLimit = true;
    std::vector<Vector> profile; // empty: WallProfile(s, c, d)
    Int64 pointCapacity = -1;    // -1: the fill's sizing, budget + 200
    Int64 polygonCapacity = -1;
    Int64 pointBudget = -1; // -1: the fill's sizing; the room follows the fill's sizing
    Int64 polygonBudget = -1;
};

constexpr Int32 kGuard = 16;
const Vector kGuardPoint{-7.0, -7.0, -7.0};
const CPolygon kGuardPolygon{-7, -7, -7, -7};

// The records, normal sums and initial positions the fill hands the walk, the grown arrays
// (followed by guard entries that nothing may write) and the walk's settings and state.
class CapFixture
{
  public:
    CapFixture(const Mesh& mesh, const Options& options = {}) : mesh_(mesh), options_(options)
    {
        pc_ = static_cast<Int32>(mesh.points.size());
        vc_ = static_cast<Int32>(mesh.polygons.size());
        FindRecords();
        EXPECT_TRUE(InitBorderLinks(links_, records_.data(), n(), pc_, mesh_.polygons.data(), vc_));
        Size();
    }
    ~CapFixture() { FreeBorderLinks(links_); }
    CapFixture(const CapFixture&) = delete;
    CapFixture& operator=(const CapFixture&) = delete;

    Int32 n() const { return static_cast<Int32>(records_.size()); }
    Int32 pc() const { return pc_; }
    Int32 vc() const { return vc_; }
    Int32 count() const { return settings_.count; }
    std::vector<BorderEdge>& records() { return records_; }
    BaseSelect& edges() { return edges_; }
    const CapRingState& state() const { return state_; }
    const CapCorner& corner(Int32 r) const { return corners_[r]; }
    const Vector& point(Int32 i) const { return points_[i]; }
    const CPolygon& polygon(Int32 i) const { return polygons_[i]; }
    const Vector& initial(Int32 i) const { return mesh_.points[i]; }

    // The record of polygon's side, or -1.
    Int32 Record(Int32 polygon, Int32 side) const
    {
        for (Int32 r = 0; r < n(); ++r)
            if (records_[r].polygon == polygon && records_[r].side == side)
                return r;
        return -1;
    }

    Int32 Successor(Int32 r) const { return FindSuccessor(links_, records_.data(), r); }

    Bool Walk(Int32 start) { return WalkCapLoop(settings_, state_, start); }

    // Walks every free loop or chain from its first free record, as the fill does.
    Bool WalkAll()
    {
        for (Int32 start = NextStart(); start >= 0; start = NextStart())
            if (!Walk(start))
                return false;
        return true;
    }

    Bool Chamfer() { return ChamferCapCorners(settings_, state_); }

    std::vector<std::string> Faults() const
    {
        MeshView view;
        view.points = points_.data();
        view.pointCount = state_.P;
        view.polygons = polygons_.data();
        view.polygonCount = state_.V;
        return MeshFaults(view, false);
    }

    Bool GuardsIntact() const
    {
        for (Int32 k = 0; k < kGuard; ++k)
            if (points_[settings_.pointCapacity + k] != kGuardPoint ||
                !(polygons_[settings_.polygonCapacity + k] == kGuardPolygon))
                return false;
        return true;
    }

    Bool AllFinite() const
    {
        for (Int32 i = 0; i < state_.P; ++i)
            if (!IsFinite(points_[i]))
                return false;
        return true;
    }

    // The points of the section that starts at point index first.
    std::vector<Vector> Section(Int32 first) const
    {
        return {points_.begin() + first, points_.begin() + first + count()};
    }
    // The first point of the section a band ends at, and of the one it starts from.
    Int32 BandNew(Int32 band) const { return polygons_[band].d; }
    Int32 BandPrev(Int32 band) const { return polygons_[band].c; }

    // The elements selected on polygons the walk added.
    std::set<Int32> NewSelected() const
    {
        std::set<Int32> selected;
        for (Int32 element : edges_.Elements())
            if (element >= 4 * vc_)
                selected.insert(element);
        return selected;
    }

  private:
    void FindRecords()
    {
        Neighbor neighbor;
        ASSERT_TRUE(neighbor.Init(pc_, mesh_.polygons.data(), vc_));
        normalSums_.assign(pc_, Vector());
        for (Int32 p = 0; p < vc_; ++p)
        {
            const CPolygon& poly = mesh_.polygons[p];
            const PolyInfo* info = neighbor.GetPolyInfo(p);
            for (Int32 k = 0; k < 4; ++k)
                if (info->face[k] == -1 && !info->mark[k])
                    AddRecord(p, k, poly);
        }
    }

    void AddRecord(Int32 p, Int32 side, const CPolygon& poly)
    {
        const Bool tri = poly.IsTriangle();
        const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
        BorderEdge record{};
        record.side = side;
        record.polygon = p;
        record.valid = true;
        record.start = corners[side];
        record.end = tri && side == 2 ? poly.a : corners[(side + 1) % 4];
        record.after = corners[(side + 2) % 4];
        record.before = corners[(side + 3) % 4];
        if (tri && side == 1)
            record.after = poly.a;
        if (tri && side == 2)
            record.after = poly.b;
        if (tri && side == 3)
            record.before = poly.b;
        const std::vector<Vector>& x = mesh_.points;
        const Vector normal = tri ? Cross(x[poly.b] - x[poly.a], x[poly.c] - x[poly.a])
                                  : Cross(x[poly.b] - x[poly.d], x[poly.c] - x[poly.a]);
        normalSums_[record.start] += normal.GetNormalized();
        normalSums_[record.end] += normal.GetNormalized();
        records_.push_back(record);
    }

    void Size()
    {
        profile_ = options_.profile.empty() ? WallProfile(options_.s, options_.c, options_.d)
                                            : options_.profile;
        const Int64 count = static_cast<Int64>(profile_.size());
        CapRingSettings& s = settings_;
        s.pointBudget = pc_ + 3 * count * n();
        s.polygonBudget = vc_ + 3 * count * n() + (options_.c != 0.0 ? count * n() : 0);
        const Int64 points =
            options_.pointCapacity >= 0 ? options_.pointCapacity : s.pointBudget + 200;
        const Int64 polygons =
            options_.polygonCapacity >= 0 ? options_.polygonCapacity : s.polygonBudget + 200;
        if (options_.pointBudget >= 0)
            s.pointBudget = options_.pointBudget;
        if (options_.polygonBudget >= 0)
            s.polygonBudget = options_.polygonBudget;
        points_.assign(points + kGuard, kGuardPoint);
        polygons_.assign(polygons + kGuard, kGuardPolygon);
        std::copy(mesh_.points.begin(), mesh_.points.end(), points_.begin());
        std::copy(mesh_.polygons.begin(), mesh_.polygons.end(), polygons_.begin());
        corners_.assign(n(), CapCorner{});

        s.records = records_.data();
        s.n = n();
        s.links = &links_;
        s.profile = profile_.data();
        s.count = static_cast<Int32>(count);
        s.mode = options_.mode;
        s.s = options_.s;
        s.capOffset = options_.capOffset;
        s.effectiveOffset =
            options_.mode == 0 ? options_.capOffset : options_.s + options_.capOffset;
        s.c = options_.c;
        s.d = options_.d;
        s.capAngle = options_.capAngle;
        s.angleLimit = options_.angleLimit;
        s.normalSums = normalSums_.data();
        s.initial = mesh_.points.data();
        s.points = points_.data();
        s.pointCapacity = static_cast<Int32>(points);
        s.polygons = polygons_.data();
        s.polygonCapacity = static_cast<Int32>(polygons);
        s.edges = &edges_;
        state_.P = pc_;
        state_.V = vc_;
        state_.corners = corners_.data();
    }

    // The first free valid record, then back along free predecessors to a chain's start.
    Int32 NextStart() const
    {
        Int32 k = 0;
        while (k < n() && (!records_[k].valid || (records_[k].state & BORDER_EDGE_TAKEN)))
            ++k;
        if (k == n())
            return -1;
        Int32 cur = k;
        for (Int32 budget = n(); budget > 0; --budget)
        {
            const Int32 p = FindPredecessor(links_, records_.data(), cur);
            if (p < 0 || (records_[p].state & BORDER_EDGE_TAKEN) || p == k)
                return p == k ? k : cur;
            cur = p;
        }
        return cur;
    }

    Mesh mesh_;
    Options options_;
    Int32 pc_ = 0;
    Int32 vc_ = 0;
    std::vector<BorderEdge> records_;
    std::vector<Vector> normalSums_;
    BorderLinks links_;
    std::vector<Vector> profile_;
    std::vector<Vector> points_;
    std::vector<CPolygon> polygons_;
    std::vector<CapCorner> corners_;
    BaseSelect edges_;
    CapRingSettings settings_;
    CapRingState state_;
};

Vector Unit(const Vector& v)
{
    return v.GetNormalized();
}

Bool Uses(const CPolygon& polygon, Int32 point)
{
    return polygon.a == point || polygon.b == point || polygon.c == point || polygon.d == point;
}

// The in-surface direction of a section: its first point less its border point, over the
// profile's first x.
Vector SectionAxis(const CapFixture& cap, Int32 first, Int32 borderPoint, Float x)
{
    return (cap.point(first) - cap.point(borderPoint)) / x;
}

TEST(CapRings, StraightBorderKeepsTheWallOnTheBorderLine)
{
    for (const Float offset : {0.0, 0.1})
    {
        Options options;
        options.s = 0.25;
        options.capOffset = offset;
        CapFixture cap(Grid(4, 1), options);
        ASSERT_TRUE(cap.WalkAll());
        EXPECT_TRUE(cap.Faults().empty());
        Int32 checked = 0;
        for (const BorderEdge& r : cap.records())
        {
            const Vector border = cap.initial(r.end);
            if (border.x == 0.0 || border.x == 4.0) // the four corners
                continue;
            const Vector inward = border.y == 0.0 ? Vector(0, 1, 0) : Vector(0, -1, 0);
            const Int32 first = cap.BandNew(r.firstBand);
            ExpectVectorNear(cap.point(r.end), border + (0.25 + offset) * inward, kEps, "moved");
            ExpectVectorNear(cap.point(first), border + offset * inward, kEps, "x = s, top");
            ExpectVectorNear(cap.point(first + 1), border + offset * inward - Vector(0, 0, 0.25),
                             kEps, "x = s, bottom");
            EXPECT_NEAR(SectionAxis(cap, first, r.end, 0.25).GetLength(), 1.0, kEps) << "miter";
            ++checked;
        }
        EXPECT_EQ(checked, 6);
    }
}

TEST(CapRings, SquareOpeningCutsEachCornerBackWithTwoPointsAndTwoTriangles)
{
    const Float s = 1.0;
    CapFixture cap(SquareOpening());
    // The opening's sides: the top of the cell below it and the sides of its other neighbours.
    const Int32 hole[4] = {cap.Record(1, 2), cap.Record(3, 1), cap.Record(4, 3), cap.Record(6, 0)};
    ASSERT_TRUE(cap.Walk(hole[0]));
    EXPECT_TRUE(cap.Faults().empty());
    const Int32 perCorner = 2 + 3 * cap.count();
    EXPECT_EQ(cap.state().P - cap.pc(), 4 * perCorner);
    EXPECT_EQ(cap.state().V - cap.vc(), 4 * perCorner);
    Int32 triangles = 0;
    for (Int32 g = cap.vc(); g < cap.state().V; ++g)
        triangles += cap.polygon(g).IsTriangle() ? 1 : 0;
    EXPECT_EQ(triangles, 8);

    for (const Int32 r : hole)
    {
        const BorderEdge& record = cap.records()[r];
        EXPECT_EQ(record.state, BORDER_EDGE_TAKEN);
        const BorderEdge& next = cap.records()[cap.Successor(r)];
        const Vector corner = cap.initial(record.end);
        const Vector u = Unit(corner - cap.initial(record.start));
        const Vector w = Unit(cap.initial(next.end) - corner);
        const Int32 a = cap.BandNew(record.firstBand);
        ExpectVectorNear(cap.point(a), corner - s * u, kEps, "at A");
        ExpectVectorNear(cap.point(a + cap.count()), corner, kEps, "at the corner");
        ExpectVectorNear(cap.point(a + 2 * cap.count()), corner + s * w, kEps, "at B");
        // A and B sit just before the three sections; the corner polygons use them.
        EXPECT_TRUE(Uses(cap.polygon(record.polygon), a - 2) &&
                    !Uses(cap.polygon(record.polygon), record.end))
            << "cur's corner is A";
        EXPECT_TRUE(Uses(cap.polygon(next.polygon), a - 1) &&
                    !Uses(cap.polygon(next.polygon), record.end))
            << "q's corner is B";
    }
}

TEST(CapRings, OuterBorderFansAndTheChamferCutsTheWallEdge)
{
    const Float s = 1.0;
    const Float c = 0.2;
    for (const Int32 mode : {1, 2})
    {
        Options options;
        options.mode = mode;
        options.c = c;
        options.d = 0.5;
        options.profile = mode == 1 ? WallProfile(s, c, 0.5) : LipProfile(s, c, 0.5);
        CapFixture cap(Grid(1, 1, 4.0), options);
        ASSERT_TRUE(cap.WalkAll());
        const Int32 count = cap.count();
        EXPECT_EQ(cap.state().P - cap.pc(), 4 * 3 * count);
        std::vector<std::vector<Vector>> middles;
        for (Int32 r = 0; r < cap.n(); ++r)
        {
            const BorderEdge& record = cap.records()[r];
            ASSERT_TRUE(record.state & BORDER_EDGE_CONVEX_CORNER);
            const BorderEdge& next = cap.records()[cap.Successor(r)];
            const Vector corner = cap.initial(record.end);
            const Vector u = Unit(corner - cap.initial(record.start));
            const Vector w = Unit(cap.initial(next.end) - corner);
            const Int32 first = cap.corner(r).firstSection;
            // The wall point x = s, y = -c of the profile: s before, at and after the corner.
            ExpectVectorNear(cap.point(first + 1), corner - s * u - Vector(0, 0, c), kEps);
            ExpectVectorNear(cap.point(first + count + 1), corner - Vector(0, 0, c), kEps);
            ExpectVectorNear(cap.point(first + 2 * count + 1), corner + s * w - Vector(0, 0, c),
                             kEps);
            const Vector bottom = cap.point(first + count + count - 1);
            EXPECT_EQ(cap.point(first + count - 1), bottom);
            EXPECT_EQ(cap.point(first + 3 * count - 1), bottom);
            middles.push_back(cap.Section(first + count));
        }
        const Int32 P = cap.state().P;
        const Int32 V = cap.state().V;
        ASSERT_TRUE(cap.Chamfer());
        const Int32 K = 3 + 1 + (mode == 2 ? 1 : 0);
        EXPECT_EQ(cap.state().P - P, 4 * (K - 1));
        EXPECT_EQ(cap.state().V - V, 4 * (K - 1 + (mode == 2 ? 1 : 0)));
        EXPECT_TRUE(cap.Faults().empty());
        Int32 x = P;
        for (Int32 r = 0; r < cap.n(); ++r)
        {
            const BorderEdge& record = cap.records()[r];
            const BorderEdge& next = cap.records()[cap.Successor(r)];
            const Vector u = Unit(cap.initial(record.end) - cap.initial(record.start));
            const Vector w = Unit(cap.initial(next.end) - cap.initial(record.end));
            const Int32 middle = cap.corner(r).firstSection + count;
            ExpectVectorNear(cap.point(middle), middles[r][0], kEps, "the top ring stays");
            // The wall points: cut back by c along both walls.
            for (Int32 j = 1; j < K; ++j, ++x)
            {
                const Bool bottom = mode == 1 && j == K - 1; // the three sections meet here
                ExpectVectorNear(cap.point(middle + j), middles[r][j] - (bottom ? 0.0 : c) * u,
                                 kEps, "middle");
                ExpectVectorNear(cap.point(x), middles[r][j] + (bottom ? 0.0 : c) * w, kEps, "X");
            }
        }
    }
}

struct OneSectionCase
{
    const char* what;
    Mesh mesh;
    Bool angleLimit;
    Float capAngle;
    Int32 sections;     // all sections of the walk
    Float largestMiter; // the largest |D| of a one-section point, 0 to skip
};

Mesh Folded()
{
    // Two unit quads on the edge x = 1, the second turned up by a right angle.
    return {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}},
            {{0, 1, 2, 3}, {1, 4, 5, 2}}};
}

Mesh ThinTriangle()
{
    return {{{0, 0, 0}, {10, 0.5, 0}, {10, -0.5, 0}}, {{0, 2, 1, 1}}};
}

TEST(CapRings, GentleTurnsAndFoldsGetOneSectionWithTheMiter)
{
    const OneSectionCase cases[] = {
        {"angle limit off", Grid(1, 1), false, 0.5, 4, std::sqrt(2.0)},
        {"a turn below the limit", Grid(1, 1), true, 2.0, 4, std::sqrt(2.0)},
        {"folded faces", Folded(), true, 0.5, 4 * 3 + 2, 0.0},
        {"a sharp tip: capped", ThinTriangle(), false, 0.5, 3, 3.0},
    };
    for (const OneSectionCase& c : cases)
    {
        Options options;
        options.s = 0.1;
        options.angleLimit = c.angleLimit;
        options.capAngle = c.capAngle;
        CapFixture cap(c.mesh, options);
        ASSERT_TRUE(cap.WalkAll()) << c.what;
        EXPECT_TRUE(cap.Faults().empty()) << c.what;
        EXPECT_EQ(cap.state().P - cap.pc(), c.sections * cap.count()) << c.what;
        Float largest = 0.0;
        for (Int32 r = 0; r < cap.n(); ++r)
        {
            const BorderEdge& record = cap.records()[r];
            if (record.state & BORDER_EDGE_CONVEX_CORNER)
                continue;
            const Int32 first = cap.BandNew(record.firstBand);
            const Float miter = SectionAxis(cap, first, record.end, 0.1).GetLength();
            EXPECT_GE(miter, 1.0 - kEps) << c.what;
            largest = std::max(largest, miter);
        }
        EXPECT_LE(largest, 3.0 + kEps) << c.what;
        if (c.largestMiter > 0.0)
        {
            EXPECT_NEAR(largest, c.largestMiter, 1e-9) << c.what;
        }
    }
}

TEST(CapRings, OpenChainEndsLieAcrossTheSides)
{
    // A quad 4 x 4 whose left side is unticked: the chain bottom, right, top.
    CapFixture cap(Grid(1, 1, 4.0));
    cap.records()[cap.Record(0, 3)].valid = false;
    ASSERT_TRUE(cap.WalkAll());
    EXPECT_TRUE(cap.Faults().empty());
    const BorderEdge& top = cap.records()[cap.Record(0, 2)];
    const BorderEdge& bottom = cap.records()[cap.Record(0, 0)];
    // The end at the top left point, across the top side.
    ExpectVectorNear(cap.point(top.end), {0, 3, 0}, kEps, "end moved");
    ExpectVectorNear(SectionAxis(cap, cap.BandNew(top.firstBand), top.end, 1.0), {0, 1, 0}, kEps,
                     "end direction");
    // The start at the bottom left point, across the bottom side, joined to the first section.
    ExpectVectorNear(cap.point(bottom.start), {0, 1, 0}, kEps, "start moved");
    ExpectVectorNear(SectionAxis(cap, cap.BandPrev(bottom.firstBand), bottom.start, 1.0),
                     {0, -1, 0}, kEps, "start direction");
    EXPECT_FALSE(cap.polygon(bottom.firstBand).IsTriangle());
    EXPECT_EQ(cap.records()[cap.Record(0, 3)].state, 0);
}

TEST(CapRings, OneSideChainGetsOneBand)
{
    CapFixture cap(Grid(1, 1, 4.0));
    for (const Int32 side : {1, 2, 3})
        cap.records()[cap.Record(0, side)].valid = false;
    ASSERT_TRUE(cap.WalkAll());
    EXPECT_TRUE(cap.Faults().empty());
    EXPECT_EQ(cap.state().P - cap.pc(), 2 * cap.count());
    EXPECT_EQ(cap.state().V - cap.vc(), cap.count());
    const BorderEdge& record = cap.records()[0];
    EXPECT_EQ(record.state, BORDER_EDGE_TAKEN);
    EXPECT_EQ(record.firstBand, cap.vc());
    EXPECT_EQ(cap.polygon(cap.vc()),
              CPolygon(record.end, record.start, cap.pc() + cap.count(), cap.pc()));
}

// A cap small against the unit cells of the seam tests.
Options SmallCap()
{
    Options options;
    options.s = 0.25;
    return options;
}

// Side 3 of every polygon of the band that starts at band.
std::set<Int32> BandSides(const CapFixture& cap, Int32 band)
{
    std::set<Int32> sides;
    for (Int32 g = band; g < band + cap.count(); ++g)
        sides.insert(4 * g + 3);
    return sides;
}

std::set<Int32> Join(std::set<Int32> a, const std::set<Int32>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(CapRings, SeamEdgesContinueAtPlainPointsAndTheFirstSection)
{
    // Two cells side by side; their shared edge (side 1 of cell 0) is a seam. Side 3 starts
    // the walk away from the seam, side 0 at it.
    for (const Int32 startSide : {3, 0})
    {
        CapFixture cap(Grid(2, 1), SmallCap());
        cap.edges().Select(1);
        ASSERT_TRUE(cap.Walk(cap.Record(0, startSide)));
        const Int32 bottom = cap.records()[cap.Record(0, 0)].firstBand;
        const Int32 top = cap.records()[cap.Record(1, 2)].firstBand;
        EXPECT_EQ(cap.NewSelected(), Join(BandSides(cap, bottom), BandSides(cap, top)))
            << "walk from side " << startSide;
        EXPECT_TRUE(cap.edges().IsSelected(1));
        EXPECT_TRUE(cap.Faults().empty());
    }
}

TEST(CapRings, SeamEdgesMoveToTheTrianglesAndContinueAtReflexCorners)
{
    struct Row
    {
        const char* what;
        Int32 polygon; // the selected side
        Int32 side;
        Int32 triangle; // the triangle that takes it over, counted back from the A band
        Int32 triangleSide;
    };
    const Row rows[] = {
        {"the side after cur's", 1, 3, 2, 3},
        {"the side before q's", 3, 0, 1, 0},
    };
    for (const Row& row : rows)
    {
        CapFixture cap(SquareOpening());
        cap.edges().Select(4 * row.polygon + row.side);
        // Start after the corner at (4, 4), so that it is not the loop's first section.
        const Int32 cur = cap.Record(1, 2);
        ASSERT_TRUE(cap.Walk(cap.Successor(cur)));
        const Int32 aBand = cap.records()[cur].firstBand;
        const Int32 triangle = aBand - row.triangle;
        EXPECT_EQ(cap.NewSelected(),
                  Join({4 * triangle + row.triangleSide}, BandSides(cap, aBand + cap.count())))
            << row.what;
        EXPECT_FALSE(cap.edges().IsSelected(4 * row.polygon + row.side)) << row.what;
        EXPECT_TRUE(cap.Faults().empty()) << row.what;
    }
}

TEST(CapRings, SeamEdgesStopAtConvexCornersAndChainEnds)
{
    {
        // A quad split along its diagonal, a seam that ends at two convex corners.
        CapFixture cap({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 2}, {0, 2, 3, 3}}},
                       SmallCap());
        cap.edges().Select(3);
        ASSERT_TRUE(cap.WalkAll());
        EXPECT_TRUE(cap.records()[cap.Record(0, 1)].state & BORDER_EDGE_CONVEX_CORNER);
        EXPECT_TRUE(cap.NewSelected().empty()) << "convex corners";
    }
    {
        // Two cells, the second's sides unticked: the chain ends on the seam at both points.
        CapFixture cap(Grid(2, 1), SmallCap());
        for (const Int32 side : {0, 1, 2})
            cap.records()[cap.Record(1, side)].valid = false;
        cap.edges().Select(1);
        ASSERT_TRUE(cap.WalkAll());
        EXPECT_TRUE(cap.NewSelected().empty()) << "chain ends";
        EXPECT_TRUE(cap.edges().IsSelected(1));
    }
}

TEST(CapRings, ZeroLengthDirectionsGiveNoNaN)
{
    const Mesh meshes[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 3}}}, // two corners coincide
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2, 3}}}, // on a line: no normal
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2, 2}}},            // all in one point
    };
    for (const Mesh& mesh : meshes)
        for (const Float capAngle : {0.0, 0.5})
        {
            Options options;
            options.mode = 2;
            options.c = 0.1;
            options.d = 0.2;
            options.capAngle = capAngle;
            options.profile = LipProfile(1.0, 0.1, 0.2);
            CapFixture cap(mesh, options);
            ASSERT_TRUE(cap.WalkAll());
            ASSERT_TRUE(cap.Chamfer());
            EXPECT_TRUE(cap.AllFinite());
            EXPECT_TRUE(cap.GuardsIntact());
        }
}

// Runs the walk and the chamfer with the given room and answers their result; inside tells
// whether nothing was written past the room.
Bool CapWithRoom(const Mesh& mesh, Options options, const std::vector<Int32>& invalid, Int64 points,
                 Int64 polygons, Bool* inside)
{
    options.pointCapacity = points;
    options.polygonCapacity = polygons;
    CapFixture cap(mesh, options);
    for (const Int32 r : invalid)
        cap.records()[r].valid = false;
    const Bool done = cap.WalkAll() && cap.Chamfer();
    *inside = cap.GuardsIntact() && cap.state().P <= points && cap.state().V <= polygons;
    return done;
}

TEST(CapRings, ZigZagOfReflexCornersStaysInsideTheArrays)
{
    Options options;
    options.mode = 2;
    options.c = 0.1;
    options.d = 0.2;
    options.s = 0.2;
    options.profile = LipProfile(0.2, 0.1, 0.2);
    const Mesh mesh = Staircase(4);
    // The closed border, and a chain: one side of the staircase unticked.
    for (const std::vector<Int32>& invalid : {std::vector<Int32>{}, std::vector<Int32>{5}})
    {
        CapFixture full(mesh, options);
        for (const Int32 r : invalid)
            full.records()[r].valid = false;
        ASSERT_TRUE(full.WalkAll() && full.Chamfer());
        EXPECT_TRUE(full.Faults().empty());
        const Int32 points = full.state().P;
        const Int32 polygons = full.state().V;
        Bool inside = false;
        EXPECT_TRUE(CapWithRoom(mesh, options, invalid, points, polygons, &inside));
        EXPECT_TRUE(inside);
        // Every smaller room fails, and inside it.
        for (Int32 room = full.pc(); room < points; ++room)
        {
            EXPECT_FALSE(CapWithRoom(mesh, options, invalid, room, polygons, &inside)) << room;
            EXPECT_TRUE(inside) << room;
        }
        for (Int32 room = full.vc(); room < polygons; ++room)
        {
            EXPECT_FALSE(CapWithRoom(mesh, options, invalid, points, room, &inside)) << room;
            EXPECT_TRUE(inside) << room;
        }
    }
}

TEST(CapRings, BudgetCheckAfterARecordFailsPastTheBudgetAndItsSlack)
{
    Options options;
    options.s = 0.2;
    options.mode = 2;
    options.profile = LipProfile(0.2, 0.0, 0.0);
    const Mesh mesh = Staircase(4);
    CapFixture full(mesh, options);
    ASSERT_TRUE(full.WalkAll());
    const Int64 points = full.state().P;
    const Int64 polygons = full.state().V;
    struct Row
    {
        Int64 pointBudget;
        Int64 polygonBudget;
        Bool done;
    };
    const Row rows[] = {
        {points - 100, polygons - 100, true},
        {points - 101, polygons, false},
        {points, polygons - 101, false},
    };
    for (const Row& row : rows)
    {
        options.pointBudget = row.pointBudget;
        options.polygonBudget = row.polygonBudget;
        CapFixture cap(mesh, options);
        EXPECT_EQ(cap.WalkAll(), row.done) << row.pointBudget << " " << row.polygonBudget;
        EXPECT_TRUE(cap.GuardsIntact());
    }
}

// The polygons of the walk that lie in the grid's plane z = 0 but face down: turned over.
std::vector<Int32> TurnedOver(const CapFixture& cap)
{
    std::vector<Int32> turned;
    for (Int32 g = 0; g < cap.state().V; ++g)
    {
        const CPolygon& p = cap.polygon(g);
        const Vector corners[4] = {cap.point(p.a), cap.point(p.b), cap.point(p.c), cap.point(p.d)};
        Vector normal;
        Bool flat = true;
        for (Int32 k = 0; k < 4; ++k)
        {
            flat = flat && std::abs(corners[k].z) < kEps;
            normal += Cross(corners[k], corners[(k + 1) % 4]);
        }
        if (flat && normal.z < -kEps)
            turned.push_back(g);
    }
    return turned;
}

TEST(CapRings, APolygonCutBackAtTwoReflexCornersStaysSound)
{
    // Each layout has a polygon whose corners at both ends of one side are cut back: by two
    // openings on either side of it, or by one opening round it. The later corner must join
    // the points the earlier one put into that polygon, not the points it had before.
    struct Layout
    {
        const char* what;
        Int32 nx, ny;
        std::vector<std::pair<Int32, Int32>> openings;
    };
    const Layout layouts[] = {
        {"one cell between two openings", 5, 5, {{1, 1}, {3, 1}}},
        {"one cell between openings below and above", 5, 5, {{1, 1}, {1, 3}}},
        {"a cell jutting into an opening", 5, 5, {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 1}}},
        {"three openings in a row", 7, 3, {{1, 1}, {3, 1}, {5, 1}}},
    };
    const Float s = 0.2;
    std::vector<Vector> lipWithRim = LipProfile(s, 0.05, 0.1);
    lipWithRim.push_back({-0.05, lipWithRim.back().y, 0.0});
    for (const Layout& layout : layouts)
        for (const Int32 mode : {1, 2})
        {
            Options options;
            options.mode = mode;
            options.s = s;
            if (mode == 2)
            {
                options.c = 0.05;
                options.d = 0.1;
                options.profile = lipWithRim;
            }
            const auto open = [&](Int32 i, Int32 j)
            {
                return std::find(layout.openings.begin(), layout.openings.end(),
                                 std::make_pair(i, j)) != layout.openings.end();
            };
            CapFixture cap(Grid(layout.nx, layout.ny, 1.0, open), options);
            const std::string what = std::string(layout.what) + ", mode " + std::to_string(mode);
            ASSERT_TRUE(cap.WalkAll() && cap.Chamfer()) << what;
            EXPECT_EQ(cap.Faults(), std::vector<std::string>()) << what;
            EXPECT_EQ(TurnedOver(cap), std::vector<Int32>()) << what;
        }
}

// Cells (1, 1) and (2, 2) of a 5 x 5 grid of cells of size 10 are openings that touch at point
// 14, (20, 20); cells (2, 1) and (1, 2), polygons 6 and 10, each border both there.
constexpr Int32 kTouching = 14;
Mesh TouchingOpenings()
{
    return Grid(5, 5, 10.0, [](Int32 i, Int32 j) { return i == j && (i == 1 || i == 2); });
}

// Leaves only the records of the opening of cell (1, 1) valid, as when the other is unticked.
void KeepOnlyTheLowerOpening(CapFixture& cap)
{
    for (BorderEdge& record : cap.records())
    {
        const Vector middle = (cap.initial(record.start) + cap.initial(record.end)) * 0.5;
        record.valid = middle.x >= 10.0 && middle.x <= 20.0 && middle.y >= 10.0 && middle.y <= 20.0;
    }
}

// The new points at position.
Int32 NewPointsAt(const CapFixture& cap, const Vector& position)
{
    Int32 found = 0;
    for (Int32 i = cap.pc(); i < cap.state().P; ++i)
        found += (cap.point(i) - position).GetLength() < kEps ? 1 : 0;
    return found;
}

TEST(CapRings, TouchingOpeningsShareTheCutBackCornersAndMeetBehindTheBorder)
{
    Options options;
    options.mode = 2;
    options.capOffset = 0.5;
    options.c = 0.2;
    options.d = 0.5;
    options.profile = LipProfile(1.0, 0.2, 0.5);
    const Float bottom = options.profile.back().y;
    const Float rim = 0.3;
    options.profile.push_back({-rim, bottom, 0.0});
    CapFixture cap(TouchingOpenings(), options);
    ASSERT_TRUE(cap.WalkAll() && cap.Chamfer());

    // The point stays where it was and drops out; each polygon there gets one corner, the
    // effective offset 1.5 away from both of its open sides.
    EXPECT_EQ(cap.point(kTouching), cap.initial(kTouching));
    for (Int32 g = 0; g < cap.state().V; ++g)
        EXPECT_FALSE(Uses(cap.polygon(g), kTouching)) << g;
    const Int32 X = cap.polygon(10).b;
    const Int32 Y = cap.polygon(6).d;
    ExpectVectorNear(cap.point(X), Vector(18.5, 21.5, 0));
    ExpectVectorNear(cap.point(Y), Vector(21.5, 18.5, 0));

    // Each cap runs straight from one corner to the other: the two share that edge in opposite
    // directions.
    Int32 lowerCap = 0, upperCap = 0;
    for (Int32 g = cap.vc(); g < cap.state().V; ++g)
    {
        lowerCap += cap.polygon(g).a == Y && cap.polygon(g).b == X ? 1 : 0;
        upperCap += cap.polygon(g).a == X && cap.polygon(g).b == Y ? 1 : 0;
    }
    EXPECT_EQ(lowerCap, 1);
    EXPECT_EQ(upperCap, 1);

    // Behind the border the two caps' points coincide: under the corner and, for the rim, one
    // mitred point beyond it.
    EXPECT_EQ(NewPointsAt(cap, Vector(18.5, 21.5, bottom)), 2);
    EXPECT_EQ(NewPointsAt(cap, Vector(18.5 - rim, 21.5 + rim, bottom)), 2);
    EXPECT_EQ(NewPointsAt(cap, Vector(21.5 + rim, 18.5 - rim, bottom)), 2);
    EXPECT_TRUE(cap.AllFinite());
    EXPECT_EQ(TurnedOver(cap), std::vector<Int32>());
}

TEST(CapRings, ModeZeroMovesAPointWhereOpeningsTouchOnlyWhenOneIsTicked)
{
    for (const Bool both : {true, false})
    {
        Options options;
        options.mode = 0;
        options.capOffset = 0.5;
        CapFixture cap(TouchingOpenings(), options);
        if (!both)
            KeepOnlyTheLowerOpening(cap);
        ASSERT_TRUE(cap.WalkAll());
        // Alone, the lower opening pulls its corner back along the diagonal, into the other.
        const Vector expected = both ? Vector(20, 20, 0) : Vector(20.5, 20.5, 0);
        ExpectVectorNear(cap.point(kTouching), expected);
        EXPECT_EQ(cap.state().V, cap.vc());
    }
}

// The side's end point of edge element e (4 polygon + side) as the polygon is now.
Int32 EdgeEnd(const CapFixture& cap, Int32 e)
{
    const CPolygon& p = cap.polygon(e / 4);
    return e % 4 == 3 || (e % 4 == 2 && p.IsTriangle()) ? p.a : PolygonCorner(p, e % 4 + 1);
}

TEST(CapRings, ASeamInsideAFanAtATouchingPointRunsDownBothCaps)
{
    // Polygon 10 of the touching openings becomes two triangles whose common side, from the
    // touching point to (10, 30), is a seam edge.
    Mesh mesh = TouchingOpenings();
    const CPolygon q = mesh.polygons[10];
    mesh.polygons[10] = CPolygon(q.a, q.b, q.d, q.d);
    mesh.polygons.push_back(CPolygon(q.b, q.c, q.d, q.d));
    for (const Bool seam : {true, false})
    {
        CapFixture cap(mesh, Options{});
        if (seam)
            cap.edges().Select(4 * 10 + 1);
        ASSERT_TRUE(cap.WalkAll());
        const Int32 X = cap.polygon(10).b;
        ASSERT_EQ(cap.polygon(static_cast<Int32>(mesh.polygons.size()) - 1).a, X);
        // Each cap's section at the fan's new corner carries the seam on, from the corner down.
        Int32 intoX = 0;
        for (const Int32 e : cap.NewSelected())
            intoX += EdgeEnd(cap, e) == X ? 1 : 0;
        EXPECT_EQ(intoX, seam ? 2 : 0);
        EXPECT_EQ(cap.edges().IsSelected(4 * 10 + 1), seam);
        EXPECT_EQ(cap.Faults(), std::vector<std::string>());
        EXPECT_EQ(TurnedOver(cap), std::vector<Int32>());
    }
}

TEST(CapRings, AFlatRingWithoutWidthAtATouchingPointTakesTheCorners)
{
    // Polygon 4 of a 5 x 5 grid keeps only (a, b, c): the notch it leaves touches the outer
    // border at (40, 0), where that border runs straight on, so the notch's flat ring has no
    // width there. Its points at the two new corners lie on them, no band is left without area.
    Mesh mesh = Grid(5, 5, 10.0);
    mesh.polygons[4].d = mesh.polygons[4].c;
    for (const Bool flat : {true, false})
    {
        SCOPED_TRACE(flat ? "flat" : "wall");
        Options options;
        if (flat)
            options.profile = {{1.0, 0.0, 0.0}};
        CapFixture cap(mesh, options);
        ASSERT_TRUE(cap.WalkAll());
        const Int32 X = cap.polygon(3).b;
        const Int32 Y = cap.polygon(4).a;
        ExpectVectorNear(cap.point(X), Vector(39, 1, 0));
        ExpectVectorNear(cap.point(Y), Vector(40 + 1 + std::sqrt(2.0), 1, 0));
        // The new points on the line between the two corners: the corners themselves, and the
        // notch's ring points between them unless the ring is flat.
        Int32 between = 0;
        for (Int32 i = cap.pc(); i < cap.state().P; ++i)
        {
            const Vector p = cap.point(i);
            between += std::abs(p.y - 1.0) < kEps && std::abs(p.z) < kEps && p.x > 39.0 + kEps &&
                               p.x < 40 + 1 + std::sqrt(2.0) - kEps
                           ? 1
                           : 0;
        }
        EXPECT_EQ(between, flat ? 0 : 2);
        EXPECT_EQ(cap.Faults(), std::vector<std::string>());
    }
}

} // namespace
