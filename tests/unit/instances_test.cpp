// Instance children that follow the user's splines.
#include "host_ptrs.h"
#include "spline_through.h"

#include "corvella/instances.h"

#include <gtest/gtest.h>

namespace
{

// The spline hangs under holder, not under parent, so its relative and global places differ: (10,
// 20, 30) + (1, 2, 3) gives the global (11, 22, 33). An Instance put under parent with the
// spline's relative matrix would therefore land at (1, 2, 3) and be caught.
class InstanceTest : public ::testing::Test
{
  protected:
    InstanceTest()
    {
        parent = BaseObject::Alloc(Onull);
        doc.InsertObject(parent, nullptr, nullptr);
        holder = BaseObject::Alloc(Onull);
        holder->SetRelPos(Vector(10, 20, 30));
        doc.InsertObject(holder, nullptr, parent);
        spline = AddNamedSpline(doc, "Rim", {{0, 0, 0}, {100, 0, 0}}, holder);
        spline->SetRelPos(Vector(1, 2, 3));
    }

    // The number of allocations that making one Instance takes.
    static Int64 InstanceAllocations()
    {
        // Measured at run time instead of written as a constant, so the short-memory test can aim
        // just past the Instance's own allocations. The probe is not inserted in a document and is
        // freed here.
        const Int64 before = HostAllocationCount();
        BaseObject* probe = BaseObject::Alloc(Oinstance);
        const Int64 count = HostAllocationCount() - before;
        BaseObject::Free(probe);
        return count;
    }

    BaseDocument doc;
    BaseObject* parent = nullptr;
    BaseObject* holder = nullptr;
    SplineObject* spline = nullptr;
};

} // namespace

TEST_F(InstanceTest, FollowsItsObjectByNameLinkAndGlobalMatrix)
{
    BaseObject* instance = CreateInstanceOf(&doc, parent, nullptr, spline);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetType(), Oinstance);
    EXPECT_EQ(instance->GetName(), String("Rim"));
    EXPECT_EQ(instance->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc), spline);
    EXPECT_EQ(instance->GetMg(), spline->GetMg());
    EXPECT_EQ(instance->GetMg().off, Vector(11, 22, 33));
    // The spline stays where it was.
    EXPECT_EQ(spline->GetUp(), holder);
}

TEST_F(InstanceTest, GoesUnderItsParentAfterItsPredecessor)
{
    // A null predecessor means the front of the parent's list: front is made third yet comes
    // before first and second.
    BaseObject* first = CreateInstanceOf(&doc, parent, nullptr, spline);
    BaseObject* second = CreateInstanceOf(&doc, parent, first, spline);
    BaseObject* front = CreateInstanceOf(&doc, parent, nullptr, spline);
    BaseObject* top = CreateInstanceOf(&doc, nullptr, nullptr, spline);
    EXPECT_EQ(parent->GetDown(), front);
    EXPECT_EQ(front->GetNext(), first);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(doc.GetFirstObject(), top);
    EXPECT_EQ(top->GetUp(), nullptr);
    // No name check: every Instance keeps the spline's name.
    for (const BaseObject* op : {first, second, front, top})
        EXPECT_EQ(op->GetName(), String("Rim"));
}

TEST_F(InstanceTest, ShortMemoryGivesNullAndAtMostAnUnlinkedInstance)
{
    // The probe is made and freed before live is read, so it does not disturb the balance of
    // blocks checked below.
    const Int64 allocations = InstanceAllocations();
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    EXPECT_EQ(CreateInstanceOf(&doc, parent, nullptr, spline), nullptr);
    HostFailAllocationAt(0);
    EXPECT_EQ(parent->GetDown(), nullptr);
    EXPECT_EQ(HostLiveBlocks(), live);

    // Without a link holder the Instance is already in the document, unlinked.
    HostFailAllocationAt(allocations + 1);
    // The Instance itself gets its full number of allocations here and the very next one fails, so
    // the call still answers null.
    EXPECT_EQ(CreateInstanceOf(&doc, parent, nullptr, spline), nullptr);
    HostFailAllocationAt(0);
    const BaseObject* unlinked = parent->GetDown();
    ASSERT_NE(unlinked, nullptr);
    EXPECT_EQ(unlinked->GetType(), Oinstance);
    EXPECT_FALSE(unlinked->GetDataInstance()->Contains(INSTANCEOBJECT_LINK));
}
