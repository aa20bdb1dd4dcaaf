// The cut along a projected outline: the mesh split along the outline, the region inside it
// selected, and the answers for outlines that miss the mesh, bad samples and short memory.
#include "multipatch/cut_along_outline.h"

#include "host_ptrs.h"
#include "mesh_validator.h"

#include "host/mesh/neighbor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

constexpr Float kSampleHeight = 10.0;

struct Point2
{
    Float x, y;
};

Float Flat(Float, Float)
{
    return 0.0;
}

Float Bowl(Float x, Float y)
{
    return 0.04 * ((x - 5.0) * (x - 5.0) + (y - 4.0) * (y - 4.0));
}

// A sheet of n x n unit quads over [0, n]², z = height(x, y), each quad facing up; point
// (x, y) at y * (n + 1) + x. With uvw, each corner's UVW is (x / n, y / n, 0). place maps
// the sheet into the mesh's space.
MeshPtr Sheet(Int32 n, Float (*height)(Float, Float) = Flat, Bool uvw = true,
              const Matrix& place = Matrix())
{
    const Int32 width = n + 1;
    MeshPtr mesh(PolygonObject::Alloc(width * width, n * n));
    for (Int32 y = 0; y <= n; ++y)
        for (Int32 x = 0; x <= n; ++x)
            mesh->GetPointW()[y * width + x] = place * Vector(x, y, height(x, y));
    VariableTag* tag = uvw ? mesh->MakeVariableTag(Tuvw, n * n) : nullptr;
    for (Int32 i = 0; i < n * n; ++i)
    {
        const Int32 x = i % n;
        const Int32 y = i / n;
        const Int32 p = y * width + x;
        mesh->GetPolygonW()[i] = CPolygon(p, p + 1, p + 1 + width, p + width);
        const auto at = [n](Int32 u, Int32 v) { return Vector(Float(u) / n, Float(v) / n, 0); };
        if (tag)
            UVWTag::Set(tag->GetDataAddressW(), i,
                        UVWStruct(at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)));
    }
    return mesh;
}

// Samples at the outline's points (held kSampleHeight above the plane), each side point one
// unit out of the region the outline encloses, and the scratch record; place maps them.
std::vector<CutSample> Outline(const std::vector<Point2>& outline, const Matrix& place = Matrix())
{
    const size_t m = outline.size();
    Float twiceArea = 0.0;
    for (size_t i = 0; i < m; ++i)
    {
        const Point2& p = outline[i];
        const Point2& q = outline[(i + 1) % m];
        twiceArea += p.x * q.y - q.x * p.y;
    }
    const Float outwards = twiceArea > 0.0 ? 1.0 : -1.0;
    std::vector<CutSample> samples(m + 1);
    for (size_t i = 0; i < m; ++i)
    {
        const Point2& before = outline[(i + m - 1) % m];
        const Point2& after = outline[(i + 1) % m];
        const Vector normal =
            Vector(after.y - before.y, before.x - after.x, 0).GetNormalized() * outwards;
        const Vector position(outline[i].x, outline[i].y, kSampleHeight);
        samples[i].position = place * position;
        samples[i].side = place * (position + normal);
    }
    return samples;
}

std::vector<Point2> Circle(Point2 centre, Float radius, Int32 m, Bool clockwise)
{
    std::vector<Point2> points;
    for (Int32 i = 0; i < m; ++i)
    {
        const Float angle = (clockwise ? -2.0 : 2.0) * std::numbers::pi * i / m;
        points.push_back(
            {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return points;
}

Float Area(const std::vector<Point2>& outline)
{
    Float twiceArea = 0.0;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Point2& p = outline[i];
        const Point2& q = outline[(i + 1) % outline.size()];
        twiceArea += p.x * q.y - q.x * p.y;
    }
    return std::abs(twiceArea) / 2.0;
}

// The part of the outline where a x + b y <= c.
std::vector<Point2> Clip(const std::vector<Point2>& outline, Float a, Float b, Float c)
{
    std::vector<Point2> clipped;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        const Point2& p = outline[i];
        const Point2& q = outline[(i + 1) % outline.size()];
        const Float dp = a * p.x + b * p.y - c;
        const Float dq = a * q.x + b * q.y - c;
        if (dp <= 0.0)
            clipped.push_back(p);
        if ((dp <= 0.0) != (dq <= 0.0))
            clipped.push_back(
                {p.x + (q.x - p.x) * dp / (dp - dq), p.y + (q.y - p.y) * dp / (dp - dq)});
    }
    return clipped;
}

Int32 Cut(PolygonObject* mesh, std::vector<CutSample>& samples, Bool edgeBevel = false,
          Bool invert = false, const Matrix& frame = Matrix())
{
    return CutMeshAlongProjectedSpline(nullptr, mesh, samples.data(),
                                       static_cast<Int32>(samples.size()) - 1, frame, edgeBevel,
                                       invert, true);
}

// The area of polygon i, measured in the plane of the sheet that `back` maps the mesh onto.
Float PolygonArea(const PolygonObject& mesh, Int32 i, const Matrix& back = Matrix())
{
    const CPolygon& p = mesh.GetPolygonR()[i];
    const Vector* pt = mesh.GetPointR();
    const auto flat = [&](Int32 k)
    {
        const Vector v = back * pt[k];
        return Vector(v.x, v.y, 0);
    };
    const Float first = Cross(flat(p.b) - flat(p.a), flat(p.c) - flat(p.a)).z;
    const Float second = Cross(flat(p.c) - flat(p.a), flat(p.d) - flat(p.a)).z;
    return (first + second) / 2.0;
}

Float SelectedArea(const PolygonObject& mesh, const Matrix& back = Matrix())
{
    Float area = 0.0;
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
        if (mesh.GetPolygonS()->IsSelected(i))
            area += PolygonArea(mesh, i, back);
    return area;
}

Float TotalArea(const PolygonObject& mesh, const Matrix& back = Matrix())
{
    Float area = 0.0;
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
        area += PolygonArea(mesh, i, back);
    return area;
}

// The shared validator, and no polygon turned over (each faces up in the sheet's plane).
void ExpectSoundSheet(const PolygonObject& mesh, const Matrix& back = Matrix())
{
    EXPECT_EQ(MeshFaults(mesh), std::vector<std::string>());
    const Vector* pt = mesh.GetPointR();
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        const Float up = Cross(back * pt[p.b] - back * pt[p.a], back * pt[p.c] - back * pt[p.a]).z;
        const Float upToo =
            Cross(back * pt[p.c] - back * pt[p.a], back * pt[p.d] - back * pt[p.a]).z;
        EXPECT_GT(up, 0.0) << "polygon " << i << " turned over";
        EXPECT_GE(upToo, p.c == p.d ? 0.0 : 1e-12) << "polygon " << i << " turned over";
    }
}

// Every corner's UVW is still (x / n, y / n) of its point in the sheet's plane: the cut
// carried the UVWs over linearly. The 0.01 weld may move a point by up to 0.01.
void ExpectSheetUvws(const PolygonObject& mesh, Int32 n, const Matrix& back = Matrix())
{
    const auto* tag = static_cast<const VariableTag*>(mesh.GetTag(Tuvw));
    ASSERT_TRUE(tag);
    const Vector* pt = mesh.GetPointR();
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        UVWStruct uv;
        UVWTag::Get(tag->GetDataAddressR(), i, uv);
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        const Vector uvws[4] = {uv.a, uv.b, uv.c, uv.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Vector v = back * pt[corners[k]];
            EXPECT_NEAR(uvws[k].x, v.x / n, 0.011 / n) << "polygon " << i << " corner " << k;
            EXPECT_NEAR(uvws[k].y, v.y / n, 0.011 / n) << "polygon " << i << " corner " << k;
        }
    }
}

// The edge selection holds exactly the sides of unselected polygons that face a selected one.
void ExpectBorderEdgesFacingTheSelection(PolygonObject& mesh)
{
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(mesh.GetPointCount(), mesh.GetPolygonR(), mesh.GetPolygonCount()));
    const BaseSelect* polygons = mesh.GetPolygonS();
    Int32 expected = 0;
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
        for (Int32 side = 0; side < 4; ++side)
        {
            const Int32 across = neighbor.GetPolyInfo(i)->face[side];
            const Bool facing =
                !polygons->IsSelected(i) && across >= 0 && polygons->IsSelected(across);
            EXPECT_EQ(mesh.GetEdgeS()->IsSelected(4 * i + side), facing)
                << "polygon " << i << " side " << side;
            expected += facing;
        }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(mesh.GetEdgeS()->GetCount(), expected);
}

// Every polygon lies on one side of the outline: the selected ones inside it.
void ExpectSelectionInside(const PolygonObject& mesh, Point2 centre, Float inner, Float outer,
                           Bool invert)
{
    const Vector* pt = mesh.GetPointR();
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        const Bool inside = mesh.GetPolygonS()->IsSelected(i) != invert;
        for (Int32 corner : {p.a, p.b, p.c, p.d})
        {
            const Float r = std::hypot(pt[corner].x - centre.x, pt[corner].y - centre.y);
            if (inside)
                EXPECT_LE(r, outer + 0.011) << "polygon " << i;
            else
                EXPECT_GE(r, inner - 0.011) << "polygon " << i;
        }
    }
}

// What any later stage needs of a mesh the cut failed on: every corner names a point.
void ExpectCornersNamePoints(const PolygonObject& mesh)
{
    for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh.GetPolygonR()[i];
        for (Int32 corner : {p.a, p.b, p.c, p.d})
            EXPECT_TRUE(corner >= 0 && corner < mesh.GetPointCount()) << "polygon " << i;
    }
}

struct CircleCase
{
    Int32 m;
    Bool clockwise;
    Bool invert;
    Bool edgeBevel;
};

class CircleThroughAFlatSheet : public ::testing::TestWithParam<CircleCase>
{
};

} // namespace

TEST_P(CircleThroughAFlatSheet, CutsAlongTheOutlineAndSelectsWhatItEncloses)
{
    const CircleCase c = GetParam();
    const Point2 centre{5.04, 4.93};
    const Float radius = 3.3;
    MeshPtr mesh = Sheet(10);
    const std::vector<Point2> circle = Circle(centre, radius, c.m, c.clockwise);
    std::vector<CutSample> samples = Outline(circle);
    ASSERT_EQ(Cut(mesh.get(), samples, c.edgeBevel, c.invert), 1);

    ExpectSoundSheet(*mesh);
    ExpectSheetUvws(*mesh, 10);
    EXPECT_GT(mesh->GetPolygonCount(), 100);
    EXPECT_NEAR(TotalArea(*mesh), 100.0, 1e-9);
    const Float inside = Area(circle);
    EXPECT_NEAR(SelectedArea(*mesh), c.invert ? 100.0 - inside : inside, 0.01 * inside);
    ExpectSelectionInside(*mesh, centre, radius * std::cos(std::numbers::pi / c.m), radius,
                          c.invert);
    if (c.edgeBevel)
        ExpectBorderEdgesFacingTheSelection(*mesh);
    else
        EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outlines, CircleThroughAFlatSheet,
                         ::testing::Values(CircleCase{24, false, false, false},
                                           CircleCase{24, true, false, true},
                                           CircleCase{24, true, true, false},
                                           CircleCase{7, false, true, true},
                                           CircleCase{7, true, false, false}));

TEST(CutMeshAlongProjectedSpline, EmptySlotsAwayFromTheOutlineAreDroppedWithTheReplacedOnes)
{
    // Slots with a = b = 0, one of them still naming two corners, far from the circle.
    for (const Bool sided : {false, true})
    {
        MeshPtr mesh = Sheet(10);
        mesh->GetPolygonW()[99] = CPolygon(0, 0, 0, 0);
        mesh->GetPolygonW()[90] = sided ? CPolygon(0, 0, 110, 111) : CPolygon(0, 0, 0, 0);
        std::vector<CutSample> samples = Outline(Circle({5.04, 4.93}, 3.3, 24, false));
        ASSERT_EQ(Cut(mesh.get(), samples), 1) << sided;
        ExpectSoundSheet(*mesh);
        EXPECT_NEAR(TotalArea(*mesh), 98.0, 1e-9) << sided;
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
            EXPECT_FALSE(mesh->GetPolygonR()[i].a == mesh->GetPolygonR()[i].b) << i;
    }
}

TEST(CutMeshAlongProjectedSpline, AnOutlineHalfOffTheMeshCutsThePartOnIt)
{
    for (const Bool clockwise : {false, true})
    {
        MeshPtr mesh = Sheet(10);
        const std::vector<Point2> circle = Circle({5.04, 0.07}, 3.3, 24, clockwise);
        std::vector<CutSample> samples = Outline(circle);
        ASSERT_EQ(Cut(mesh.get(), samples, true), 1) << clockwise;
        ExpectSoundSheet(*mesh);
        ExpectSheetUvws(*mesh, 10);
        const Float onTheMesh = Area(Clip(circle, 0.0, -1.0, 0.0));
        EXPECT_NEAR(SelectedArea(*mesh), onTheMesh, 0.01 * onTheMesh) << clockwise;
        ExpectBorderEdgesFacingTheSelection(*mesh);
    }
}

TEST(CutMeshAlongProjectedSpline, APolygonVisitedFourTimesIsSplitAtEachVisit)
{
    // The circle leaves the middle cell through each of its sides and comes back.
    for (const Bool clockwise : {false, true})
    {
        MeshPtr mesh = Sheet(3);
        const std::vector<Point2> circle = Circle({1.5, 1.5}, 0.6, 24, clockwise);
        std::vector<CutSample> samples = Outline(circle);
        ASSERT_EQ(Cut(mesh.get(), samples, true), 1) << clockwise;
        ExpectSoundSheet(*mesh);
        ExpectSheetUvws(*mesh, 3);
        EXPECT_NEAR(SelectedArea(*mesh), Area(circle), 0.01 * Area(circle)) << clockwise;
        ExpectBorderEdgesFacingTheSelection(*mesh);
    }
}

TEST(CutMeshAlongProjectedSpline, ACurvedSheetIsCutWithItsUvws)
{
    MeshPtr mesh = Sheet(10, Bowl);
    const std::vector<Point2> circle = Circle({4.46, 4.21}, 2.9, 20, false);
    std::vector<CutSample> samples = Outline(circle);
    ASSERT_EQ(Cut(mesh.get(), samples), 1);
    ExpectSoundSheet(*mesh);
    ExpectSheetUvws(*mesh, 10);
    EXPECT_NEAR(SelectedArea(*mesh), Area(circle), 0.01 * Area(circle));
    // Cut points lie on the sheet, not at the samples' height.
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
    {
        const Vector& p = mesh->GetPointR()[i];
        EXPECT_NEAR(p.z, Bowl(p.x, p.y), 0.05) << i;
    }
}

TEST(CutMeshAlongProjectedSpline, ATiltedFrameProjectsAlongItsThirdAxis)
{
    // The bowl and the outline turned 40 degrees about x; the frame's v3 is the turned z.
    const Float angle = 40.0 * std::numbers::pi / 180.0;
    const Matrix tilt(Vector(), Vector(1, 0, 0), Vector(0, std::cos(angle), std::sin(angle)),
                      Vector(0, -std::sin(angle), std::cos(angle)));
    const Matrix back = InvertMatrix(tilt);
    MeshPtr mesh = Sheet(10, Bowl, true, tilt);
    const std::vector<Point2> circle = Circle({4.46, 4.21}, 2.9, 20, true);
    std::vector<CutSample> samples = Outline(circle, tilt);
    ASSERT_EQ(Cut(mesh.get(), samples, false, false, tilt), 1);
    ExpectSoundSheet(*mesh, back);
    ExpectSheetUvws(*mesh, 10, back);
    EXPECT_NEAR(SelectedArea(*mesh, back), Area(circle), 0.01 * Area(circle));
}

TEST(CutMeshAlongProjectedSpline, NothingToCutLeavesTheMeshAsItWas)
{
    struct Case
    {
        const char* what;
        std::vector<Point2> outline;
        Matrix frame;
    };
    const Float nan = std::nan("");
    const Case cases[] = {
        {"off the mesh", Circle({30.0, 30.0}, 3.0, 12, false), Matrix()},
        {"inside one polygon", Circle({2.5, 2.5}, 0.2, 12, false), Matrix()},
        {"one sample", {{2.5, 2.5}}, Matrix()},
        {"every sample NaN", std::vector<Point2>(6, {nan, nan}), Matrix()},
        {"a NaN frame", Circle({2.0, 2.0}, 1.3, 12, false),
         Matrix(Vector(), Vector(nan), Vector(nan), Vector(nan))},
    };
    for (const Case& c : cases)
    {
        MeshPtr mesh = Sheet(4);
        mesh->GetPolygonS()->Select(3);
        mesh->GetEdgeS()->Select(5);
        const std::vector<Vector> points(mesh->GetPointR(),
                                         mesh->GetPointR() + mesh->GetPointCount());
        std::vector<CutSample> samples = Outline(c.outline);
        EXPECT_EQ(Cut(mesh.get(), samples, true, false, c.frame), 0) << c.what;
        EXPECT_EQ(std::vector<Vector>(mesh->GetPointR(), mesh->GetPointR() + mesh->GetPointCount()),
                  points)
            << c.what;
        EXPECT_EQ(mesh->GetPolygonCount(), 16) << c.what;
        EXPECT_TRUE(mesh->GetPolygonS()->IsSelected(3)) << c.what;
        EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 1) << c.what;
        EXPECT_TRUE(mesh->GetEdgeS()->IsSelected(5)) << c.what;
    }
}

TEST(CutMeshAlongProjectedSpline, NoSampleCountAnswersNothing)
{
    MeshPtr mesh = Sheet(2);
    CutSample sample{};
    EXPECT_EQ(
        CutMeshAlongProjectedSpline(nullptr, mesh.get(), &sample, 0, Matrix(), false, false, false),
        0);
}

TEST(CutMeshAlongProjectedSpline, ASampleCountBeyondTheRecordsFailsAsMemoryDoes)
{
    // Only the first records exist: nothing may be read before the count is refused.
    for (const Int32 m : {std::numeric_limits<Int32>::max(), (1 << 28)})
    {
        MeshPtr mesh = Sheet(2);
        std::vector<CutSample> samples = Outline(Circle({1.0, 1.0}, 0.7, 2, false));
        HostClearRaisedErrors();
        EXPECT_EQ(CutMeshAlongProjectedSpline(nullptr, mesh.get(), samples.data(), m, Matrix(),
                                              false, false, false),
                  -1);
        EXPECT_EQ(HostRaisedErrors().size(), 1u);
        EXPECT_EQ(mesh->GetPolygonCount(), 4);
    }
}

TEST(CutMeshAlongProjectedSpline, BadSamplesOrPolygonsNeitherCrashNorSpoilTheMesh)
{
    {
        MeshPtr mesh = Sheet(10);
        std::vector<Point2> circle = Circle({5.04, 4.93}, 3.3, 12, false);
        circle[5] = {std::nan(""), 4.0};
        std::vector<CutSample> samples = Outline(circle);
        const Int32 answer = Cut(mesh.get(), samples);
        EXPECT_TRUE(answer == 0 || answer == 1) << answer;
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
    }
    {
        // Point (2, 2) moved into the cell above it: that cell becomes a dart, its
        // neighbours fold over.
        MeshPtr mesh = Sheet(4);
        mesh->GetPointW()[2 * 5 + 2] = Vector(2.9, 2.9, 0);
        std::vector<CutSample> samples = Outline(Circle({2.2, 2.3}, 1.3, 12, true));
        const Int32 answer = Cut(mesh.get(), samples, true);
        EXPECT_TRUE(answer == 0 || answer == 1) << answer;
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
    }
}

TEST(CutMeshAlongProjectedSpline, RetriedSamplesFollowTheirReference)
{
    // One quad on the plane z = x. Samples 1 to 3 miss it: sample 1 is placed on the plane
    // from casts towards sample 0; sample 2's casts towards sample 1 all miss, so it keeps
    // sample 1's drop; the last sample refers to sample 0 and lands on the plane.
    MeshPtr mesh(PolygonObject::Alloc(4, 1));
    const Vector corners[4] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    for (Int32 i = 0; i < 4; ++i)
        mesh->GetPointW()[i] = corners[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    std::vector<CutSample> samples = Outline({{0.5, 0.5}, {3.0, 0.5}, {3.0, 3.0}, {0.5, 3.0}});
    Cut(mesh.get(), samples);
    EXPECT_EQ(samples[0].polygon, 0);
    EXPECT_EQ(samples[1].polygon, -1);
    EXPECT_EQ(samples[2].polygon, -1);
    EXPECT_EQ(samples[3].polygon, -1);
    const Vector expected[4] = {{0.5, 0.5, 0.5}, {3.0, 0.5, 3.0}, {3.0, 3.0, 3.0}, {0.5, 3.0, 0.5}};
    for (Int32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(samples[i].hit.x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(samples[i].hit.y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(samples[i].hit.z, expected[i].z, 1e-9) << i;
    }
}

TEST(CutMeshAlongProjectedSpline, AWalkThatEndsByReenteringTheFirstPolygonIsCut)
{
    // One unit quad; a single sample of the circle lies on it. The outline leaves the quad
    // through its right side and comes back through its top into the polygon it started in.
    MeshPtr mesh = Sheet(1);
    const std::vector<Point2> circle = Circle({1.3, 1.3}, 0.6, 16, false);
    std::vector<CutSample> samples = Outline(circle);
    ASSERT_EQ(Cut(mesh.get(), samples), 1);
    ExpectSoundSheet(*mesh);
    ExpectSheetUvws(*mesh, 1);
    const Float onTheQuad = Area(Clip(Clip(circle, 1.0, 0.0, 1.0), 0.0, 1.0, 1.0));
    EXPECT_NEAR(SelectedArea(*mesh), onTheQuad, 0.01 * onTheQuad);
    EXPECT_NEAR(TotalArea(*mesh), 1.0, 1e-9);
}

TEST(CutMeshAlongProjectedSpline, AWalkThatGoesRoundWithoutEndAnswersNothing)
{
    // Quad 0 lies across the way from sample 3 to sample 4 (on quad 1) with its far side
    // first: each search for the way back onto the mesh finds that side again, and the exit
    // lies behind it.
    MeshPtr mesh(PolygonObject::Alloc(8, 2));
    const Vector corners[8] = {{3, 0, 0},   {3, 1, 0},   {2, 1, 0},   {2, 0, 0},
                               {4.5, 0, 0}, {5.5, 0, 0}, {5.5, 1, 0}, {4.5, 1, 0}};
    for (Int32 i = 0; i < 8; ++i)
        mesh->GetPointW()[i] = corners[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    mesh->GetPolygonW()[1] = CPolygon(4, 5, 6, 7);
    std::vector<CutSample> samples =
        Outline({{5.0, 0.5}, {5.0, 3.0}, {0.0, 3.0}, {0.0, 0.5}, {4.9, 0.6}, {5.0, -2.0}});
    EXPECT_EQ(Cut(mesh.get(), samples), 0);
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPointCount(), 8);
}

TEST(CutMeshAlongProjectedSpline, EachFailedAllocationFailsTheCutAndLeavesNothingAllocated)
{
    Int64 n = 1;
    for (;; ++n)
    {
        MeshPtr mesh = Sheet(6);
        std::vector<CutSample> samples = Outline(Circle({3.02, 2.95}, 2.1, 10, false));
        const Int64 blocks = HostLiveBlocks();
        HostClearRaisedErrors();
        HostFailAllocationAt(n);
        const Int32 answer = Cut(mesh.get(), samples, true);
        HostFailAllocationAt(0);
        if (answer == 1)
            break;
        EXPECT_EQ(answer, -1) << "allocation " << n;
        EXPECT_FALSE(HostRaisedErrors().empty()) << "allocation " << n;
        ExpectCornersNamePoints(*mesh);
        EXPECT_EQ(HostLiveBlocks(), blocks) << "allocation " << n;
        ASSERT_LT(n, 10000);
    }
    EXPECT_GT(n, 5);
}

namespace
{

// A LINEAR outline as the sampler takes it: each corner and three more points evenly along
// each side.
std::vector<Point2> Linear(const std::vector<Point2>& corners)
{
    std::vector<Point2> points;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const Point2& p = corners[i];
        const Point2& q = corners[(i + 1) % corners.size()];
        for (Int32 k = 0; k < 4; ++k)
            points.push_back({p.x + (q.x - p.x) * k / 4.0, p.y + (q.y - p.y) * k / 4.0});
    }
    return points;
}

std::vector<Point2> Reversed(std::vector<Point2> outline)
{
    std::reverse(outline.begin(), outline.end());
    return outline;
}

// The sheet of Sheet (flat, with UVWs) with each quad cut into two triangles along its
// diagonal from (x, y) to (x + 1, y + 1).
MeshPtr TriangleSheet(Int32 n)
{
    MeshPtr quads = Sheet(n);
    MeshPtr mesh(PolygonObject::Alloc(quads->GetPointCount(), 2 * n * n));
    std::copy(quads->GetPointR(), quads->GetPointR() + quads->GetPointCount(), mesh->GetPointW());
    const auto* from = static_cast<const VariableTag*>(quads->GetTag(Tuvw));
    VariableTag* to = mesh->MakeVariableTag(Tuvw, 2 * n * n);
    for (Int32 i = 0; i < n * n; ++i)
    {
        const CPolygon& q = quads->GetPolygonR()[i];
        UVWStruct uv;
        UVWTag::Get(from->GetDataAddressR(), i, uv);
        mesh->GetPolygonW()[2 * i] = CPolygon(q.a, q.b, q.c, q.c);
        mesh->GetPolygonW()[2 * i + 1] = CPolygon(q.a, q.c, q.d, q.d);
        UVWTag::Set(to->GetDataAddressW(), 2 * i, UVWStruct(uv.a, uv.b, uv.c, uv.c));
        UVWTag::Set(to->GetDataAddressW(), 2 * i + 1, UVWStruct(uv.a, uv.c, uv.d, uv.d));
    }
    return mesh;
}

// The area of the part of the outline over the sheet [0, n]².
Float AreaOnTheSheet(const std::vector<Point2>& outline, Int32 n)
{
    return Area(
        Clip(Clip(Clip(Clip(outline, -1.0, 0.0, 0.0), 0.0, -1.0, 0.0), 1.0, 0.0, n), 0.0, 1.0, n));
}

} // namespace

TEST(CutMeshAlongProjectedSpline, OutlinesThroughGridPointsAndAlongGridLinesAreCut)
{
    // The cut keeps its points off the mesh's points (by more than the weld distance) and
    // samples off their polygon's sides, so the selected area may differ from the enclosed
    // one by that much along the stretches of the outline on grid points and lines.
    struct Case
    {
        const char* what;
        Int32 n;
        Bool triangles; // the quads cut along their diagonals
        std::vector<Point2> outline;
        Float tolerance; // of the selected area against the enclosed one
    };
    const Case cases[] = {
        {"circle on a grid point, samples on grid points", 20, false,
         Circle({10, 10}, 5, 64, false), 0.5},
        {"circle on a grid point, samples on grid lines", 20, false,
         Circle({10, 10}, 5.5, 64, false), 0.5},
        {"circle on a grid point, radius 6", 20, false, Circle({10, 10}, 6, 64, false), 0.5},
        {"circle passing within the weld distance of grid points", 20, false,
         Circle({10.03, 10.02}, 5, 64, false), 0.5},
        {"square on grid lines, corners on grid points", 20, false,
         Linear({{6, 6}, {14, 6}, {14, 14}, {6, 14}}), 0.5},
        {"diamond through grid points between its samples", 20, false,
         Linear({{10, 5}, {15, 10}, {10, 15}, {5, 10}}), 0.5},
        {"one side along a grid line", 20, false,
         Linear({{5.3, 5}, {14.6, 5}, {12.2, 13.7}, {6.1, 12.9}}), 0.5},
        {"half off the sheet, through points on its border", 20, false,
         Circle({10, 0}, 5, 64, false), 0.5},
        {"along the sheet's border", 20, false, Linear({{4, 0}, {12, 0}, {12, 8}, {4, 8}}), 0.5},
        {"along the sheet's border and off it", 20, false,
         Linear({{-2, 0}, {12, 0}, {12, 8}, {-2, 8}}), 1.0},
        {"triangles: circle on a grid point", 20, true, Circle({10, 10}, 5, 64, false), 0.5},
        {"triangles: diamond along diagonals and through grid points", 20, true,
         Linear({{10, 4}, {16, 10}, {10, 16}, {4, 10}}), 0.5},
        {"triangles: along diagonals and grid lines", 20, true, Linear({{5, 5}, {15, 15}, {5, 15}}),
         0.5},
    };
    for (const Case& c : cases)
        for (const Bool reversed : {false, true})
        {
            const std::vector<Point2> outline = reversed ? Reversed(c.outline) : c.outline;
            MeshPtr mesh = c.triangles ? TriangleSheet(c.n) : Sheet(c.n);
            std::vector<CutSample> samples = Outline(outline);
            ASSERT_EQ(Cut(mesh.get(), samples, true), 1)
                << c.what << (reversed ? ", reversed" : "");
            ExpectSoundSheet(*mesh);
            ExpectSheetUvws(*mesh, c.n);
            EXPECT_NEAR(TotalArea(*mesh), Float(c.n * c.n), 1e-9) << c.what;
            EXPECT_NEAR(SelectedArea(*mesh), AreaOnTheSheet(outline, c.n), c.tolerance)
                << c.what << (reversed ? ", reversed" : "");
            ExpectBorderEdgesFacingTheSelection(*mesh);
        }
}
