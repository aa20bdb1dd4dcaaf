// The preview of the picked borders: its layout by the settings, its sizes, its centre, and
// its drawing.
#include "host_ptrs.h"
#include "pick_scene.h"
#include "vector_near.h"

#include "main/patch_tool_settings.h"
#include "tool/border_picking.h"
#include "tool/patch_preview.h"

#include <gtest/gtest.h>

namespace
{

// Follows the preview from the tool's settings to its drawing calls. The mesh tests put border
// splines in the document, pick them around the cursor into the fixture's picks, and hand those
// with their count and a layout to BuildPreview or DrawPatchPreview. The borders have to be in the
// document before Pick() samples it. The layout test goes through the global tool settings, while
// the size test needs only a border count and a layout.
class PatchPreviewTest : public PickSceneTest
{
  protected:
    // The ray picks around the cursor.
    Int32 Pick()
    {
        PickableSplines splines;
        EXPECT_TRUE(splines.Sample(&doc, view, doc.GetFirstObject()));
        return PickAlongRays(splines, kPickCursor, kPickCursor, 4, picks);
    }

    PatchSide picks[4] = {};
};

} // namespace

TEST(PreviewLayout, FollowsTheSettingsWithThreeQuadsOnlyForAnEvenU)
{
    // Besides the switch only the parity of u decides: 8 keeps three quads, 7 drops them. Zero
    // passes as even and is not corrected here; MeasurePreview answers it with an empty size.
    const struct
    {
        Int32 u, v;
        Bool triangleQuads;
        Bool threeQuads;
    } cases[] = {
        {8, 5, true, true},
        {7, 5, true, false},
        {8, 5, false, false},
        {0, 5, true, true},
    };
    for (const auto& c : cases)
    {
        g_patchToolSettings.subdivU = c.u;
        g_patchToolSettings.subdivV = c.v;
        g_patchToolSettings.triangleQuads = c.triangleQuads;
        const PreviewLayout layout = ReadPreviewLayout();
        EXPECT_EQ(layout.u, c.u);
        EXPECT_EQ(layout.v, c.v);
        EXPECT_EQ(layout.threeQuads, c.threeQuads) << c.u;
    }
    // The settings are global, so the last row would otherwise leak into later tests of the same
    // process.
    g_patchToolSettings = {};
}

TEST(PreviewLayout, SizesInSixtyFourBitsAndNoneBelowOneSubdivision)
{
    // Four borders give (u+1)(v+1) points and u*v polygons, whatever threeQuads says: 8 by 3 gives
    // 36 and 24. Three borders ignore v. Their grid has (u+1)(u+2)/2 points and u*u polygons, so 7
    // gives 36 and 49. As three quad regions with h = u/2 they have 3h*h+3h+1 points and 3h*h
    // polygons, so 8 gives 61 and 48. The last row exceeds 32 bits.
    const struct
    {
        Int32 borders;
        PreviewLayout layout;
        Int64 points, polygons;
    } cases[] = {
        {4, {8, 8, false}, 81, 64},
        {4, {8, 3, true}, 36, 24},
        {3, {8, 8, true}, 61, 48},
        {3, {7, 8, false}, 36, 49},
        {3, {2, 8, true}, 7, 3},
        {4, {0, 8, false}, 0, 0},
        {4, {8, -1, false}, 0, 0},
        {3, {0, 8, true}, 0, 0},
        {3, {-3, 8, false}, 0, 0},
        {4, {65535, 65535, false}, 65536LL * 65536LL, 65535LL * 65535LL},
    };
    for (const auto& c : cases)
    {
        const PreviewSize size = MeasurePreview(c.borders, c.layout);
        EXPECT_EQ(size.points, c.points) << c.borders << " " << c.layout.u << " " << c.layout.v;
        EXPECT_EQ(size.polygons, c.polygons) << c.borders << " " << c.layout.u;
    }
}

TEST_F(PatchPreviewTest, BuildsEachLayoutWithItsSizesAndCentre)
{
    const struct
    {
        const char* name;
        Bool square;
        PreviewLayout layout;
        Int32 points, polygons;
    } cases[] = {
        {"four borders", true, {8, 8, false}, 81, 64},
        {"three quad regions", false, {8, 8, true}, 61, 48},
        {"a triangle grid", false, {7, 8, false}, 36, 49},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        if (c.square)
            AddSquare();
        else
            AddTriangle();
        const Int32 count = Pick();
        ASSERT_EQ(count, c.square ? 4 : 3);
        Vector centre(1, 2, 3);
        Bool complete = false;
        MeshPtr mesh(BuildPreview(picks, count, c.layout, centre, complete));
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(complete);
        EXPECT_EQ(mesh->GetPointCount(), c.points);
        EXPECT_EQ(mesh->GetPolygonCount(), c.polygons);
        const Vector* p = mesh->GetPointR();
        const Int32 u = c.layout.u, v = c.layout.v;
        // With u = v = 8 the square's corners are points 0, 8, 72 and 80. Three quad regions keep
        // their centre as the last point, hence the zero tolerance. The triangle grid weighs
        // points 0, 7 and 35 by 0.3333, not by an exact third.
        if (c.square)
        {
            // The mean of the corners, which lie where the borders cross.
            ExpectVectorNear(centre, 0.25 * (p[0] + p[u] + p[v * (u + 1)] + p[v * (u + 1) + u]),
                             1e-9);
            ExpectVectorNear(centre, Vector(0, 0, 0), 0.01);
        }
        else if (c.layout.threeQuads)
            ExpectVectorNear(centre, p[c.points - 1], 0.0);
        else
            ExpectVectorNear(centre, 0.3333 * (p[0] + p[u] + p[c.points - 1]), 1e-9);
    }
}

TEST_F(PatchPreviewTest, NoPreviewBelowOneSubdivisionOrBeyondInt32)
{
    AddSquare();
    ASSERT_EQ(Pick(), 4);
    // A 65535 by 65535 grid needs 65536 * 65536 points, more than Int32 can index. A refusal
    // clears the complete flag but leaves the caller's centre alone, unlike the incomplete build
    // tested below.
    for (const PreviewLayout layout : {PreviewLayout{0, 8, false}, PreviewLayout{8, 0, false},
                                       PreviewLayout{65535, 65535, false}})
    {
        Vector centre(1, 2, 3);
        Bool complete = true;
        EXPECT_EQ(BuildPreview(picks, 4, layout, centre, complete), nullptr);
        EXPECT_FALSE(complete);
        EXPECT_EQ(centre, Vector(1, 2, 3));
    }
}

TEST_F(PatchPreviewTest, DrawsTheCompletePreviewInItsColourThenSetsTheHandlePen)
{
    AddSquare();
    ASSERT_EQ(Pick(), 4);
    Vector centre;
    BaseDrawHelp bh(&doc, nullptr);
    view.ClearDrawLog();
    DrawPatchPreview(&view, &bh, picks, 4, {8, 8, false}, centre);
    const auto& log = view.GetDrawLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, DrawCall::OBJECT);
    EXPECT_EQ(log[0].flags, 3);
    EXPECT_EQ(log[0].handleType, DRAWPASS_OBJECT);
    EXPECT_EQ(log[0].color, Vector(0.5, 0.5, 0.5));
    EXPECT_EQ(log[1].kind, DrawCall::SET_PEN);
    EXPECT_EQ(log[1].color, Vector(1.0, 84.0 / 255.0, 84.0 / 255.0));
    // The preview shows at the cursor, shaded from its green display colour.
    const Vector shown = UnpackColor(view.GetFrame().GetPixel(100, 90));
    EXPECT_GT(shown.y, shown.x);
    EXPECT_GT(shown.y, shown.z);
}

TEST_F(PatchPreviewTest, AnIncompleteBuildDrawsNothingButRenewsTheCentre)
{
    // The right border has no length to measure.
    top = Line("top", {{-50, 0, 40}, {50, 0, 40}});
    right = Line("right", {{40, 0, 0}, {40, 0, 0}});
    bottom = Line("bottom", {{50, 0, -40}, {-50, 0, -40}});
    left = Line("left", {{-40, 0, -50}, {-40, 0, 50}});
    // Written directly instead of through PickAlongRays, so the border of zero length reaches the
    // build whatever picking would do with it.
    picks[0] = {top, 0.5, 1.0, 1.0, 40.0, 1, Vector(0, 0, 40)};
    picks[1] = {right, 0.5, 1.0, 1.0, 40.0, 1, Vector(40, 0, 0)};
    picks[2] = {bottom, 0.5, 1.0, 1.0, 40.0, 1, Vector(0, 0, -40)};
    picks[3] = {left, 0.5, 1.0, 1.0, 40.0, 1, Vector(-40, 0, 0)};
    Vector centre(1, 2, 3);
    BaseDrawHelp bh(&doc, nullptr);
    view.ClearDrawLog();
    DrawPatchPreview(&view, &bh, picks, 4, {8, 8, false}, centre);
    ASSERT_EQ(view.GetDrawLog().size(), 1u);
    EXPECT_EQ(view.GetDrawLog()[0].kind, DrawCall::SET_PEN);
    EXPECT_NE(centre, Vector(1, 2, 3));
}
