// The clean-up after a stage of the MultiPatch build: the optimize and UVWs for appended
// polygons.
#include "multipatch/mesh_cleanup.h"

#include "host_ptrs.h"

#include <gtest/gtest.h>

namespace
{

// A grid of quads on (columns + 1) x (rows + 1) points, cell by cell along x; each cell's
// sides run bottom (0), right (1), top (2), left (3). Polygon i's UVW at corner k is (i, k, 0).
MeshPtr Grid(Int32 columns, Int32 rows, Bool withTag = true)
{
    const Int32 width = columns + 1;
    MeshPtr mesh(PolygonObject::Alloc(width * (rows + 1), columns * rows));
    for (Int32 y = 0; y <= rows; ++y)
        for (Int32 x = 0; x < width; ++x)
            mesh->GetPointW()[y * width + x] = Vector(x, y, 0);
    VariableTag* tag = withTag ? mesh->MakeVariableTag(Tuvw, columns * rows) : nullptr;
    for (Int32 i = 0; i < columns * rows; ++i)
    {
        const Int32 p = (i / columns) * width + i % columns;
        mesh->GetPolygonW()[i] = CPolygon(p, p + 1, p + 1 + width, p + width);
        if (tag)
            UVWTag::Set(
                tag->GetDataAddressW(), i,
                UVWStruct(Vector(i, 0, 0), Vector(i, 1, 0), Vector(i, 2, 0), Vector(i, 3, 0)));
    }
    return mesh;
}

UVWStruct Uvw(const PolygonObject& mesh, Int32 i)
{
    UVWStruct uv;
    UVWTag::Get(static_cast<const VariableTag*>(mesh.GetTag(Tuvw))->GetDataAddressR(), i, uv);
    return uv;
}

void ExpectUvw(const PolygonObject& mesh, Int32 i, const UVWStruct& expected)
{
    const UVWStruct uv = Uvw(mesh, i);
    EXPECT_EQ(uv.a, expected.a) << i;
    EXPECT_EQ(uv.b, expected.b) << i;
    EXPECT_EQ(uv.c, expected.c) << i;
    EXPECT_EQ(uv.d, expected.d) << i;
}

UVWStruct Own(Int32 i)
{
    return UVWStruct(Vector(i, 0, 0), Vector(i, 1, 0), Vector(i, 2, 0), Vector(i, 3, 0));
}

} // namespace

TEST(CopyUVWsToNewPolygons, NoNewPolygonChangesNothing)
{
    MeshPtr mesh = Grid(2, 1);
    EXPECT_TRUE(CopyUVWsToNewPolygons(mesh.get(), 2, true));
    ExpectUvw(*mesh, 0, Own(0));
    ExpectUvw(*mesh, 1, Own(1));
}

TEST(CopyUVWsToNewPolygons, ANewQuadTakesTheOldOnesUvwsAcrossTheSharedSide)
{
    // Polygon 0 (old) below polygon 1 (new), turned so that its side 2 lies on polygon 0's top.
    MeshPtr mesh = Grid(1, 2);
    mesh->GetPolygonW()[1] = CPolygon(5, 4, 2, 3);
    ASSERT_TRUE(CopyUVWsToNewPolygons(mesh.get(), 1, true));
    // c (point 2) and d (point 3) take polygon 0's UVWs there, b copies c and a copies d.
    const UVWStruct old = Own(0);
    ExpectUvw(*mesh, 1, UVWStruct(old.c, old.d, old.d, old.c));
}

TEST(CopyUVWsToNewPolygons, UvwsSpreadThroughNewPolygonsInIndexOrder)
{
    // 2 x 2 cells, all new: 0 bottom left, 1 bottom right, 2 top left, 3 top right.
    MeshPtr mesh = Grid(2, 2);
    ASSERT_TRUE(CopyUVWsToNewPolygons(mesh.get(), 0, true));
    // Its neighbours all come later: polygon 0 keeps its own.
    ExpectUvw(*mesh, 0, Own(0));
    // Polygon 1 from 0 across its left side (3): d and a on it.
    ExpectUvw(*mesh, 1, UVWStruct(Own(0).b, Own(0).b, Own(0).c, Own(0).c));
    // Polygon 3 from the lower of 1 (below, side 0) and 2 (left, side 3): from 1.
    const UVWStruct below = Uvw(*mesh, 1);
    ExpectUvw(*mesh, 3, UVWStruct(below.d, below.c, below.c, below.d));
}

TEST(CopyUVWsToNewPolygons, ALaterSideReplacesTheChoiceOnlyWithALowerIndex)
{
    // Cells numbered column by column: polygon 3 (top right) has 2 below (side 0) and 1 to
    // its left (side 3).
    MeshPtr mesh = Grid(2, 2);
    CPolygon* polygons = mesh->GetPolygonW();
    std::swap(polygons[1], polygons[2]);
    ASSERT_TRUE(CopyUVWsToNewPolygons(mesh.get(), 1, true));
    // Polygon 1 (top left) and 2 (bottom right) lie on polygon 0 and take its UVWs.
    const UVWStruct left = Uvw(*mesh, 1);
    ExpectUvw(*mesh, 3, UVWStruct(left.b, left.b, left.c, left.c));
}

TEST(CopyUVWsToNewPolygons, WithoutPreferOldOnlySideZeroCounts)
{
    MeshPtr mesh = Grid(2, 2);
    ASSERT_TRUE(CopyUVWsToNewPolygons(mesh.get(), 1, false));
    // Polygon 1's side 0 is open: it keeps its UVWs though polygon 0 lies on its left.
    ExpectUvw(*mesh, 1, Own(1));
    // Polygon 3 takes polygon 1's across side 0.
    ExpectUvw(*mesh, 3, UVWStruct(Own(1).d, Own(1).c, Own(1).c, Own(1).d));
}

TEST(CopyUVWsToNewPolygons, FailsUnchangedWithoutTagOrAdjacency)
{
    MeshPtr bare = Grid(2, 1, false);
    EXPECT_FALSE(CopyUVWsToNewPolygons(bare.get(), 1, true));

    MeshPtr mesh = Grid(2, 1);
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1);
    EXPECT_FALSE(CopyUVWsToNewPolygons(mesh.get(), 1, true));
    HostFailAllocationAt(0);
    EXPECT_EQ(HostLiveBlocks(), live);
    ExpectUvw(*mesh, 1, Own(1));
}

TEST(OptimizeMesh, SendsTheOptimizeWithItsSettingsAndMergesPoints)
{
    MeshPtr mesh = Grid(2, 1);
    mesh->GetPointW()[1] = mesh->GetPointW()[0] + Vector(0.004, 0, 0);
    mesh->GetPolygonW()[0] = CPolygon(0, 4, 3, 3);
    HostClearModelingCommandLog();
    EXPECT_TRUE(OptimizeMesh(nullptr, mesh.get(), 0.005, true, false));
    const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 227);
    EXPECT_EQ(log[0].mode, MODELINGCOMMANDMODE::ALL);
    EXPECT_EQ(log[0].settings.GetFloat(2076), 0.005);
    EXPECT_TRUE(log[0].settings.GetBool(2077));
    EXPECT_FALSE(log[0].settings.GetBool(2078, true));
    EXPECT_TRUE(log[0].settings.GetBool(2079));
    // Point 1 went into point 0; every point is used.
    EXPECT_EQ(mesh->GetPointCount(), 5);
}
