// Recording welded seams: the parameters, the seam point list and its limits.
#include "multipatch/multipatch_ids.h"
#include "multipatch/seam_records.h"

#include "host_ptrs.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{

// Three points along x, the middle one twice, as a weld leaves them.
class SeamRecordTest : public ::testing::Test
{
  protected:
    // The same index row serves both sides of the weld, so the seam runs over one set of four
    // points. The range covers all of them: it starts at 0, and its ends are one past the last
    // index.
    SeamRecordTest()
    {
        std::iota(listA.begin(), listA.end(), 0);
        seam.firstPatch = objects[0].get();
        seam.borderChild = objects[1].get();
        seam.secondPatch = objects[2].get();
        seam.normal = Vector(0, 0, 7);
        seam.rows = BorderRows{points.data(), nullptr, listA.data(), 4, listA.data(), 4};
        seam.range = WeldRange{0, 0, 4, 4};
    }

    Bool Record(Int32& count, const SeamRecord* old = nullptr, Int32 oldCount = 0)
    {
        return RecordSeam(bc, seam, old, oldCount, list, count);
    }

    ObjectPtr objects[3] = {ObjectPtr(BaseObject::Alloc(Onull)),
                            ObjectPtr(BaseObject::Alloc(Onull)),
                            ObjectPtr(BaseObject::Alloc(Onull))};
    std::vector<Vector> points{Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0)};
    std::vector<Int32> listA = std::vector<Int32>(4);
    WeldedSeam seam;
    std::vector<Vector> entries = std::vector<Vector>(20);
    // Takes its pointer from entries, so it must stay declared after it: members are initialised
    // in declaration order.
    SeamPointList list{entries.data(), 20, 0};
    BaseContainer bc;
};

} // namespace

TEST_F(SeamRecordTest, ANewSeamStartsDisabledAndSkipsRepeatedPoints)
{
    Int32 count = 0;
    ASSERT_TRUE(Record(count));
    // The call advances count past the seam it wrote, so the ids checked below use seam 0.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list.used, 4);
    // The header holds the number of listed points plus 0.2 in x: three points give 3.2. The two
    // -1 values mark a disabled seam.
    EXPECT_EQ(entries[0], Vector(3.2, -1, -1));
    EXPECT_EQ(entries[1], Vector(0, 0, 0));
    EXPECT_EQ(entries[2], Vector(1, 0, 0));
    EXPECT_EQ(entries[3], Vector(2, 0, 0));
    // The stored number counts the welded points with the repeat, 4, where the header counts the 3
    // that were listed.
    EXPECT_EQ(bc.GetInt32(MultiPatchSeamId(MULTIPATCH_SEAM_POINTS, 0)), 4);
    EXPECT_EQ(bc.GetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, 0)), Vector(1, 0, 0));
    EXPECT_EQ(bc.GetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_NORMAL, 0)), Vector(0, 0, 7));
    EXPECT_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, 0)), 1.0);
}

TEST_F(SeamRecordTest, TheSameThreeObjectsKeepTheirSettings)
{
    // The first record shares two of the three objects. Matching on those alone would bring in 0.9
    // instead of 0.25 and 0.75.
    const SeamRecord old[] = {
        {seam.firstPatch, seam.borderChild, nullptr, true, 0.9, 0.9},
        {seam.firstPatch, seam.borderChild, seam.secondPatch, true, 0.25, 0.75},
    };
    // The seam is written as number 3 while its old settings sit at index 1, so they can only be
    // found by their objects.
    Int32 count = 3;
    ASSERT_TRUE(Record(count, old, 2));
    EXPECT_TRUE(bc.GetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 3)));
    EXPECT_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 3)), 0.25);
    // An enabled seam has its limits scaled by the listed points: 0.25 gives 1.25 and 0.75 gives
    // 2.75.
    EXPECT_EQ(entries[0], Vector(3.2, 0.25 * 3 + 0.5, 0.75 * 3 + 0.5));
}

TEST_F(SeamRecordTest, AFullListOrTheLastSeamNumberStopsTheRecording)
{
    Int32 count = 0;
    list.capacity = 5; // room for the header and three points, but not below the capacity
    EXPECT_FALSE(Record(count));
    list.capacity = 6;
    // Passing here also needs the refused call to have left list.used at 0: with four entries
    // already taken, another four would not fit in 6.
    EXPECT_TRUE(Record(count));
    count = kMultiPatchMaxSeams;
    // With the list emptied, only the seam number is left as a reason to refuse.
    list.used = 0;
    EXPECT_FALSE(Record(count));
    EXPECT_EQ(count, kMultiPatchMaxSeams);
}
