// The stand-in host's links between objects.
#include "host/host.h"

#include <gtest/gtest.h>

TEST(HostLinks, ResolveOnlyInTheTargetsDocumentWhileItLives)
{
    BaseDocument doc, other;
    BaseObject* target = BaseObject::Alloc(Onull);
    doc.InsertObject(target, nullptr, nullptr);
    BaseContainer bc;
    bc.SetLink(1001, target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), target);
    EXPECT_EQ(bc.GetObjectLink(1001, &other), nullptr);
    EXPECT_EQ(bc.GetObjectLink(1001, nullptr), nullptr);
    BaseObject::Free(target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), nullptr);
}
