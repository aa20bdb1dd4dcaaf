// The adjacency a MultiPatch build hands from step to step: built once, the host's answers,
// built again once forgotten.
#include "multipatch/mesh_adjacency.h"

#include "mesh_fixture.h"

#include <gtest/gtest.h>

namespace
{

// Expects adjacency to answer what a Neighbor of its own gives for op.
void ExpectTheHostsAdjacency(Neighbor& adjacency, const PolygonObject& op)
{
    Neighbor expected;
    ASSERT_TRUE(expected.Init(op.GetPointCount(), op.GetPolygonR(), op.GetPolygonCount()));
    for (Int32 p = 0; p < op.GetPolygonCount(); ++p)
        for (Int32 k = 0; k < 4; ++k)
        {
            EXPECT_EQ(adjacency.GetPolyInfo(p)->face[k], expected.GetPolyInfo(p)->face[k]);
            EXPECT_EQ(adjacency.GetPolyInfo(p)->mark[k], expected.GetPolyInfo(p)->mark[k]);
        }
    EXPECT_EQ(adjacency.GetEdgeCount(), expected.GetEdgeCount());
}

} // namespace

TEST(MeshAdjacency, IsBuiltOnceUntilForgotten)
{
    MeshPtr op = MakeMesh(QuadGrid(2, 2), false);
    MeshAdjacency adjacency;
    Neighbor* first = adjacency.Of(*op);
    ASSERT_NE(first, nullptr);
    ExpectTheHostsAdjacency(*first, *op);

    const Int64 before = HostAllocationCount();
    EXPECT_EQ(adjacency.Of(*op), first);
    EXPECT_EQ(HostAllocationCount(), before) << "the second call builds nothing";

    // Quad 3 no longer shares its sides: once forgotten, the adjacency follows.
    op->GetPolygonW()[3] = CPolygon(0, 2, 6, 8);
    adjacency.Forget();
    Neighbor* again = adjacency.Of(*op);
    ASSERT_NE(again, nullptr);
    ExpectTheHostsAdjacency(*again, *op);
}

TEST(MeshAdjacency, AFailedBuildAnswersNullAndIsTriedAgain)
{
    MeshPtr op = MakeMesh(QuadGrid(2, 1), false);
    MeshAdjacency adjacency;
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    EXPECT_EQ(adjacency.Of(*op), nullptr);
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), live);
    Neighbor* built = adjacency.Of(*op);
    ASSERT_NE(built, nullptr);
    ExpectTheHostsAdjacency(*built, *op);
    adjacency.Forget();
    EXPECT_EQ(HostLiveBlocks(), live) << "forgetting frees it";
}
