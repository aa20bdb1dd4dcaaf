// The stand-in host's view: camera projection between screen and world, point ranges and
// points on lines under the mouse.
#include "vector_near.h"
#include "view_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

constexpr Float kPi = 3.14159265358979323846;

} // namespace

TEST(ViewportCamera, ScreenAndWorldRoundTripInEveryProjection)
{
    const Vector points[] = {{10, -5, 3}, {40, 20, -30}, {-25, 7, 60}};
    for (const ViewCase& view : AllViews())
    {
        SCOPED_TRACE(view.name);
        BaseView bv(320, 200);
        view.setUp(bv);
        for (const Vector& p : points)
        {
            EXPECT_TRUE(Near(bv.SW(bv.WS(p)), p, 1e-9));
            // The point is well off the centre, so offsets and the direction of y matter, and its
            // z carries the depth that SW needs. Checking both orders shows that each function
            // undoes the other.
            const Vector screen(17.5, 150.25, 80.0);
            EXPECT_TRUE(Near(bv.WS(bv.SW(screen)), screen, 1e-9));
        }
    }
}

TEST(ViewportCamera, SideViewsLookAlongTheirAxis)
{
    struct Case
    {
        Int32 projection;
        // Both are unit vectors in world space; the third axis, up, is derived from them below.
        Vector looksAlong, right;
    } const cases[] = {
        {PROJECTION_LEFT, {1, 0, 0}, {0, 0, -1}}, {PROJECTION_RIGHT, {-1, 0, 0}, {0, 0, 1}},
        {PROJECTION_FRONT, {0, 0, 1}, {1, 0, 0}}, {PROJECTION_BACK, {0, 0, -1}, {-1, 0, 0}},
        {PROJECTION_TOP, {0, -1, 0}, {1, 0, 0}},  {PROJECTION_BOTTOM, {0, 1, 0}, {-1, 0, 0}},
    };
    const Vector centre(10, -5, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.projection);
        BaseView bv(320, 200);
        ASSERT_TRUE(bv.SetOrthographic(c.projection, centre, 2.0));
        EXPECT_EQ(bv.GetProjection(), c.projection);
        // The camera's centre lands in the middle of the 320 by 200 view, at depth 0.
        EXPECT_TRUE(Near(bv.WS(centre), Vector(160, 100, 0), 1e-12));
        // Depth is in world units and ignores the scale: 7 units forward give z = 7, not 14.
        EXPECT_TRUE(Near(bv.WS(centre + c.looksAlong * 7.0), Vector(160, 100, 7), 1e-12));
        // Across the view the scale of 2 applies: 3 units to the right give 160 + 3 * 2 = 166.
        EXPECT_TRUE(Near(bv.WS(centre + c.right * 3.0), Vector(166, 100, 0), 1e-12));
        // Screen y grows downwards, so 3 units up give 100 - 6 = 94. For the front view the cross
        // product of (0, 0, 1) and (1, 0, 0) is (0, 1, 0).
        EXPECT_TRUE(
            Near(bv.WS(centre + Cross(c.looksAlong, c.right) * 3.0), Vector(160, 94, 0), 1e-12))
            << "up is looking direction cross right";
    }
}

TEST(ViewportCamera, PerspectiveDepthIsTheDistanceInFront)
{
    BaseView bv(320, 200);
    ASSERT_TRUE(bv.SetPerspective(HostCameraLookAt(Vector(0, 0, -100), Vector()), kPi / 2));
    EXPECT_EQ(bv.GetProjection(), PROJECTION_PERSPECTIVE);
    // The camera stands at z = -100, so z = 50 is 150 in front of it. With half the width at 160
    // pixels and a half angle of 45 degrees, x maps to 160 + 160 * x / depth.
    EXPECT_TRUE(Near(bv.WS(Vector(0, 0, 50)), Vector(160, 100, 150), 1e-9));
    // A 90 degree field of view: x = depth reaches the right edge.
    EXPECT_TRUE(Near(bv.WS(Vector(150, 0, 50)), Vector(320, 100, 150), 1e-9));
    // A point behind the camera keeps a negative depth, here -100, and that sign is how callers
    // can tell.
    EXPECT_LT(bv.WS(Vector(0, 0, -200)).z, 0.0);
}

TEST(ViewportCamera, RefusesBadCameras)
{
    BaseView bv(320, 200);
    // Compared after all the refused calls, so a setter that stored part of its input before
    // refusing would show up.
    const Matrix before = bv.GetCameraMatrix();
    const Float nan = std::nan("");
    // The first axis has zero length, so such a matrix has no inverse to bring world points into
    // the camera.
    EXPECT_FALSE(
        bv.SetPerspective(Matrix(Vector(), Vector(), Vector(0, 1, 0), Vector(0, 0, 1)), 1.0));
    // Zero and pi are both excluded as fields of view: half of them gives a tangent of 0 or an
    // unbounded one.
    EXPECT_FALSE(bv.SetPerspective(Matrix(), 0.0));
    EXPECT_FALSE(bv.SetPerspective(Matrix(), kPi));
    EXPECT_FALSE(
        bv.SetPerspective(Matrix(Vector(nan, 0, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0));
    EXPECT_FALSE(bv.SetOrthographic(1, Vector(), 1.0));
    EXPECT_FALSE(bv.SetOrthographic(8, Vector(), 1.0));
    EXPECT_FALSE(bv.SetOrthographic(PROJECTION_TOP, Vector(), 0.0));
    EXPECT_FALSE(bv.SetOrthographic(PROJECTION_TOP, Vector(), nan));
    EXPECT_FALSE(bv.SetViewSize(0, 10));
    EXPECT_FALSE(bv.SetViewSize(20000, 10));
    EXPECT_EQ(bv.GetCameraMatrix(), before);
    EXPECT_EQ(bv.GetProjection(), PROJECTION_PERSPECTIVE);
    EXPECT_EQ(bv.GetWidth(), 320);
}

TEST(ViewportCamera, PointInRangeTakesTenPixels)
{
    struct Case
    {
        // The range is a circle, not a square: (7.5, 7.5) is about 10.6 pixels away and outside,
        // though each part is below 10, while (7, 7) is about 9.9 and inside.
        Float dx, dy;
        Bool inRange;
    } const cases[] = {
        {9, 0, true}, {0, -9.9, true}, {11, 0, false}, {7.5, 7.5, false}, {7, 7, true}};
    for (const ViewCase& view : AllViews())
    {
        BaseView bv(320, 200);
        view.setUp(bv);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(view.name) + " " + std::to_string(c.dx) + "," +
                         std::to_string(c.dy));
            // Building the point from a pixel position and a depth keeps the offsets in pixels
            // whatever the view's projection and scale.
            const Vector p = bv.SW(Vector(100 + c.dx, 50 + c.dy, 40));
            EXPECT_EQ(bv.PointInRange(p, 100, 50), c.inRange);
        }
    }
    BaseView bv(320, 200);
    // The point projects onto the mouse position itself, so only its negative depth can rule it
    // out.
    EXPECT_FALSE(bv.PointInRange(bv.SW(Vector(100, 50, -40)), 100, 50)) << "behind the camera";
    EXPECT_FALSE(bv.PointInRange(Vector(std::nan(""), 0, 0), 100, 50));
}

TEST(ViewportCamera, ProjectPointOnLineFindsThePointUnderTheMouse)
{
    for (const ViewCase& view : AllViews())
    {
        SCOPED_TRACE(view.name);
        BaseView bv(320, 200);
        view.setUp(bv);
        const Vector under = bv.SW(Vector(120, 70, 60));
        // Aiming at another pixel and another depth keeps the line from running along the view
        // ray, where every point would share one pixel. The length of 4 matters for the offset
        // below.
        const Vector direction = (bv.SW(Vector(200, 30, 65)) - under).GetNormalized() * 4.0;
        Float offset = 0.0;
        // Starts at a value other than the expected 0, so the call has to write it.
        Int32 err = -1;
        const Vector p =
            bv.ProjectPointOnLine(under - direction * 3.0, direction, 120, 70, &offset, &err);
        EXPECT_EQ(err, 0);
        // The offset counts multiples of the direction vector, not world units: the start lies 3
        // directions back, which is a distance of 12.
        EXPECT_NEAR(offset, 3.0, 1e-6);
        EXPECT_TRUE(Near(p, under, 1e-6));
        EXPECT_TRUE(Near(bv.WS(p), Vector(120, 70, 60), 1e-6));
    }
}

TEST(ViewportCamera, ProjectPointOnLineFailsWithoutASinglePoint)
{
    BaseView bv(320, 200);
    ASSERT_TRUE(bv.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    const Vector p(5, 6, 7);
    // A zero vector gives no line, (0, 0, 3) runs along the front view's looking direction and so
    // covers a single pixel, and NaN has no usable direction.
    for (const Vector& v : {Vector(), Vector(0, 0, 3), Vector(std::nan(""), 1, 0)})
    {
        // Both start at values that differ from the results expected, so a failing call must still
        // write them, and it returns the line's start point unchanged.
        Float offset = -1.0;
        Int32 err = 0;
        EXPECT_EQ(bv.ProjectPointOnLine(p, v, 10, 10, &offset, &err), p);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(offset, 0.0);
    }
}
