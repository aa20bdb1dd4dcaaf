// The stand-in host's objects: matrices in the tree and clones.
#include "host_ptrs.h"
#include "mesh_fixture.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// Exercises host objects through their own calls: matrices, clones, half extents, interpolation
// types, and resizes that must keep points, polygons, UVW records and selections in step. The
// tests share no state; each builds its objects and releases them through BaseObject::Free or a
// MeshPtr. The resize tests compare the arrays before and after a call: elements below the old
// count keep their values, new ones start cleared.
TEST(HostObjects, ChildMatricesComposeAndClonesKeepTheTree)
{
    BaseObject* parent = BaseObject::Alloc(Onull);
    BaseObject* child = BaseObject::Alloc(Onull);
    child->InsertUnder(parent);
    parent->SetMl(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    // Setting the global matrix stores a local one relative to the parent: 3 - 10 gives -7 in x,
    // while y and z stay 4 and 5.
    child->SetMg(Matrix(Vector(3, 4, 5), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    EXPECT_EQ(child->GetMl().off, Vector(-7, 4, 5));
    child->SetName("child");
    BaseObject* copy = static_cast<BaseObject*>(parent->GetClone(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDown(), nullptr);
    EXPECT_EQ(copy->GetDown()->GetName(), String("child"));
    // Holds only if the clone carries both matrices: 10 from the parent and -7 from the child make
    // 3 again.
    EXPECT_EQ(copy->GetDown()->GetMg().off, Vector(3, 4, 5));
    BaseObject::Free(copy);
    BaseObject::Free(parent);
}

TEST(HostObjects, APolygonObjectsCloneHasItsSelections)
{
    MeshPtr mesh(PolygonObject::Alloc(4, 1));
    // A different element in each selection, so that a clone mixing up the three would show.
    mesh->GetPointS()->Select(3);
    mesh->GetEdgeS()->Select(1);
    mesh->GetPolygonS()->Select(0);
    MeshPtr copy(static_cast<PolygonObject*>(mesh->GetClone(0)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPointS()->Elements(), (std::set<Int32>{3}));
    EXPECT_EQ(copy->GetEdgeS()->Elements(), (std::set<Int32>{1}));
    EXPECT_EQ(copy->GetPolygonS()->Elements(), (std::set<Int32>{0}));
}

TEST(HostObjects, RadIsTheHalfExtentOfThePointsOrOfTheCache)
{
    PolygonObject* mesh = PolygonObject::Alloc(3, 0);
    mesh->GetPointW()[0] = Vector(-1, 2, 0);
    mesh->GetPointW()[1] = Vector(3, 2, 1);
    mesh->GetPointW()[2] = Vector(0, -2, 0);
    // Half of maximum minus minimum on each axis: x runs from -1 to 3, y from -2 to 2 and z from 0
    // to 1, giving 2, 2 and 0.5.
    EXPECT_EQ(mesh->GetRad(), Vector(2, 2, 0.5));

    SplineObject* spline = SplineObject::Alloc(1, SPLINETYPE::LINEAR);
    spline->GetPointW()[0] = Vector(5, 5, 5);
    // A single point has no extent, however far from the origin it lies.
    EXPECT_EQ(spline->GetRad(), Vector()) << "one point";
    BaseObject* empty = PolygonObject::Alloc(0, 0);
    EXPECT_EQ(empty->GetRad(), Vector());

    BaseObject* holder = BaseObject::Alloc(Onull);
    EXPECT_EQ(holder->GetRad(), Vector());
    // The null has no points of its own, so its answer now comes from the cached mesh. The mesh is
    // not freed separately below; it goes with holder.
    holder->SetCache(mesh);
    EXPECT_EQ(holder->GetRad(), Vector(2, 2, 0.5));
    BaseObject::Free(holder);
    BaseObject* s = spline;
    BaseObject::Free(s);
    BaseObject::Free(empty);
}

TEST(HostObjects, EveryObjectAnswersAnInterpolationType)
{
    BaseObject* null = BaseObject::Alloc(Onull);
    EXPECT_EQ(null->GetInterpolationType(), SPLINETYPE::LINEAR);
    // Held as a BaseObject on purpose: the call has to reach the spline's own type without a cast.
    BaseObject* spline = SplineObject::Alloc(2, SPLINETYPE::AKIMA);
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::AKIMA) << "through the object";
    BaseObject::Free(spline);
    BaseObject::Free(null);
}

TEST(HostObjects, ResizesWithinTheArraysRoomStillClearEveryNewElement)
{
    // Sixteen quads on their own points, with UVWs; every resize below shrinks or grows by a
    // little, as a cut does, and earlier contents of the dropped elements must not come back.
    MeshData data;
    for (Int32 i = 0; i < 16; ++i)
    {
        for (Int32 k = 0; k < 4; ++k)
            data.points.push_back(Vector(i, k, 1));
        data.polygons.push_back(CPolygon(4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3));
    }
    MeshPtr mesh = MakeMesh(data);
    // Each size starts from the result of the one before. Going from 60 to 64 points, for example,
    // slots 60 to 63 held points of the original mesh and must now read as zero vectors; from 9 to
    // 18 polygons, slots 9 to 17 must be cleared likewise.
    for (const auto& [points, polygons] : std::vector<std::pair<Int32, Int32>>{
             {60, 15}, {64, 16}, {66, 17}, {40, 9}, {70, 18}, {90, 24}, {30, 5}})
    {
        SCOPED_TRACE(testing::Message() << points << " points, " << polygons << " polygons");
        // Copies, not pointers, since the resize may move or overwrite the arrays.
        const std::vector<Vector> before = Points(*mesh);
        const std::vector<CPolygon> beforePolygons = Polygons(*mesh);
        std::vector<UVWStruct> beforeUvws;
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
            beforeUvws.push_back(Uvw(*mesh, i));
        ASSERT_TRUE(mesh->ResizeObject(points, polygons));
        // The UVW tag has to follow the polygon count before its records are read by polygon index
        // below.
        ASSERT_EQ(mesh->GetTagDataCount(Tuvw), polygons);
        ASSERT_EQ(mesh->GetPointCount(), points);
        ASSERT_EQ(mesh->GetPolygonCount(), polygons);
        for (Int32 i = 0; i < points; ++i)
            EXPECT_EQ(mesh->GetPointR()[i],
                      i < static_cast<Int32>(before.size()) ? before[i] : Vector())
                << "point " << i;
        for (Int32 i = 0; i < polygons; ++i)
            EXPECT_EQ(mesh->GetPolygonR()[i], i < static_cast<Int32>(beforePolygons.size())
                                                  ? beforePolygons[i]
                                                  : CPolygon(0, 0, 0, 0))
                << "polygon " << i;
        for (Int32 i = 0; i < polygons; ++i)
            ExpectSameUvw(Uvw(*mesh, i),
                          i < static_cast<Int32>(beforeUvws.size()) ? beforeUvws[i] : UVWStruct());
    }
}

TEST(HostObjects, AResizeKeepsIndicesGrowsTheUvwTagAndKeepsSelectionsOfOldElements)
{
    MeshPtr mesh = MakeMesh(
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 3}, {1, 4, 2, 2}}});
    mesh->GetPointS()->Select(4);
    mesh->GetPolygonS()->Select(1);
    mesh->GetEdgeS()->Select(2);
    // Sides are numbered four to a polygon, so 7 is side 3 of polygon 1 and 2 is side 2 of polygon
    // 0.
    mesh->GetEdgeS()->Select(7);

    ASSERT_TRUE(mesh->ResizeObject(7, 4));
    EXPECT_EQ(Points(*mesh),
              (std::vector<Vector>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {}, {}}));
    EXPECT_EQ(Polygons(*mesh),
              (std::vector<CPolygon>{{0, 1, 2, 3}, {1, 4, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    ASSERT_EQ(mesh->GetTagDataCount(Tuvw), 4);
    ExpectSameUvw(Uvw(*mesh, 1), MadeUvw(1, {0, 1, 2, 3}));
    // Polygon 3 is new, so its record is a cleared one, while polygon 1 above keeps the record it
    // was made with.
    ExpectSameUvw(Uvw(*mesh, 3), UVWStruct());
    EXPECT_EQ(mesh->GetPointS()->Elements(), (std::set<Int32>{4}));
    EXPECT_EQ(mesh->GetPolygonS()->Elements(), (std::set<Int32>{1}));
    EXPECT_EQ(mesh->GetEdgeS()->Elements(), (std::set<Int32>{2, 7}));

    ASSERT_TRUE(mesh->ResizeObject(4, 1)) << "shrinking drops what is gone";
    EXPECT_EQ(mesh->GetTagDataCount(Tuvw), 1);
    // Only points 0 to 3 remain, so selected point 4 drops out, as does polygon 1.
    EXPECT_EQ(mesh->GetPointS()->GetCount(), 0);
    EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0);
    // One polygon leaves sides 0 to 3: 2 stays selected and 7 goes.
    EXPECT_EQ(mesh->GetEdgeS()->Elements(), (std::set<Int32>{2}));

    EXPECT_FALSE(mesh->ResizeObject(-1, 1));
    // The mesh now has 4 points and 1 polygon. Nine points are more than it has had so far, while
    // 3 polygons are fewer than the 4 it had after the first resize.
    const Int64 grows = ExpectFailuresLeaveTheMeshAsItWas(mesh.get(), [](PolygonObject* op)
                                                          { return op->ResizeObject(9, 3); });
    EXPECT_GT(grows, 0);
}
