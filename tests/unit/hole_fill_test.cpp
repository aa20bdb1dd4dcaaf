// The hole step on small meshes: what it numbers, moves and adds, the pre-fill, and its
// failures.
#include "multipatch/hole_fill.h"

#include "mesh_fixture.h"
#include "mesh_validator.h"
#include "spline_through.h"
#include "vector_near.h"

#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A grid of cells x cells unit quads on the XY plane without the cells listed as holes (by
// x + cells * y), the cells listed as split each made of two triangles (a, b, d) and (b, c, d),
// those listed as halved only (a, b, d) and those listed as cut only (a, b, c); only the points
// the polygons use.
MeshData Grid(Int32 cells, const std::vector<Int32>& holes = {},
              const std::vector<Int32>& split = {}, const std::vector<Int32>& halved = {},
              const std::vector<Int32>& cut = {})
{
    MeshData mesh;
    std::vector<Int32> index(static_cast<size_t>((cells + 1) * (cells + 1)), -1);
    const auto point = [&](Int32 x, Int32 y)
    {
        Int32& i = index[static_cast<size_t>(y * (cells + 1) + x)];
        if (i < 0)
        {
            i = static_cast<Int32>(mesh.points.size());
            mesh.points.push_back(Vector(x, y, 0));
        }
        return i;
    };
    const auto listed = [cells](const std::vector<Int32>& cellList, Int32 x, Int32 y)
    { return std::find(cellList.begin(), cellList.end(), x + cells * y) != cellList.end(); };
    for (Int32 y = 0; y < cells; ++y)
        for (Int32 x = 0; x < cells; ++x)
        {
            if (listed(holes, x, y))
                continue;
            const Int32 a = point(x, y), b = point(x + 1, y);
            const Int32 c = point(x + 1, y + 1), d = point(x, y + 1);
            if (listed(halved, x, y))
                mesh.polygons.push_back(CPolygon(a, b, d, d));
            else if (listed(cut, x, y))
                mesh.polygons.push_back(CPolygon(a, b, c, c));
            else if (listed(split, x, y))
                mesh.polygons.insert(mesh.polygons.end(),
                                     {CPolygon(a, b, d, d), CPolygon(b, c, d, d)});
            else
                mesh.polygons.push_back(CPolygon(a, b, c, d));
        }
    return mesh;
}

// The cap settings of a row of a table of cases.
struct CapSettings
{
    const char* name;
    Int32 mode;
    Bool flat;
    Float offset, chamfer, depth, rim;
};

class HoleFillTest : public ::testing::Test
{
  protected:
    HoleFillTest()
    {
        HostClearModelingCommandLog();
        // A new MultiPatch's cap settings.
        bc.SetFloat(MULTIPATCH_CAP_SIZE, 1.0);
        bc.SetBool(MULTIPATCH_CAP_ANGLE_LIMIT, true);
        bc.SetFloat(MULTIPATCH_CAP_ANGLE, 1.0471975);
        for (Int32 i = 0; i < kMultiPatchInitialHoles; ++i)
            Enable(i, true);
    }

    void Enable(Int32 hole, Bool on)
    {
        bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, hole), on);
    }
    // Only the holes listed are ticked.
    void EnableOnly(const std::vector<Int32>& holes)
    {
        for (Int32 i = 0; i < 40; ++i)
            Enable(i, std::find(holes.begin(), holes.end(), i) != holes.end());
    }
    void SetCap(const CapSettings& cap)
    {
        bc.SetInt32(MULTIPATCH_CAP_MODE, cap.mode);
        bc.SetBool(MULTIPATCH_CAP_FLAT, cap.flat);
        bc.SetFloat(MULTIPATCH_CAP_OFFSET, cap.offset);
        bc.SetFloat(MULTIPATCH_CAP_CHAMFER, cap.chamfer);
        bc.SetFloat(MULTIPATCH_CAP_DEPTH, cap.depth);
        bc.SetFloat(MULTIPATCH_CAP_RIM, cap.rim);
    }
    // A profile spline in doc for cap mode 3.
    void LinkProfile(BaseDocument& doc)
    {
        bc.SetLink(
            MULTIPATCH_CAP_PROFILE,
            AddNamedSpline(doc, "profile", {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0.5, -1.5, 0}}));
    }
    Vector Label(Int32 hole) const
    {
        return bc.GetVector(MultiPatchHoleId(MULTIPATCH_HOLE_POS, hole));
    }

    std::vector<Int32> Commands() const
    {
        std::vector<Int32> ids;
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            ids.push_back(record.command);
        return ids;
    }

    BaseContainer bc;
};

constexpr Int32 kPrefill = 450000000;
constexpr Int32 kOptimize = 227;

TEST_F(HoleFillTest, ModeZeroWithoutOffsetOnlyNumbers)
{
    MeshPtr quad = MakeMesh(Grid(1));
    const std::vector<Vector> points = Points(*quad);
    ASSERT_TRUE(FillHoles(nullptr, quad.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 4);
    EXPECT_EQ(Label(0), Vector(0, 0, 0));
    EXPECT_EQ(Label(3), Vector(0, 1, 0));
    EXPECT_EQ(Points(*quad), points);
    EXPECT_EQ(quad->GetPolygonCount(), 1);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(HoleFillTest, TheFourHolesOfOneQuadAreCappedAsOneLoop)
{
    MeshPtr quad =
        MakeMesh({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {CPolygon(0, 1, 2, 3)}});
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    ASSERT_TRUE(FillHoles(nullptr, quad.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 4);
    // The quad shrinks by the cap size; each of its corners fans out in three sections of
    // two rings, whose bands close round the quad, 24 polygons in all.
    const CPolygon q = quad->GetPolygonR()[0];
    const Vector* p = quad->GetPointR();
    ExpectVectorNear(p[q.a], Vector(1, 1, 0));
    ExpectVectorNear(p[q.b], Vector(9, 1, 0));
    ExpectVectorNear(p[q.c], Vector(9, 9, 0));
    ExpectVectorNear(p[q.d], Vector(1, 9, 0));
    EXPECT_EQ(quad->GetPolygonCount(), 25);
    EXPECT_EQ(MeshFaults(*quad, false), std::vector<std::string>());
}

TEST_F(HoleFillTest, AClosedMeshHasNoHolesAndKeepsTheOldLabels)
{
    MeshPtr tetrahedron =
        MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                  {CPolygon(0, 2, 1), CPolygon(0, 1, 3), CPolygon(1, 2, 3), CPolygon(2, 0, 3)}});
    bc.SetInt32(MULTIPATCH_HOLE_COUNT, 7);
    bc.SetVector(MULTIPATCH_HOLE_POS, Vector(5, 6, 7));
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    ASSERT_TRUE(FillHoles(nullptr, tetrahedron.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 0);
    EXPECT_EQ(Label(0), Vector(5, 6, 7));
    EXPECT_EQ(tetrahedron->GetPolygonCount(), 4);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(HoleFillTest, APrefillValueOtherThanZeroSendsTheCommandFirst)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    for (const Float prefill : {0.0, 2.0, nan})
    {
        HostClearModelingCommandLog();
        bc.SetFloat(MULTIPATCH_CAP_PREFILL, prefill);
        MeshPtr quad = MakeMesh(Grid(1));
        ASSERT_TRUE(FillHoles(nullptr, quad.get(), bc));
        const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
        if (prefill == 0.0)
        {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << prefill;
        EXPECT_EQ(log[0].command, kPrefill);
        EXPECT_EQ(log[0].mode, MODELINGCOMMANDMODE::ALL);
        const Float sent = log[0].settings.GetFloat(1100);
        EXPECT_TRUE(sent == prefill || (std::isnan(sent) && std::isnan(prefill)));
    }
}

TEST_F(HoleFillTest, TheHolesAreThoseThePrefillLeaves)
{
    // Four sides or fewer are closed by a fan: the quad has no hole left.
    bc.SetFloat(MULTIPATCH_CAP_PREFILL, 4.0);
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    MeshPtr quad = MakeMesh(Grid(1));
    ASSERT_TRUE(FillHoles(nullptr, quad.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 0);
    EXPECT_EQ(quad->GetPolygonCount(), 5);
    EXPECT_EQ(Commands(), std::vector<Int32>{kPrefill});
}

TEST_F(HoleFillTest, AnAdjacencyBuiltBeforeServesUnlessThePrefillChangesTheMesh)
{
    struct Case
    {
        const char* name;
        Int32 mode;
        Float prefill; // 4 closes the opening in the middle
    } const cases[] = {
        {"numbering only", 0, 0.0},
        {"caps", 1, 0.0},
        {"caps after a pre-fill", 1, 4.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bc.SetInt32(MULTIPATCH_CAP_MODE, c.mode);
        bc.SetFloat(MULTIPATCH_CAP_PREFILL, c.prefill);
        MeshData data = Grid(3, {4});
        for (Vector& p : data.points)
            p = p * 10.0;
        MeshPtr alone = MakeMesh(data);
        ASSERT_TRUE(FillHoles(nullptr, alone.get(), bc));
        const Int32 holes = bc.GetInt32(MULTIPATCH_HOLE_COUNT);
        std::vector<Vector> labels;
        for (Int32 i = 0; i < holes; ++i)
            labels.push_back(Label(i));

        MeshPtr shared = MakeMesh(data);
        MeshAdjacency adjacency;
        ASSERT_NE(adjacency.Of(*shared), nullptr);
        bc.SetInt32(MULTIPATCH_HOLE_COUNT, -1);
        ASSERT_TRUE(FillHoles(nullptr, shared.get(), bc, adjacency));
        EXPECT_EQ(Points(*shared), Points(*alone));
        EXPECT_EQ(Polygons(*shared), Polygons(*alone));
        ASSERT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), holes);
        for (Int32 i = 0; i < holes; ++i)
            EXPECT_EQ(Label(i), labels[static_cast<size_t>(i)]) << i;

        // The mesh may have changed: the adjacency is built again on the next call.
        const Int64 before = HostAllocationCount();
        ASSERT_NE(adjacency.Of(*shared), nullptr);
        EXPECT_GT(HostAllocationCount(), before);
    }
}

TEST_F(HoleFillTest, ModeZeroWithAnOffsetMovesTheEnabledBorderIntoTheSurface)
{
    // A 3 x 3 grid without its middle cell; only the opening (hole 5) is ticked. Its border
    // moves 0.5 away from it, its corners along the diagonal; the outer border stays.
    MeshPtr ring = MakeMesh(Grid(3, {4}));
    const std::vector<Vector> before = Points(*ring);
    EnableOnly({4});
    bc.SetFloat(MULTIPATCH_CAP_OFFSET, 0.5);
    ASSERT_TRUE(FillHoles(nullptr, ring.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 5);
    EXPECT_EQ(ring->GetPolygonCount(), 8);
    const std::vector<Vector> after = Points(*ring);
    ASSERT_EQ(after.size(), before.size());
    const auto out = [](Float c) { return c == 1.0 ? 0.5 : c == 2.0 ? 2.5 : c; };
    for (size_t i = 0; i < before.size(); ++i)
    {
        const Vector& p = before[i];
        const Bool inner = p.x >= 1 && p.x <= 2 && p.y >= 1 && p.y <= 2;
        const Vector expected = inner ? Vector(out(p.x), out(p.y), 0) : p;
        EXPECT_NEAR((after[i] - expected).GetLength(), 0.0, 1e-12) << i;
    }
    EXPECT_EQ(Commands(), std::vector<Int32>{kOptimize});
}

TEST_F(HoleFillTest, NoEnabledHoleOnlyOptimizes)
{
    MeshPtr ring = MakeMesh(Grid(3, {4}));
    const std::vector<Vector> points = Points(*ring);
    EnableOnly({});
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    ASSERT_TRUE(FillHoles(nullptr, ring.get(), bc));
    EXPECT_EQ(Points(*ring), points);
    EXPECT_EQ(ring->GetPolygonCount(), 8);
    ASSERT_EQ(HostModelingCommandLog().size(), 1u);
    EXPECT_EQ(HostModelingCommandLog()[0].settings.GetFloat(MDATA_OPTIMIZE_TOLERANCE), 0.0001);
}

TEST_F(HoleFillTest, CapsAreSoundMeshesInEveryMode)
{
    struct Case
    {
        const char* name;
        Int32 mode;
        Float chamfer, depth, rim;
    };
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const Case cases[] = {
        {"wall", 1, 0.0, 0.0, 0.0},
        {"wall with chamfer and depth", 1, 0.2, 0.5, 0.0},
        {"wall and lip with all parts", 2, 0.2, 0.5, 0.3},
        {"lengths that are no numbers read as 0", 2, nan, nan, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An opening of 2 x 2 cells in a 6 x 6 grid, scaled so that the cap fits, and the
        // outer border: convex and reflex corners, all holes ticked.
        MeshData data = Grid(6, {14, 15, 20, 21});
        for (Vector& p : data.points)
            p = p * 10.0;
        MeshPtr mesh = MakeMesh(data);
        bc.SetInt32(MULTIPATCH_CAP_MODE, c.mode);
        bc.SetFloat(MULTIPATCH_CAP_CHAMFER, c.chamfer);
        bc.SetFloat(MULTIPATCH_CAP_DEPTH, c.depth);
        bc.SetFloat(MULTIPATCH_CAP_RIM, c.rim);
        bc.SetBool(MULTIPATCH_UVW, true);
        ASSERT_TRUE(FillHoles(nullptr, mesh.get(), bc));
        EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 5);
        EXPECT_GT(mesh->GetPolygonCount(), 32);
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
        // The new polygons take the UVWs of the polygon across their side 0: the cap's first
        // band those of the border polygons.
        Int32 copied = 0;
        for (Int32 i = 32; i < mesh->GetPolygonCount(); ++i)
            copied += Uvw(*mesh, i).a != Vector() ? 1 : 0;
        EXPECT_GT(copied, 0);
    }
}

// Every polygon in the grid's plane faces up, as the grid does (a lip below may face down).
void ExpectSurfacePolygonsFaceUp(const PolygonObject& mesh)
{
    const Vector* p = mesh.GetPointR();
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& q = mesh.GetPolygonR()[i];
        if (std::abs(p[q.a].z) > 1e-9 || std::abs(p[q.b].z) > 1e-9 || std::abs(p[q.c].z) > 1e-9 ||
            std::abs(p[q.d].z) > 1e-9)
            continue;
        const Vector normal = q.IsTriangle() ? Cross(p[q.b] - p[q.a], p[q.c] - p[q.a])
                                             : Cross(p[q.c] - p[q.a], p[q.d] - p[q.b]);
        EXPECT_GE(normal.z, -1e-9) << "polygon " << i;
    }
}

TEST_F(HoleFillTest, OpeningsThatTouchAtOnePointAreHolesOfTheirOwn)
{
    struct Layout
    {
        const char* name;
        std::vector<Int32> openings; // cells of a 5 x 5 grid
        std::vector<Int32> split;    // cells made of two triangles, each with a corner there
        std::vector<Int32> halved;   // split cells whose second triangle is an opening too
        Int32 holes = -1;            // holes the openings make; -1: one each
    };
    const Layout layouts[] = {
        {"a diagonal pair", {6, 12}, {}, {}},
        {"three openings, the middle one touching both", {6, 8, 12}, {}, {}},
        {"a diagonal pair between fans of two triangles", {6, 12}, {7, 11}, {}},
        {"three openings through one point of a fan of triangles", {6}, {7, 11}, {7, 11}},
        // The L's loop starts where it touches the other opening, and has a second hole from
        // its inner corner on: either unticked, the other is a chain that ends at that point.
        {"an L of two holes touching an opening where one of them ends",
         {8, 12, 17, 18},
         {},
         {},
         3},
    };
    const CapSettings caps[] = {
        {"wall", 1, false, 0.0, 0.0, 0.0, 0.0},
        {"wall and lip with all parts", 2, false, 0.0, 0.2, 0.5, 0.3},
        {"wall and lip with an offset", 2, false, 0.5, 0.2, 0.5, 0.3},
        {"wall and lip with a negative offset", 2, false, -0.75, 0.2, 0.5, 0.3},
        {"wall with a negative offset as large as its size", 1, false, -1.0, 0.0, 0.0, 0.0},
        {"flat ring extruded", 1, true, 0.0, 0.0, 0.5, 0.0},
        {"profile spline", 3, true, 0.0, 0.0, 0.5, 0.0},
        {"border offset only", 0, false, 0.5, 0.0, 0.0, 0.0},
    };
    BaseDocument doc;
    LinkProfile(doc);
    for (const Layout& layout : layouts)
        for (const CapSettings& cap : caps)
        {
            const Int32 inner =
                layout.holes >= 0
                    ? layout.holes
                    : static_cast<Int32>(layout.openings.size() + layout.halved.size());
            for (Int32 ticked = 1; ticked < 1 << inner; ++ticked)
            {
                SCOPED_TRACE(std::string(layout.name) + ", " + cap.name + ", openings ticked " +
                             std::to_string(ticked) + " (bits)");
                MeshData data = Grid(5, layout.openings, layout.split, layout.halved);
                for (Vector& p : data.points)
                    p = p * 10.0;
                MeshPtr mesh = MakeMesh(data);
                // The outer border's four runs come first, then the openings' holes.
                std::vector<Int32> holes{0, 1, 2, 3};
                for (Int32 i = 0; i < inner; ++i)
                    if (ticked & (1 << i))
                        holes.push_back(4 + i);
                EnableOnly(holes);
                SetCap(cap);
                ASSERT_TRUE(FillHoles(&doc, mesh.get(), bc));
                // The openings' holes, each with its own label.
                const Int32 count = bc.GetInt32(MULTIPATCH_HOLE_COUNT);
                ASSERT_EQ(count, 4 + inner);
                for (Int32 i = 0; i < count; ++i)
                    for (Int32 j = 0; j < i; ++j)
                        EXPECT_NE(Label(i), Label(j)) << "holes " << j << " and " << i;
                EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
                ExpectSurfacePolygonsFaceUp(*mesh);
            }
        }
}

TEST_F(HoleFillTest, ACornerCellCutToATriangleGivesSoundCaps)
{
    // The last cell of the grid's first row keeps only (a, b, c): the notch it leaves touches
    // the outer border at two points, one where that border runs straight on. The notch's flat
    // ring has no width there.
    const CapSettings caps[] = {
        {"border offset only", 0, false, 0.5, 0.0, 0.0, 0.0},
        {"wall", 1, false, 0.0, 0.0, 0.0, 0.0},
        {"flat ring", 1, true, 0.0, 0.0, 0.0, 0.0},
        {"flat ring with depth", 1, true, 0.0, 0.0, 0.5, 0.0},
        {"flat ring with an offset", 1, true, 0.5, 0.0, 0.5, 0.0},
        {"flat wall and lip", 2, true, 0.0, 0.0, 0.5, 0.0},
        {"wall and lip with all parts", 2, false, 0.0, 0.2, 0.5, 0.3},
        {"profile spline", 3, true, 0.0, 0.0, 0.5, 0.0},
    };
    BaseDocument doc;
    LinkProfile(doc);
    for (const CapSettings& cap : caps)
    {
        SCOPED_TRACE(cap.name);
        MeshData data = Grid(5, {}, {}, {}, {4});
        for (Vector& p : data.points)
            p = p * 10.0;
        MeshPtr mesh = MakeMesh(data);
        SetCap(cap);
        ASSERT_TRUE(FillHoles(&doc, mesh.get(), bc));
        EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 5);
        EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
        ExpectSurfacePolygonsFaceUp(*mesh);
    }
}

// Triangles round point 0 whose sides there lie on rays, on some rays the sides of two
// triangles, one running on beyond the other: openings no wider than a ray pass through point
// 0 besides the others. The turns round the point then pair two sides arriving there with one
// leaving, and the border cannot be followed. Three triangles (90 to 180 degrees, 180 to 225,
// 225 to 270), or four (0 to 45, 90 to 180, 180 to 270, 315 to 0); a quad apart comes before or
// after them in polygon order.
MeshData FanWithSidesAlongEachOther(Int32 triangles, Bool quadFirst)
{
    MeshData mesh;
    if (triangles == 3)
        mesh = {{{0, 0, 0},
                 {-20, 0, 0},
                 {-5, -5, 0},
                 {0, 20, 0},
                 {-10, 0, 0},
                 {-10, -10, 0},
                 {0, -10, 0}},
                {CPolygon(0, 1, 2, 2), CPolygon(0, 3, 4, 4), CPolygon(0, 5, 6, 6)}};
    else
        mesh = {{{0, 0, 0},
                 {10, 0, 0},
                 {14, 14, 0},
                 {5, -5, 0},
                 {20, 0, 0},
                 {0, 10, 0},
                 {-10, 0, 0},
                 {-20, 0, 0},
                 {0, -20, 0}},
                {CPolygon(0, 1, 2, 2), CPolygon(0, 7, 8, 8), CPolygon(0, 5, 6, 6),
                 CPolygon(0, 3, 4, 4)}};
    const Int32 p = static_cast<Int32>(mesh.points.size());
    mesh.points.insert(mesh.points.end(), {{200, 0, 0}, {210, 0, 0}, {210, 10, 0}, {200, 10, 0}});
    mesh.polygons.insert(quadFirst ? mesh.polygons.begin() : mesh.polygons.begin() + 1,
                         CPolygon(p, p + 1, p + 2, p + 3));
    return mesh;
}

TEST_F(HoleFillTest, ABorderThatCannotBeFollowedFailsTheStep)
{
    struct Case
    {
        const char* name;
        Int32 triangles;
        Bool quadFirst;
        std::vector<Int32> unticked;
        Bool unchanged; // found before op changes; else after a cap (the caller drops op)
    };
    const Case cases[] = {
        {"at the first enabled chain", 3, false, {}, true},
        {"in the numbering, after the quad's loop", 3, true, {}, true},
        {"in the cap, after a chain was capped", 4, false, {5, 7}, false},
    };
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Int32> ticked;
        for (Int32 i = 0; i < 20; ++i)
            if (std::find(c.unticked.begin(), c.unticked.end(), i) == c.unticked.end())
                ticked.push_back(i);
        EnableOnly(ticked);
        MeshPtr mesh = MakeMesh(FanWithSidesAlongEachOther(c.triangles, c.quadFirst));
        const std::vector<Vector> points = Points(*mesh);
        const std::vector<CPolygon> polygons = Polygons(*mesh);
        HostClearModelingCommandLog();
        HostClearRaisedErrors();
        const Int64 live = HostLiveBlocks();
        EXPECT_FALSE(FillHoles(nullptr, mesh.get(), bc));
        EXPECT_EQ(HostLiveBlocks(), live);
        EXPECT_TRUE(HostRaisedErrors().empty()); // no memory was short
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Points(*mesh) == points && Polygons(*mesh) == polygons, c.unchanged);
    }
}

TEST_F(HoleFillTest, ManySmallOpeningsStayWithinTheRoom)
{
    // A panel of 100 one-cell openings: each side of an opening ends at a corner cut back by
    // two points and two triangles, more than three sections of two rings allow for.
    std::vector<Int32> openings;
    for (Int32 y = 1; y < 30; y += 3)
        for (Int32 x = 1; x < 30; x += 3)
            openings.push_back(x + 30 * y);
    MeshData data = Grid(30, openings);
    for (Vector& p : data.points)
        p = p * 10.0;
    MeshPtr mesh = MakeMesh(data);
    for (Int32 i = 0; i < 104; ++i)
        Enable(i, true);
    bc.SetInt32(MULTIPATCH_CAP_MODE, 1);
    ASSERT_TRUE(FillHoles(nullptr, mesh.get(), bc));
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), 104);
    EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
}

TEST_F(HoleFillTest, EveryFailedAllocationFailsCleanly)
{
    bc.SetInt32(MULTIPATCH_CAP_MODE, 2);
    bc.SetFloat(MULTIPATCH_CAP_CHAMFER, 0.2);
    MeshData data = Grid(3, {4});
    for (Vector& p : data.points)
        p = p * 10.0;
    HostClearRaisedErrors();
    Int32 failures = 0;
    for (Int64 n = 1;; ++n)
    {
        ASSERT_LT(n, 1000);
        MeshPtr mesh = MakeMesh(data);
        const Int64 live = HostLiveBlocks();
        const Int64 before = HostAllocationCount();
        HostFailAllocationAt(n);
        const Bool filled = FillHoles(nullptr, mesh.get(), bc);
        HostFailAllocationAt(0);
        const Bool reachedFailure = HostAllocationCount() - before >= n;
        EXPECT_EQ(HostLiveBlocks(), live) << n;
        // A failed allocation of the hole step fails it; one in the optimize does not.
        failures += filled ? 0 : 1;
        if (!reachedFailure)
        {
            EXPECT_TRUE(filled);
            EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
            break;
        }
    }
    EXPECT_GE(failures, 4); // the records, the point arrays, the links, the profile, ...
    EXPECT_FALSE(HostRaisedErrors().empty());
    HostClearRaisedErrors();
}

} // namespace
