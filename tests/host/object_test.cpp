// The stand-in host's objects: matrices in the tree and clones.
#include "host/host.h"

#include <gtest/gtest.h>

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
