/*
 * Builds small cages of child splines and checks the records that CollectSplines leaves in
 * net.splines. The cases cover which children are taken, their order, length and stamp, then the
 * failure paths: no enabled spline, and a failing allocation. Each test owns a fresh CageNetwork,
 * and splines have to be added before collecting.
 */
#include "cage_network.h"

#include "cage/used_splines.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CollectSplines, TakesTheEnabledChildSplinesInOrderAndStampsThem)
{
    CageNetwork net;
    SplineObject* a = net.Add({{0, 0, 0}, {10, 0, 0}});
    BaseObject* other = BaseObject::Alloc(Onull);
    net.doc->InsertObject(other, net.cage, a);
    SplineObject* off = net.Add({{0, 0, 0}, {0, 10, 0}});
    off->SetDeformMode(false);
    SplineObject* b = net.Add({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, SPLINETYPE::LINEAR, true);
    // Nested one level deeper under b, so the count of 2 below shows that only direct children are
    // taken.
    SplineObject* grandchild = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    net.doc->InsertObject(grandchild, b, nullptr);

    net.Collect();
    ASSERT_EQ(net.splines.GetCount(), 2);
    EXPECT_EQ(net.splines[0].spline, a);
    EXPECT_EQ(net.splines[1].spline, b);
    EXPECT_DOUBLE_EQ(net.splines[0].length, 10.0);
    // The closing segment counts: 3 + 4 + 5 back to the start = 12.
    EXPECT_NEAR(net.splines[1].length, 12.0, 0.05);
    EXPECT_FALSE(net.splines[0].closed);
    EXPECT_TRUE(net.splines[1].closed);
    for (Int32 i = 0; i < 2; ++i)
    {
        const CageSpline& record = net.splines[i];
        // The stamp is the low 32 bits of the spline's address, also stored in its container under
        // ID 2000.
        EXPECT_EQ(record.stamp, static_cast<Int32>(static_cast<UInt32>(
                                    reinterpret_cast<std::uintptr_t>(record.spline))));
        EXPECT_EQ(record.spline->GetDataInstance()->GetInt32(2000), record.stamp);
    }
    EXPECT_FALSE(off->GetDataInstance()->Contains(2000));
    EXPECT_EQ(FindSplineIndex(net.splines, b), 1);
    EXPECT_EQ(FindSplineIndex(net.splines, off), -1);
    EXPECT_EQ(FindSplineIndex(net.splines, nullptr), -1);
}

TEST(CollectSplines, UnmeasurableSplineKeepsItsPlaceWithLengthZero)
{
    CageNetwork net;
    net.Add({{5, 5, 5}});
    // Two coincident points span no distance, so this measures zero like the single point above.
    net.Add({{1, 1, 1}, {1, 1, 1}});
    net.Add({{0, 0, 0}, {0, 2, 0}});
    net.Collect();
    ASSERT_EQ(net.splines.GetCount(), 3);
    EXPECT_EQ(net.splines[0].length, 0.0);
    EXPECT_EQ(net.splines[1].length, 0.0);
    EXPECT_DOUBLE_EQ(net.splines[2].length, 2.0);
}

TEST(CollectSplines, NoUsedSplineFailsAndEmptiesTheList)
{
    CageNetwork net;
    net.Add({{0, 0, 0}, {1, 0, 0}});
    // Fills the list first, so that the later failure has a record to clear.
    net.Collect();
    net.cage->GetDown()->SetDeformMode(false);
    EXPECT_FALSE(CollectSplines(net.cage, net.splines));
    EXPECT_TRUE(net.splines.IsEmpty());
}

TEST(CollectSplines, FailsCleanlyWhenMemoryRunsOut)
{
    CageNetwork net;
    for (Int32 i = 0; i < 3; ++i)
        net.Add({{0, 0, Float(i)}, {1, 0, Float(i)}});
    // Fails the first allocation, then the second, and so on, until a run succeeds because it
    // needs fewer than n. The list is reused throughout, so a count of 3 also shows that failed
    // runs leave no extra records.
    for (Int64 n = 1;; ++n)
    {
        HostFailAllocationAt(n);
        const Bool ok = CollectSplines(net.cage, net.splines);
        HostFailAllocationAt(0);
        if (ok)
        {
            EXPECT_EQ(net.splines.GetCount(), 3);
            break;
        }
    }
}
