// The numbers and label points of the holes of a mesh, and which records stay valid for the
// fill afterwards.
#include "multipatch/hole_numbering.h"

#include "mesh_fixture.h"

#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A row of cells quads on the points (x, y + y0) for x 0 to cells, y 0 and 1, appended to
// mesh; the cells' polygons follow in the given order of their x.
void AddStrip(MeshData& mesh, const std::vector<Int32>& order, Float y0 = 0.0)
{
    const Int32 base = static_cast<Int32>(mesh.points.size());
    const Int32 width = static_cast<Int32>(order.size()) + 1;
    for (Int32 y = 0; y <= 1; ++y)
        for (Int32 x = 0; x < width; ++x)
            mesh.points.push_back(Vector(x, y + y0, 0));
    for (const Int32 x : order)
        mesh.polygons.push_back(
            CPolygon(base + x, base + x + 1, base + x + 1 + width, base + x + width));
}

std::vector<Int32> Cells(Int32 count)
{
    std::vector<Int32> order;
    for (Int32 x = 0; x < count; ++x)
        order.push_back(x);
    return order;
}

// The first ten holes enabled, as a new MultiPatch has them.
BaseContainer NewSettings()
{
    BaseContainer bc;
    for (Int32 i = 0; i < kMultiPatchInitialHoles; ++i)
        bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, i), true);
    return bc;
}

struct Numbered
{
    Int32 count = 0;
    std::vector<Vector> labels;
    std::vector<Bool> valid;
};

Numbered Number(const MeshData& data, BaseContainer& bc)
{
    MeshPtr mesh = MakeMesh(data, false);
    BorderSides sides;
    EXPECT_TRUE(CollectBorderSides(sides, *mesh));
    Numbered numbered;
    numbered.count = NumberHoles(sides, mesh->GetPointR(), bc);
    EXPECT_EQ(bc.GetInt32(MULTIPATCH_HOLE_COUNT), numbered.count);
    for (Int32 i = 0; i < numbered.count; ++i)
        numbered.labels.push_back(bc.GetVector(MultiPatchHoleId(MULTIPATCH_HOLE_POS, i)));
    for (Int32 r = 0; r < sides.n; ++r)
    {
        numbered.valid.push_back(sides.records[r].valid);
        EXPECT_EQ(sides.records[r].state, 0);
    }
    FreeBorderSides(sides);
    return numbered;
}

TEST(HoleNumberingTest, OneQuadHasAHolePerSideLabelledAtItsStart)
{
    MeshData quad;
    AddStrip(quad, {0});
    BaseContainer bc = NewSettings();
    const Numbered numbered = Number(quad, bc);
    EXPECT_EQ(numbered.count, 4);
    EXPECT_EQ(numbered.labels, (std::vector<Vector>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(numbered.valid, std::vector<Bool>(4, true));
}

TEST(HoleNumberingTest, LabelHalfWayAlongTheHole)
{
    // The first hole of a strip is its bottom run: the label lies at the start of its third
    // side for four sides, of its last side for two or three.
    const std::vector<std::pair<Int32, Float>> cases = {{2, 1.0}, {3, 2.0}, {4, 2.0}, {6, 3.0}};
    for (const auto& [cells, x] : cases)
    {
        MeshData strip;
        AddStrip(strip, Cells(cells));
        BaseContainer bc = NewSettings();
        const Numbered numbered = Number(strip, bc);
        EXPECT_EQ(numbered.count, 4) << cells;
        EXPECT_EQ(numbered.labels[0], Vector(x, 0, 0)) << cells;
    }
}

TEST(HoleNumberingTest, FirstLoopStartsAfterACornerLaterLoopsAtTheirLowestRecord)
{
    // A strip whose middle cell comes first: record 0 lies inside the bottom run.
    MeshData middleFirst;
    AddStrip(middleFirst, {1, 0, 2});
    BaseContainer first = NewSettings();
    const Numbered alone = Number(middleFirst, first);
    EXPECT_EQ(alone.count, 4);
    EXPECT_EQ(alone.labels[0], Vector(2, 0, 0)); // the whole bottom run, begun at the left

    // After a quad, the same strip is a later loop: it starts at its lowest record, so its
    // bottom run is numbered as two holes, its part from that record on first.
    MeshData two;
    AddStrip(two, {0});
    AddStrip(two, {1, 0, 2}, 5.0);
    BaseContainer bc = NewSettings();
    const Numbered numbered = Number(two, bc);
    EXPECT_EQ(numbered.count, 9);
    EXPECT_EQ(numbered.labels, (std::vector<Vector>{{0, 0, 0},
                                                    {1, 0, 0},
                                                    {1, 1, 0},
                                                    {0, 1, 0},
                                                    {2, 5, 0},
                                                    {3, 5, 0},
                                                    {1, 6, 0},
                                                    {0, 6, 0},
                                                    {0, 5, 0}}));
}

TEST(HoleNumberingTest, TicksEnableHolesByNumber)
{
    // Three lone quads: twelve holes, one record each, in record order.
    MeshData quads;
    for (Int32 k = 0; k < 3; ++k)
        AddStrip(quads, {0}, 3.0 * k);
    BaseContainer bc = NewSettings();
    Numbered numbered = Number(quads, bc);
    EXPECT_EQ(numbered.count, 12);
    std::vector<Bool> expected(12, true);
    expected[10] = expected[11] = false; // an eleventh hole starts unticked
    EXPECT_EQ(numbered.valid, expected);

    bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, 10), true);
    bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, 3), false);
    numbered = Number(quads, bc);
    expected[10] = true;
    expected[3] = false;
    EXPECT_EQ(numbered.valid, expected);
}

TEST(HoleNumberingTest, AtMost500HolesAreNumbered)
{
    // 130 lone quads: 520 holes, of which only the first 500 count; the rest stay disabled
    // even when their ticks are set.
    MeshData quads;
    for (Int32 k = 0; k < 130; ++k)
        AddStrip(quads, {0}, 3.0 * k);
    BaseContainer bc;
    for (Int32 i = 0; i < 520; ++i)
        bc.SetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, i), true);
    const Numbered numbered = Number(quads, bc);
    EXPECT_EQ(numbered.count, kMultiPatchMaxStoredCount);
    EXPECT_EQ(numbered.labels[499], Vector(0, 3.0 * 124 + 1, 0));
    EXPECT_FALSE(bc.Contains(MultiPatchHoleId(MULTIPATCH_HOLE_POS, 500)));
    for (Int32 r = 0; r < 520; ++r)
        EXPECT_EQ(numbered.valid[r], r < 500) << r;
}

} // namespace
