// The stand-in host's containers: typed reads and writes by id.
#include "host/host.h"

#include <gtest/gtest.h>

TEST(HostContainer, TypedReadsAnswerTheCallersDefaultForAbsentOrOtherTypes)
{
    BaseContainer bc;
    bc.SetInt32(1, 7);
    bc.SetFloat(2, 0.25);
    bc.SetString(3, "text");
    bc.SetVector(4, Vector(1, 2, 3));
    EXPECT_EQ(bc.GetInt32(1), 7);
    EXPECT_EQ(bc.GetFloat(2), 0.25);
    EXPECT_EQ(bc.GetFloat(9, -1.0), -1.0);
    EXPECT_EQ(bc.GetInt32(3, -5), -5);
    EXPECT_FALSE(bc.GetBool(9, false));
    EXPECT_TRUE(bc.GetBool(9, true));
    EXPECT_EQ(bc.GetVector(4), Vector(1, 2, 3));
    EXPECT_TRUE(bc.RemoveData(3));
    EXPECT_FALSE(bc.RemoveData(3));
    bc.SetFloat(5, 3.0);
    bc.ClampFloat(5, 0.0, 1.0);
    EXPECT_EQ(bc.GetFloat(5), 1.0);
}

// Large containers find their entries through an index; it must follow every write, removal
// and copy, and the storage order must stay the order of first writes.
TEST(HostContainer, ManyEntriesKeepTheirValuesAndOrderThroughWritesRemovalsAndCopies)
{
    BaseContainer bc;
    const Int32 count = 300;
    const auto idOf = [](Int32 i) { return 1000 + 7 * i; };
    for (Int32 i = 0; i < count; ++i)
        bc.SetInt32(idOf(i), i);
    for (Int32 i = 0; i < count; i += 3)
        bc.SetFloat(idOf(i), 0.5 * i);
    for (Int32 i = 1; i < count; i += 5)
        EXPECT_TRUE(bc.RemoveData(idOf(i)));
    bc.SetInt32(5, -1);
    const BaseContainer copy = bc;
    for (const BaseContainer* c : {static_cast<const BaseContainer*>(&bc), &copy})
    {
        Int32 index = 0;
        for (Int32 i = 0; i < count; ++i)
        {
            const Bool removed = i % 5 == 1;
            EXPECT_EQ(c->GetDataPointer(idOf(i)) == nullptr, removed) << i;
            if (removed)
                continue;
            EXPECT_EQ(c->GetIndexId(index++), idOf(i));
            EXPECT_EQ(c->GetFloat(idOf(i), -1.0), i % 3 == 0 ? 0.5 * i : Float(i));
        }
        EXPECT_EQ(c->GetIndexId(index), 5);
        EXPECT_EQ(c->GetInt32(5), -1);
        EXPECT_EQ(c->GetCount(), index + 1);
        EXPECT_EQ(c->GetDataPointer(idOf(count)), nullptr);
    }
}
