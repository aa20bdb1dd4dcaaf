// Reversing and rotating the loop of a patch object's border children.
#include "patch_scene.h"
#include "spline_through.h"

#include "corvella/border_loop.h"
#include "corvella/corvella_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

Int32 g_updates = 0; // how often the patch was sent message 5

// Fixture that gives the patch children and settings whose values tell where they came from, so
// that a test can read both orders back as short strings after an operation.
class BorderLoopTest : public PatchSceneTest
{
  protected:
    BorderLoopTest()
    {
        g_updates = 0;
        observed = patch;
        // The observer captures nothing, so what it needs lives in the static observed and the
        // global counter. Messages to other nodes are not counted.
        HostSetMessageObserver(
            [](const C4DAtom* node, Int32 id, void*)
            {
                if (node == observed && id == MSG_UPDATE)
                    ++g_updates;
            });
    }
    // Runs before the base class is torn down, so messages sent during that teardown no longer
    // reach the observer.
    ~BorderLoopTest() override { HostSetMessageObserver(nullptr); }

    // count children named A, B, C, ..., and border k's range (k / 10, 1 - k / 10) and a
    // curve whose first knot lies at 10 (k + 1), for the stored border count.
    void MakeBorders(Int32 count, Int32 borderCount)
    {
        for (Int32 i = 0; i < count; ++i)
        {
            const std::string name(1, static_cast<char>('A' + i));
            AddNamedSpline(doc, name.c_str(), {kCornerA, kCornerB}, patch);
        }
        BaseContainer& bc = Settings();
        bc.SetInt32(PATCH_BORDER_COUNT, borderCount);
        // All four borders get data whatever the two counts say, which lets a test see that
        // borders beyond the count stay untouched. Border 2, for example, gets the range 0.2 to
        // 0.8 and a knot at 30.
        for (Int32 k = 0; k < 4; ++k)
        {
            bc.SetFloat(PatchRangeStartId(k), k / 10.0);
            bc.SetFloat(PatchRangeEndId(k), 1.0 - k / 10.0);
            SplineData* curve =
                bc.GetDataPointerW(PatchSpacingId(k))->GetCustomDataType<SplineData>();
            curve->Reset();
            curve->InsertKnot(0.0, 10.0 * (k + 1), 32);
        }
        // Two different values, so that a swap can be seen.
        bc.SetInt32(PATCH_SUBDIV_U, 3);
        bc.SetInt32(PATCH_SUBDIV_V, 5);
    }

    std::string Children() const
    {
        std::string names;
        for (const BaseObject* child = patch->GetDown(); child; child = child->GetNext())
            names += child->GetName().ToUtf8();
        return names;
    }

    // Whose data each border holds now, by the border the data started at ("0123" unchanged).
    std::string DataOwners()
    {
        std::string owners;
        const BaseContainer& bc = Settings();
        for (Int32 k = 0; k < 4; ++k)
        {
            const Float start = bc.GetFloat(PatchRangeStartId(k));
            // Adding 0.5 rounds to the nearest border: a start of 0.3 gives 3.5 and so owner 3,
            // even if the product falls slightly short of 3. The checks below then require the
            // range end and the curve to come from that same border. Every border needs a curve
            // here, since the pointers are used unchecked.
            const Int32 owner = static_cast<Int32>(start * 10.0 + 0.5);
            EXPECT_EQ(bc.GetFloat(PatchRangeEndId(k)), 1.0 - owner / 10.0) << k;
            const SplineData* curve =
                bc.GetDataPointer(PatchSpacingId(k))->GetCustomDataType<SplineData>();
            EXPECT_EQ(curve->GetKnot(0)->vPos.y, 10.0 * (owner + 1)) << k;
            owners += std::to_string(owner);
        }
        return owners;
    }

    static inline BaseObject* observed = nullptr;
};

} // namespace

TEST_F(BorderLoopTest, ReverseSwapsTheSecondAndLastOfTheFirstFourWithTheirData)
{
    struct Case
    {
        Int32 children;
        Int32 borderCount;
        const char* order;
        const char* owners;
    };
    // The children follow their own number, the data the stored border count. In "0321" borders 1
    // and 3 have traded data; with three borders 1 and 2 trade and border 3 keeps its own. A
    // stored count of 0 or 7 moves the children but no data.
    const Case cases[] = {
        {4, 4, "ADCB", "0321"},  {3, 3, "ACB", "0213"},
        {5, 4, "ADCBE", "0321"}, {4, 0, "ADCB", "0123"},
        {4, 7, "ADCB", "0123"},  {2, 4, "AB", "0123"}, // too few children: nothing at all
        {0, 4, "", "0123"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // Removes the children left by the case before, always taking the first until none
        // remains.
        while (BaseObject* child = patch->GetDown())
            BaseObject::Free(child);
        MakeBorders(c.children, c.borderCount);
        // Cleared after the scene is built, so that only messages from the call under test count.
        g_updates = 0;
        ReverseBorderLoop(&doc, patch);
        EXPECT_EQ(Children(), c.order);
        EXPECT_EQ(DataOwners(), c.owners);
        EXPECT_EQ(g_updates, c.children >= 3 ? 1 : 0);
        // The subdivisions stay.
        EXPECT_EQ(Settings().GetInt32(PATCH_SUBDIV_U), 3);
        EXPECT_EQ(Settings().GetInt32(PATCH_SUBDIV_V), 5);
    }
}

TEST_F(BorderLoopTest, RotateMovesTheLastChildToTheFrontAndTheDataOnWithTheChildren)
{
    struct Case
    {
        Int32 children;
        Int32 borderCount;
        const char* order;
        const char* owners;
        Bool subdivisionsSwapped;
    };
    // "3012" means that border 0 now holds the data of border 3, and each other border k that of k
    // - 1. With three borders the last one keeps its data. The subdivisions change places only for
    // a stored count of 4, where one step turns u sides into v sides. A single child keeps its
    // place, yet the data still moves and one update is sent.
    const Case cases[] = {
        {4, 4, "DABC", "3012", true},  {3, 3, "CAB", "2013", false},
        {5, 4, "EABCD", "3012", true}, // the fifth child comes to the front
        {4, 0, "DABC", "0123", false}, {4, 5, "DABC", "0123", false},
        {1, 4, "A", "3012", true},     {0, 4, "", "0123", false}, // no child: nothing at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        while (BaseObject* child = patch->GetDown())
            BaseObject::Free(child);
        MakeBorders(c.children, c.borderCount);
        g_updates = 0;
        RotateBorderLoop(&doc, patch);
        EXPECT_EQ(Children(), c.order);
        EXPECT_EQ(DataOwners(), c.owners);
        EXPECT_EQ(g_updates, c.children > 0 ? 1 : 0);
        const BaseContainer& bc = Settings();
        EXPECT_EQ(bc.GetData(PATCH_SUBDIV_U), GeData(Int32{c.subdivisionsSwapped ? 5 : 3}));
        EXPECT_EQ(bc.GetData(PATCH_SUBDIV_V), GeData(Int32{c.subdivisionsSwapped ? 3 : 5}));
    }
}

TEST_F(BorderLoopTest, ABorderWithoutACurveLeavesNoneBehind)
{
    MakeBorders(4, 4);
    BaseContainer& bc = Settings();
    // DataOwners would dereference the missing curve, so this test reads the knots itself.
    bc.RemoveData(PatchSpacingId(3));
    RotateBorderLoop(&doc, patch);
    // The gap moves on like a curve would: border 3 had none, so border 0 must lose the one it
    // had. Border k now holds the curve of k - 1, whose knot lies at 10 * k.
    EXPECT_FALSE(bc.Contains(PatchSpacingId(0)));
    for (Int32 k = 1; k < 4; ++k)
        EXPECT_EQ(bc.GetDataPointer(PatchSpacingId(k))
                      ->GetCustomDataType<SplineData>()
                      ->GetKnot(0)
                      ->vPos.y,
                  10.0 * k);
    // Borders 1 and 3 trade places, so the knot at 30 arrives at border 1, while border 0 still
    // has no curve.
    ReverseBorderLoop(&doc, patch);
    EXPECT_FALSE(bc.Contains(PatchSpacingId(0)));
    EXPECT_EQ(
        bc.GetDataPointer(PatchSpacingId(1))->GetCustomDataType<SplineData>()->GetKnot(0)->vPos.y,
        30.0);
}
