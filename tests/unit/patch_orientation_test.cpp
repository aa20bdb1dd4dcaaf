// A consistent orientation of the cells: settled through shared edges from the first enabled.
#include "cage/patch_orientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class PatchOrientationTest : public ::testing::Test
{
  protected:
    // A cell through the corners in order (three or four).
    void AddCell(const std::vector<Vector>& corners, Int32 flags = 0)
    {
        CagePatch* patch = patches.AppendNew();
        ASSERT_NE(patch, nullptr);
        patch->sides = static_cast<Int32>(corners.size());
        for (size_t k = 0; k < corners.size(); ++k)
            patch->corner[k] = corners[k];
        if (patch->sides == 3)
            patch->corner[3] = corners[0];
        patch->flags = flags;
    }

    // The unit square with its lower left corner at x, counter-clockwise or clockwise.
    void AddSquare(Float x, Bool clockwise = false, Int32 flags = 0)
    {
        const Vector a(x, 0, 0), b(x + 1, 0, 0), c(x + 1, 1, 0), d(x, 1, 0);
        if (clockwise)
            AddCell({a, d, c, b}, flags);
        else
            AddCell({a, b, c, d}, flags);
    }

    std::vector<Int32> Flags() const
    {
        std::vector<Int32> flags;
        for (Int32 i = 0; i < patches.GetCount(); ++i)
            flags.push_back(patches[i].flags);
        return flags;
    }

    static constexpr Int32 S = CAGEPATCH_SETTLED;
    static constexpr Int32 R = CAGEPATCH_REVERSED;
    static constexpr Int32 D = CAGEPATCH_DISABLED;
    CagePatchArray patches;
};

} // namespace

TEST_F(PatchOrientationTest, NeighboursTurnTheWayTheFirstFaces)
{
    AddSquare(0);
    AddSquare(1, true); // runs along the shared edge the same way: reversed
    AddSquare(2, true); // opposite to its reversed neighbour: reversed too
    AddSquare(3);       // the same way as its reversed neighbour: kept
    ASSERT_TRUE(OrientPatches(patches, false));
    EXPECT_EQ(Flags(), (std::vector<Int32>{S, S | R, S | R, S}));
}

TEST_F(PatchOrientationTest, FlipReversesTheFirstAndEveryConnectedCell)
{
    AddSquare(0);
    AddSquare(1);
    AddSquare(5); // shares no edge
    ASSERT_TRUE(OrientPatches(patches, true));
    EXPECT_EQ(Flags(), (std::vector<Int32>{S | R, S | R, 0}));
}

// Corners within 0.01 in every coordinate are one corner.
TEST_F(PatchOrientationTest, EdgesMatchWithinTheTolerance)
{
    AddSquare(0);
    AddCell({{1.005, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1.005, 0}}, 0);
    AddCell({{2.02, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}}, 0);
    ASSERT_TRUE(OrientPatches(patches, true));
    EXPECT_EQ(Flags(), (std::vector<Int32>{S | R, S | R, 0}));
}

// The first enabled cell leads; disabled cells neither settle nor pass the orientation on.
TEST_F(PatchOrientationTest, DisabledCellsAreLeftOut)
{
    AddSquare(0, false, D);
    AddSquare(1, true);
    AddSquare(2, false, D);
    AddSquare(3); // its only neighbour is disabled
    AddSquare(0); // beside the first enabled cell, running the same way along the edge
    ASSERT_TRUE(OrientPatches(patches, false));
    EXPECT_EQ(Flags(), (std::vector<Int32>{D, S, D, 0, S | R}));
}

// A cell listed before the neighbour it depends on settles in a later pass.
TEST_F(PatchOrientationTest, LaterPassesReachCellsListedEarlier)
{
    AddSquare(0);
    AddSquare(2, true); // touches only the next cell
    AddSquare(1);
    ASSERT_TRUE(OrientPatches(patches, false));
    EXPECT_EQ(Flags(), (std::vector<Int32>{S, S | R, S}));
}

// A triangle's outline closes through corner[3] = corner[0].
TEST_F(PatchOrientationTest, ATriangleSharesItsClosingEdge)
{
    AddSquare(0);
    AddCell({{1, 1, 0}, {2, 0.5, 0}, {1, 0, 0}}); // closing edge (1,0) to (1,1): as the square's
    ASSERT_TRUE(OrientPatches(patches, false));
    EXPECT_EQ(Flags(), (std::vector<Int32>{S, S | R}));
}

TEST_F(PatchOrientationTest, NoEnabledCellAnswersFalse)
{
    EXPECT_FALSE(OrientPatches(patches, false));
    AddSquare(0, false, D);
    AddSquare(1, false, D);
    EXPECT_FALSE(OrientPatches(patches, true));
    EXPECT_EQ(Flags(), (std::vector<Int32>{D, D}));
}
