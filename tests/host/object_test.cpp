// The stand-in host's objects: matrices in the tree and clones.
#include "host_ptrs.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <set>

TEST(HostObjects, ChildMatricesComposeAndClonesKeepTheTree)
{
    BaseObject* parent = BaseObject::Alloc(Onull);
    BaseObject* child = BaseObject::Alloc(Onull);
    child->InsertUnder(parent);
    parent->SetMl(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    child->SetMg(Matrix(Vector(3, 4, 5), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    EXPECT_EQ(child->GetMl().off, Vector(-7, 4, 5));
    child->SetName("child");
    BaseObject* copy = static_cast<BaseObject*>(parent->GetClone(0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDown(), nullptr);
    EXPECT_EQ(copy->GetDown()->GetName(), String("child"));
    EXPECT_EQ(copy->GetDown()->GetMg().off, Vector(3, 4, 5));
    BaseObject::Free(copy);
    BaseObject::Free(parent);
}

TEST(HostObjects, APolygonObjectsCloneHasItsSelections)
{
    MeshPtr mesh(PolygonObject::Alloc(4, 1));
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
    EXPECT_EQ(mesh->GetRad(), Vector(2, 2, 0.5));

    SplineObject* spline = SplineObject::Alloc(1, SPLINETYPE::LINEAR);
    spline->GetPointW()[0] = Vector(5, 5, 5);
    EXPECT_EQ(spline->GetRad(), Vector()) << "one point";
    BaseObject* empty = PolygonObject::Alloc(0, 0);
    EXPECT_EQ(empty->GetRad(), Vector());

    BaseObject* holder = BaseObject::Alloc(Onull);
    EXPECT_EQ(holder->GetRad(), Vector());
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
    BaseObject* spline = SplineObject::Alloc(2, SPLINETYPE::AKIMA);
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::AKIMA) << "through the object";
    BaseObject::Free(spline);
    BaseObject::Free(null);
}
