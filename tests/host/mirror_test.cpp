// The mirror command: the reflected copy, its corner order, points on the plane, records.
#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "host/mesh/mirror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

// Welding is off by default, so a test that doesn't ask for it gets a copy of every point. The
// container is local, and the command sees it through a pointer during the call.
Bool Mirror(PolygonObject* op, const Vector& normal, Bool weld = false, Float tolerance = 0.01)
{
    BaseContainer bc;
    bc.SetInt32(2068, 1);
    bc.SetBool(2069, false);
    bc.SetBool(2070, true);
    bc.SetBool(MDATA_MIRROR_WELD, weld);
    bc.SetFloat(MDATA_MIRROR_TOLERANCE, tolerance);
    bc.SetVector(MDATA_MIRROR_NORMAL, normal);
    return RunCommand(MCOMMAND_MIRROR, op, &bc);
}

// A quad and a triangle beside it, off every axis plane.
MeshData QuadAndTriangle()
{
    // The second polygon is a triangle, written by repeating its third corner. The two share the
    // side 1-2, which they run through in opposite directions.
    return {{{1, 2, 3}, {2, 2, 3}, {2, 3, 4}, {1, 3, 4}, {3, 2, 3}}, {{0, 1, 2, 3}, {1, 4, 2, 2}}};
}

} // namespace

TEST(MirrorTest, AppendsTheReflectionWithCornersReversed)
{
    struct Case
    {
        const char* name;
        Vector normal;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        Vector (*reflect)(const Vector&);
    } const cases[] = {
        {"plane xy", {0, 0, 1}, [](const Vector& p) { return Vector(p.x, p.y, -p.z); }},
        {"plane yz", {1, 0, 0}, [](const Vector& p) { return Vector(-p.x, p.y, p.z); }},
        {"plane xz", {0, 1, 0}, [](const Vector& p) { return Vector(p.x, -p.y, p.z); }},
        {"a normal of any length",
         {0, 0, -4},
         [](const Vector& p) { return Vector(p.x, p.y, -p.z); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshData mesh = QuadAndTriangle();
        MeshPtr op = MakeMesh(mesh);
        ASSERT_TRUE(Mirror(op.get(), c.normal));
        // Five points and their five images; the image of point i stands at 5 + i.
        ASSERT_EQ(op->GetPointCount(), 10);
        for (Int32 i = 0; i < 5; ++i)
        {
            EXPECT_EQ(op->GetPointR()[i], mesh.points[i]);
            EXPECT_EQ(op->GetPointR()[5 + i], c.reflect(mesh.points[i]));
        }
        // An image keeps the first corner and runs through the others backwards, so that the
        // reflected polygon faces the right way: 0,1,2,3 becomes 0,3,2,1 and, with 5 added,
        // 5,8,7,6. The triangle 1,4,2,2 becomes 1,2,4,4 and so 6,7,9,9. Plain reversal would give
        // 1,2,2,4, with the repeated corner no longer in last place.
        EXPECT_EQ(Polygons(*op),
                  (std::vector<CPolygon>{{0, 1, 2, 3}, {1, 4, 2, 2}, {5, 8, 7, 6}, {6, 7, 9, 9}}));
        // The originals keep their UVW. Each image takes that of its source in the same corner
        // order as its points: 0,3,2,1 for the quad and 0,2,1,1 for the triangle.
        ExpectSameUvw(Uvw(*op, 1), MadeUvw(1, {0, 1, 2, 3}));
        ExpectSameUvw(Uvw(*op, 2), MadeUvw(0, {0, 3, 2, 1}));
        ExpectSameUvw(Uvw(*op, 3), MadeUvw(1, {0, 2, 1, 1}));
        EXPECT_TRUE(MeshFaults(*op).empty());
    }
}

TEST(MirrorTest, PointsOnThePlaneAreNotCopiedWhenWelding)
{
    // Points 0 and 3 lie within 0.01 of the plane z = 0, point 1 just beyond.
    const MeshData mesh{{{0, 0, 0.01}, {1, 0, 0.0101}, {1, 1, 1}, {0, 1, -0.004}}, {{0, 1, 2, 3}}};
    struct Case
    {
        const char* name;
        Bool weld;
        Float tolerance;
        Int32 points;
        // With welding, points 0 and 3 are their own images, while 1 and 2 become points 4 and 5,
        // so corners 0,3,2,1 read 0,3,5,4. Without it all four are copied to 4 to 7, which gives
        // 4,7,6,5. With tolerance 0 no point is on the plane, as none has z = 0 exactly, and
        // comparisons with NaN are false, so both cases end like the one without welding.
        CPolygon image;
        std::set<Int32> selectedAfter; // of the selected points 0 and 1
    } const cases[] = {
        {"welding", true, 0.01, 6, {0, 3, 5, 4}, {0, 1, 4}},
        {"not welding", false, 0.01, 8, {4, 7, 6, 5}, {0, 1, 4, 5}},
        {"welding, tolerance 0", true, 0.0, 8, {4, 7, 6, 5}, {0, 1, 4, 5}},
        {"welding, NaN tolerance", true, std::nan(""), 8, {4, 7, 6, 5}, {0, 1, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(mesh);
        // One selected point lies on the plane and one beyond it. When welding, point 0 has no
        // copy to select and point 1 gives point 4; otherwise 4 and 5 join the selection.
        op->GetPointS()->Select(0);
        op->GetPointS()->Select(1);
        ASSERT_TRUE(Mirror(op.get(), {0, 0, 1}, c.weld, c.tolerance));
        EXPECT_EQ(op->GetPointCount(), c.points);
        ASSERT_EQ(op->GetPolygonCount(), 2);
        EXPECT_EQ(op->GetPolygonR()[1], c.image);
        EXPECT_EQ(op->GetPointS()->Elements(), c.selectedAfter)
            << "a copied point is selected like its source";
    }
}

TEST(MirrorTest, SelectionsAreCopiedOntoTheImages)
{
    MeshPtr op = MakeMesh(QuadAndTriangle());
    op->GetPointS()->Select(4);
    op->GetPolygonS()->Select(1);
    // An edge is numbered 4 * polygon + side, so these are sides 0 and 1 of the quad and sides 0
    // and 3 of the triangle.
    for (const Int32 edge : {0, 1, 4, 7})
        op->GetEdgeS()->Select(edge);
    ASSERT_TRUE(Mirror(op.get(), {0, 0, 1}));
    EXPECT_EQ(op->GetPointS()->Elements(), (std::set<Int32>{4, 9}));
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{1, 3}));
    // Quad side 0 (0-1) is side 3 of its image, side 1 (1-2) side 2; the triangle's side 0
    // (1-4) is side 3 of its image and its side 3 (2-1) side 0.
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{0, 1, 4, 7, 11, 10, 15, 12}));
}

TEST(MirrorTest, WithoutANormalOrOnAnotherObjectNothingChanges)
{
    const MeshData mesh = QuadAndTriangle();
    MeshPtr op = MakeMesh(mesh);
    // A normal of length zero names no plane. The command then reports success and does nothing,
    // just as it does without settings, whereas an object that is no mesh makes it fail.
    EXPECT_TRUE(Mirror(op.get(), {0, 0, 0}));
    EXPECT_TRUE(RunCommand(MCOMMAND_MIRROR, op.get(), nullptr));
    EXPECT_EQ(Points(*op), mesh.points);
    EXPECT_EQ(Polygons(*op), mesh.polygons);

    ObjectPtr null(BaseObject::Alloc(Onull));
    ModelingCommandData cd;
    cd.op = null.get();
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_MIRROR, cd));
}

TEST(MirrorTest, ShortMemoryFailsWithTheMeshUnchangedAndNothingLeft)
{
    MeshPtr op = MakeMesh(QuadAndTriangle());
    const Int64 allocations = ExpectFailuresLeaveTheMeshAsItWas(op.get(),
                                                                [](PolygonObject* mesh) {
                                                                    return Mirror(mesh, {0, 0, 1});
                                                                });
    // The helper returns how many allocations it went through; the bound makes sure that several
    // failures were really tried.
    EXPECT_GT(allocations, 2);
    // The final attempt, with no failure, did mirror the mesh: two polygons and two images.
    EXPECT_EQ(op->GetPolygonCount(), 4);
}
