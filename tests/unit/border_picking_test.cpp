// Border picking: which splines the rays and the trace walk take, in which order and with
// which parameters.
#include "pick_scene.h"

#include "main/plugin_ids.h"
#include "tool/border_picking.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// How near a crossing lies to the exact one: the search lengthens each piece by 0.1 %.
constexpr Float kHitTolerance = 0.002;
constexpr Float kCursor = kPickCursor;

// Fixture that runs the picking modes at one fixed cursor position. Tests build the splines first
// and then call Rays, Trace or Up, each of which samples the document again.
class BorderPickingTest : public PickSceneTest
{
  protected:
    const PickableSplines& Sampled()
    {
        // Sampling anew on each call keeps the result in step with splines added or cleared since
        // the last one. The returned reference is to the member, so the next call replaces its
        // contents.
        EXPECT_TRUE(splines.Sample(&doc, view, doc.GetFirstObject()));
        return splines;
    }
    Int32 Rays(Int32 limit) { return PickAlongRays(Sampled(), kCursor, kCursor, limit, picks); }
    Int32 Trace(Int32 limit)
    {
        // Starts at -1, which is no possible count, so a trace that reports success without
        // setting it is noticed.
        Int32 count = -1;
        EXPECT_TRUE(PickByTracing(Sampled(), kCursor, kCursor, limit, picks, count));
        return count;
    }
    // The crossing of the ray from the cursor straight up.
    PatchSide Up()
    {
        // Up on the screen is the negative y direction in view coordinates, hence the subtraction
        // for the ray's second point.
        PatchSide out{};
        const Vector cursor(kCursor, kCursor, 0);
        PickSplineAlongRay(Sampled(), nullptr, cursor, cursor - Vector(0, 1, 0), cursor, 100000.0,
                           false, out);
        return out;
    }

    PickableSplines splines;
    // Room for four picks, so no limit above 4 may be passed. Both modes write here, and a later
    // run overwrites an earlier one.
    PatchSide picks[4] = {};
};

} // namespace

TEST_F(BorderPickingTest, RaysTakeTheSplinesInRayOrderWithTheirNearestCrossing)
{
    AddSquare(false, true);
    ASSERT_EQ(Rays(4), 4);
    const SplineObject* expected[] = {top, right, bottom, left};
    for (Int32 k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(picks[k].spline, expected[k]);
        // Picks made by rays carry mode 1, those made by tracing carry mode 0.
        EXPECT_EQ(picks[k].mode, 1);
        // The reversed left border runs counter-clockwise around the cursor.
        EXPECT_EQ(picks[k].end, k == 3 ? 0.0 : 1.0);
        EXPECT_EQ(picks[k].direction > 0.0, k != 3);
        // The rays straight up, right, down and left meet the borders nearest, 40 away.
        EXPECT_NEAR(picks[k].distance, 40.0, 1e-9);
    }
    // The top border runs from x = -50 to 50 and the ray meets it at x = 0, halfway along: (0 +
    // 50) / 100 = 0.5.
    EXPECT_NEAR(picks[0].start, 0.5, 1e-4);
    EXPECT_NEAR(picks[0].hitPoint.x, 0.0, kHitTolerance);
    EXPECT_NEAR(picks[0].hitPoint.z, 40.0, kHitTolerance);
}

TEST_F(BorderPickingTest, ShiftLimitsBothModesToThreeBorders)
{
    AddSquare();
    ASSERT_EQ(Rays(3), 3);
    EXPECT_EQ(picks[2].spline, bottom);
    ASSERT_EQ(Trace(3), 3);
    EXPECT_EQ(picks[0].spline, top);
    EXPECT_EQ(picks[2].spline, bottom);
    // The walk stops at the limit, so no next border cuts the third one short and it keeps its
    // full end.
    EXPECT_EQ(picks[2].end, 1.0);
}

TEST_F(BorderPickingTest, SplinesInsideNullsAndCagesAreFoundInsideOtherObjectsNot)
{
    // A negative type marks the nested case: its Null is placed inside a second Null.
    const struct
    {
        const char* name;
        Int32 parentType;
        Bool found;
    } cases[] = {
        {"Null", Onull, true},
        {"SplineCage", ID_SPLINECAGE_OBJECT, true},
        {"nested Nulls", -Onull, true},
        {"patch object", ID_CORVELLA_OBJECT, false},
        {"MultiPatch", ID_MULTIPATCH_OBJECT, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        BaseObject* parent = c.parentType < 0 ? Add(Onull, Add(-c.parentType)) : Add(c.parentType);
        ASSERT_NE(parent, nullptr);
        // The inner line is nearer to the cursor than the outer one, so a search that enters the
        // parent hits it first. If the parent is closed to the search, the ray goes on to the
        // outer line; either way one definite spline is expected.
        SplineObject* inner = Line("inner", {{-50, 0, 20}, {50, 0, 20}}, parent);
        SplineObject* outer = Line("outer", {{-50, 0, 40}, {50, 0, 40}});
        EXPECT_EQ(Up().spline, c.found ? inner : outer);
    }
}

TEST_F(BorderPickingTest, HiddenDisabledLayerOffAndInstanceSplinesAreNeverPicked)
{
    enum Change
    {
        HIDDEN,
        DISABLED,
        LAYER_VIEW_OFF,
        LAYER_GENERATORS_OFF,
        INSTANCE,
    };
    const struct
    {
        const char* name;
        Change change;
    } cases[] = {
        {"hidden", HIDDEN},
        {"disabled", DISABLED},
        {"layer's view off", LAYER_VIEW_OFF},
        {"layer's generators off", LAYER_GENERATORS_OFF},
        {"an Instance of a spline at the top level", INSTANCE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        // The near line would win if it could be picked. Each change takes it out of the search,
        // so the ray has to reach the far line, which also shows that the search itself still
        // works.
        SplineObject* near = Line("near", {{-50, 0, 20}, {50, 0, 20}});
        SplineObject* far = Line("far", {{-50, 0, 40}, {50, 0, 40}});
        switch (c.change)
        {
        case HIDDEN:
            near->SetEditorMode(MODE_OFF);
            break;
        case DISABLED:
            near->SetDeformMode(false);
            break;
        case LAYER_VIEW_OFF:
        case LAYER_GENERATORS_OFF:
        {
            LayerObject* layer = doc.AddLayer("layer");
            // The layer data is a copy: one flag is cleared in it and the whole is written back,
            // leaving the other flags as they were.
            LayerData data = layer->GetRawData();
            (c.change == LAYER_VIEW_OFF ? data.view : data.generators) = false;
            layer->SetLayerData(data);
            near->SetLayerObject(layer);
            break;
        }
        case INSTANCE:
        {
            // The Instance stands where its hidden spline would be seen.
            near->SetEditorMode(MODE_OFF);
            // With its source hidden, the Instance is all that could still be hit at z = 20.
            BaseObject* instance = Add(Oinstance);
            BaseLink link;
            link.SetLink(near);
            GeData value;
            value.SetBaseLink(link);
            instance->SetParameter(DescID(DescLevel(INSTANCEOBJECT_LINK, 0, 0)), value,
                                   DESCFLAGS_SET_NONE);
            break;
        }
        }
        EXPECT_EQ(Up().spline, far);
    }
}

TEST_F(BorderPickingTest, SideViewDepthDecidesWithinOneSplineALaterSplineReplaces)
{
    // In the top view the depth toward the viewer is -y: a crossing at y = 10 lies nearer than
    // one at y = 0 on the same view position.
    const std::vector<Vector> nearFirst = {{-50, 10, 40}, {50, 10, 40}, {50, 0, 40}, {-50, 0, 40}};
    const std::vector<Vector> farFirst = {{-50, 0, 40}, {50, 0, 40}, {50, 10, 40}, {-50, 10, 40}};
    // The first two cases hold both depths in one spline, and the piece at y = 10 wins in either
    // order. Between splines at the same ray distance the later one replaces the earlier, even
    // when it lies deeper, as with y = 0 after y = 10. A later spline at z = 40.02 is 0.02 farther
    // along the ray and does not replace the first.
    const struct
    {
        const char* name;
        std::vector<std::vector<Vector>> splines;
        Int32 expectedSpline;
        Float expectedY;
    } cases[] = {
        {"one spline, near piece first", {nearFirst}, 0, 10.0},
        {"one spline, far piece first", {farFirst}, 0, 10.0},
        {"the later, farther spline",
         {{{-50, 10, 40}, {50, 10, 40}}, {{-50, 0, 40}, {50, 0, 40}}},
         1,
         0.0},
        {"the later, nearer spline",
         {{{-50, 0, 40}, {50, 0, 40}}, {{-50, 10, 40}, {50, 10, 40}}},
         1,
         10.0},
        {"a later spline farther along the ray",
         {{{-50, 0, 40}, {50, 0, 40}}, {{-50, 10, 40.02}, {50, 10, 40.02}}},
         0,
         0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        std::vector<SplineObject*> made;
        // Creation order matters: expectedSpline is an index into made, and the cases depend on
        // which spline comes later.
        for (const auto& points : c.splines)
            made.push_back(Line("s", points));
        const PatchSide hit = Up();
        EXPECT_EQ(hit.spline, made[static_cast<size_t>(c.expectedSpline)]);
        EXPECT_NEAR(hit.hitPoint.y, c.expectedY, 1e-9);
    }
}

TEST_F(BorderPickingTest, AnUnmeasurableSplineEndsTheSearchOfItsSiblings)
{
    // The three lines lie at z = 10, 20 and 30. The first has no length and ends the search within
    // its group, so the line at 20 is passed over although it is nearer. The line at 30 stands
    // outside the group and is still found, so the rest of the document is not given up.
    BaseObject* group = Add(Onull);
    Line("point", {{0, 0, 10}, {0, 0, 10}}, group);
    Line("after it", {{-50, 0, 20}, {50, 0, 20}}, group);
    SplineObject* outside = Line("outside", {{-50, 0, 30}, {50, 0, 30}});
    EXPECT_EQ(Up().spline, outside);
}

TEST_F(BorderPickingTest, TracingWalksAClosedLoopAndMovesTheFirstStartBack)
{
    const struct
    {
        const char* name;
        Bool reverseTop;
        Bool longLeft;
        // The left border crosses the top one at x = -40, which is (-40 + 50) / 100 = 0.1 along
        // it. With the top border reversed the same point lies at 1 - 0.1 = 0.9.
        Float firstStart; // where the left border meets the top one
    } cases[] = {
        {"clockwise", false, false, 0.1},
        {"the first border against the walk", true, false, 0.9},
        // The closing crossing lies along the first border, whatever the last one's length.
        {"a long last border", false, true, 0.1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearDocument();
        AddSquare(c.reverseTop, false, c.longLeft);
        ASSERT_EQ(Trace(4), 4);
        const SplineObject* expected[] = {top, right, bottom, left};
        for (Int32 k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(picks[k].spline, expected[k]);
            EXPECT_EQ(picks[k].mode, 0);
        }
        // This start is known only once the fourth border meets the first again, so it also shows
        // that the loop was closed.
        EXPECT_NEAR(picks[0].start, c.firstStart, 0.002);
        EXPECT_NEAR(picks[0].hitPoint.x, -40.0, kHitTolerance);
        EXPECT_NEAR(picks[0].hitPoint.z, 40.0, kHitTolerance);
        // The next borders start where they cross the previous one, 10 from their start, and
        // every border but the last ends just past the next one.
        EXPECT_NEAR(picks[1].start, 0.1, 0.002);
        EXPECT_NEAR(picks[2].start, 0.1, 0.002);
        // The crossing lies at 0.9, and the end goes a little beyond it. Border 0 is left out
        // because its parameters run the other way in the reversed case.
        for (Int32 k = 1; k < 3; ++k)
        {
            EXPECT_GT(picks[k].end, 0.9);
            EXPECT_LT(picks[k].end, 0.96);
        }
        // Closing the loop moves the start of the first border but does not shorten the last one.
        EXPECT_EQ(picks[3].end, 1.0);
    }
}

TEST_F(BorderPickingTest, TracingASplineThatCrossesNothingGivesOnePick)
{
    top = Line("top", {{-50, 0, 40}, {50, 0, 40}});
    Line("elsewhere", {{-50, 0, -40}, {50, 0, -40}});
    // The first spline counts as a pick even without a neighbour. The other line is parallel to it
    // and 80 away, so the walk cannot go on.
    ASSERT_EQ(Trace(4), 1);
    EXPECT_EQ(picks[0].spline, top);
    EXPECT_EQ(picks[0].mode, 0);
}

TEST_F(BorderPickingTest, NothingIsPickedWithoutSplines)
{
    // A Null gives the sampling an object to visit that is no spline. Sampling and tracing must
    // still succeed, with a count of 0 and not an error.
    Add(Onull);
    EXPECT_EQ(Rays(4), 0);
    EXPECT_EQ(Trace(4), 0);
}
