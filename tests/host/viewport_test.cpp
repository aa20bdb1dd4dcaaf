// The stand-in host's drawing: primitives into the frame and the log, depth, back faces and
// bad geometry, and the view colours.
#include "host_ptrs.h"
#include "view_scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The pixels of bd's frame in that colour.
Int32 CountPixels(const BaseDraw& bd, const Vector& color)
{
    // Matching is on the whole packed value, so a shaded or blended pixel does not count as color.
    const UInt32 packed = PackColor(color);
    Int32 count = 0;
    for (Int32 y = 0; y < bd.GetHeight(); ++y)
        for (Int32 x = 0; x < bd.GetWidth(); ++x)
            count += bd.GetFrame().GetPixel(x, y) == packed;
    return count;
}

} // namespace

TEST(ViewportDraw, TwoDimensionalPrimitivesWritePixelsAndLog)
{
    struct Case
    {
        const char* name;
        Vector a, b;
        // Both ends of a line are drawn, so x 2 to 6 gives 5 pixels and the diagonal from 0 to 5
        // gives 6. The clipped line starts at x -50, but only x 0 to 3 lie in the frame, which
        // leaves 4.
        Int32 pixels;
    } const cases[] = {
        {"horizontal", {2, 3, 0}, {6, 3, 0}, 5},   {"reversed", {6, 3, 0}, {2, 3, 0}, 5},
        {"vertical", {4, 1, 0}, {4, 8, 0}, 8},     {"diagonal", {0, 0, 0}, {5, 5, 0}, 6},
        {"single pixel", {7, 7, 0}, {7, 7, 0}, 1}, {"clipped", {-50, 2, 0}, {3, 2, 0}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new view for each case keeps the pixel count and the log free of the previous line.
        BaseDraw bd(40, 30);
        bd.SetPen(kRed);
        bd.DrawLine2D(c.a, c.b);
        EXPECT_EQ(CountPixels(bd, kRed), c.pixels);
        // The probe is at b because that end lies inside the frame in each case, while a of the
        // clipped line does not.
        EXPECT_EQ(bd.GetFrame().GetPixel(static_cast<Int32>(c.b.x), static_cast<Int32>(c.b.y)),
                  PackColor(kRed));
        // SetPen is logged too, so the line is entry 1. The size has to be asserted before that
        // entry is read.
        ASSERT_EQ(bd.GetDrawLog().size(), 2u);
        const DrawCall& line = bd.GetDrawLog()[1];
        EXPECT_EQ(line.kind, DrawCall::LINE_2D);
        // The log keeps the ends as they were passed: the clipped case still shows x -50 here.
        EXPECT_EQ(line.a, c.a);
        EXPECT_EQ(line.b, c.b);
        EXPECT_EQ(line.color, kRed);
    }

    BaseDraw bd(40, 30);
    bd.SetPen(kRed, 0);
    bd.DrawPoint2D(Vector(10, 12, 5));
    EXPECT_EQ(CountPixels(bd, kRed), 1);
    EXPECT_EQ(bd.GetFrame().GetPixel(10, 12), PackColor(kRed));
    ASSERT_EQ(bd.GetDrawLog().size(), 2u);
    EXPECT_EQ(bd.GetDrawLog()[0].kind, DrawCall::SET_PEN);
    EXPECT_EQ(bd.GetDrawLog()[1].kind, DrawCall::POINT_2D);
    // The z of 5 has no effect on the pixel, but the log keeps it.
    EXPECT_EQ(bd.GetDrawLog()[1].a, Vector(10, 12, 5));
    bd.ClearDrawLog();
    EXPECT_TRUE(bd.GetDrawLog().empty());
}

TEST(ViewportDraw, ThreeDimensionalPrimitivesGoThroughTheMatrix)
{
    // The middle of an 80 x 60 view is pixel (40, 30). At scale 1 a global x of -20 lands on 40 -
    // 20 = 20, and a global y of 10 on 30 - 10 = 20, since rows count downwards.
    BaseDraw bd(80, 60);
    ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    const Matrix m = Translation(Vector(-20, 10, 0));
    bd.SetMatrix_Matrix(nullptr, m);
    bd.SetPen(kRed);
    bd.DrawLine(Vector(0, 0, 0), Vector(10, 0, 0), 6144);
    const std::vector<DrawCall>& log = bd.GetDrawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, DrawCall::SET_MATRIX);
    EXPECT_EQ(log[0].matrix, m);
    EXPECT_EQ(log[2].kind, DrawCall::LINE);
    EXPECT_EQ(log[2].flags, 6144);
    EXPECT_EQ(log[2].matrix, m);
    // The end is logged before the matrix is applied: (10, 0, 0), not the global (-10, 10, 0). The
    // matrix stored in the same entry is what places it.
    EXPECT_EQ(log[2].b, Vector(10, 0, 0));
    // Global (-20, 10) to (-10, 10): view x 20 to 30 at y 20.
    EXPECT_EQ(CountPixels(bd, kRed), 11);
    EXPECT_EQ(bd.GetFrame().GetPixel(20, 20), PackColor(kRed));
    EXPECT_EQ(bd.GetFrame().GetPixel(30, 20), PackColor(kRed));
}

TEST(ViewportDraw, HandlesAreSquaresBySize)
{
    struct Case
    {
        DRAWHANDLE type;
        // The side in pixels. The sides are odd, so the square has a middle pixel to sit on the
        // handle's position.
        Int32 side;
    } const cases[] = {{DRAWHANDLE::MINI, 3},
                       {DRAWHANDLE::SMALL, 5},
                       {DRAWHANDLE::MIDDLE, 7},
                       {DRAWHANDLE::BIG, 9}};
    for (const Case& c : cases)
    {
        BaseDraw bd(40, 30);
        bd.SetPen(kRed);
        // DrawHandle takes a world position, so SW first turns pixel (20, 15) at depth 10 into
        // one. The handle comes out at that pixel only if the two conversions undo each other.
        bd.DrawHandle(bd.SW(Vector(20, 15, 10)), c.type, 2048);
        EXPECT_EQ(CountPixels(bd, kRed), c.side * c.side);
        // The top right corner of a square centred on (20, 15). For BIG, 9 / 2 is 4 in whole
        // numbers, so the corner is (24, 11).
        EXPECT_EQ(bd.GetFrame().GetPixel(20 + c.side / 2, 15 - c.side / 2), PackColor(kRed));
        EXPECT_EQ(bd.GetDrawLog().back().kind, DrawCall::HANDLE);
        EXPECT_EQ(bd.GetDrawLog().back().handleType, static_cast<Int32>(c.type));
        EXPECT_EQ(bd.GetDrawLog().back().flags, 2048);
    }
}

TEST(ViewportDraw, LineStripBlendsItsPointColours)
{
    // With the origin at pixel (20, 15) and scale 1, x -10 and 10 fall on pixels 10 and 30 of row
    // 15, and pixel 20 is halfway between them.
    BaseDraw bd(40, 30);
    ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    bd.LineStripBegin();
    bd.LineStrip(Vector(-10, 0, 0), Vector(1, 0, 0), 2048);
    bd.LineStrip(Vector(10, 0, 0), Vector(0, 0, 1), 2048);
    bd.LineStripEnd();
    EXPECT_EQ(bd.GetFrame().GetPixel(10, 15), PackColor(Vector(1, 0, 0)));
    EXPECT_EQ(bd.GetFrame().GetPixel(30, 15), PackColor(Vector(0, 0, 1)));
    const Vector middle = UnpackColor(bd.GetFrame().GetPixel(20, 15));
    // The ends must match exactly, but the halfway colour gets a tolerance for the rounding of the
    // packed channels.
    EXPECT_NEAR(middle.x, 0.5, 0.03);
    EXPECT_NEAR(middle.z, 0.5, 0.03);
    const std::vector<DrawCall>& log = bd.GetDrawLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, DrawCall::LINE_STRIP_BEGIN);
    EXPECT_EQ(log[2].kind, DrawCall::LINE_STRIP);
    // No pen is set here: each point brings its own colour, and the log stores it with that point.
    EXPECT_EQ(log[2].color, Vector(0, 0, 1));
    EXPECT_EQ(log[3].kind, DrawCall::LINE_STRIP_END);
}

TEST(ViewportDraw, NearFacesHideFarOnesAndOverlaysStayOnTop)
{
    const Vector blue(0, 0, 1);
    // Both drawing orders must give the same picture, which holds only if depth decides and not
    // the order of the calls.
    for (const Bool nearFirst : {true, false})
    {
        SCOPED_TRACE(nearFirst);
        BaseDraw bd(60, 40);
        // The camera stands at z -100 and looks at the origin, so the square at z -10 is 90 away
        // and the one at z 40 is 140 away.
        ASSERT_TRUE(bd.SetPerspective(HostCameraLookAt(Vector(0, 0, -100), Vector()), 1.0));
        MeshPtr nearSquare = Square(30, Translation(Vector(0, 0, -10)));
        MeshPtr farSquare = Square(200, Translation(Vector(0, 0, 40)));
        const DRAWOBJECT flags = DRAWOBJECT::USE_CUSTOM_COLOR | DRAWOBJECT::NOBACKCULL;
        auto drawNear = [&]
        { bd.DrawObject(nullptr, nearSquare.get(), flags, DRAWPASS_OBJECT, nullptr, kRed); };
        auto drawFar = [&]
        { bd.DrawObject(nullptr, farSquare.get(), flags, DRAWPASS_OBJECT, nullptr, blue); };
        if (nearFirst)
        {
            drawNear();
            drawFar();
        }
        else
        {
            drawFar();
            drawNear();
        }
        const Vector centre = UnpackColor(bd.GetFrame().GetPixel(30, 20));
        // A lower bound leaves the shading of the red face open. Blue must be exactly 0, because a
        // trace of it would mean that the far square shows through.
        EXPECT_GT(centre.x, 0.2);
        EXPECT_EQ(centre.z, 0.0);
        EXPECT_GT(UnpackColor(bd.GetFrame().GetPixel(1, 1)).z, 0.2)
            << "the far square shows around the near one";

        // The green point is drawn first and the near face again over the same pixel. The point
        // has to survive, so a 2D pixel is not open to geometry drawn after it.
        bd.SetPen(Vector(0, 1, 0));
        bd.DrawPoint2D(Vector(30, 20, 0));
        drawNear();
        EXPECT_EQ(bd.GetFrame().GetPixel(30, 20), PackColor(Vector(0, 1, 0)));
    }
}

TEST(ViewportDraw, BackFacesAreCulledUnlessAsked)
{
    BaseDraw bd(60, 40);
    ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    const UInt32 background = PackColor(GetViewColor(VIEWCOLOR_BACKGROUND));
    // Its corners run clockwise in the view: it faces the viewer.
    MeshPtr square = Square(10, Matrix());
    EXPECT_EQ(bd.DrawObject(nullptr, square.get(), DRAWOBJECT::USE_CUSTOM_COLOR, DRAWPASS_OBJECT,
                            nullptr, kRed),
              DRAWRESULT_OK);
    EXPECT_NE(bd.GetFrame().GetPixel(30, 20), background);

    // Turned round it faces away.
    square->SetMg(Matrix(Vector(), Vector(-1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1)));
    // Without the clear, the red left by the first draw would still be at the centre and the
    // culled draw would seem to have painted it.
    bd.ClearFrame();
    bd.DrawObject(nullptr, square.get(), DRAWOBJECT::USE_CUSTOM_COLOR, DRAWPASS_OBJECT, nullptr,
                  kRed);
    EXPECT_EQ(bd.GetFrame().GetPixel(30, 20), background);
    // The same turned square as before: only the added flag differs, so it alone makes the face
    // appear.
    bd.DrawObject(nullptr, square.get(), DRAWOBJECT::USE_CUSTOM_COLOR | DRAWOBJECT::NOBACKCULL,
                  DRAWPASS_OBJECT, nullptr, kRed);
    EXPECT_NE(bd.GetFrame().GetPixel(30, 20), background);
    // A null object is a permitted argument and is answered with a skip.
    EXPECT_EQ(bd.DrawObject(nullptr, nullptr, DRAWOBJECT::NONE, DRAWPASS_OBJECT), DRAWRESULT_SKIP);
}

// A preview: a polygon object in no document, in its display colour (mode 2) although a colour
// is passed, drawn with its edges from both sides.
TEST(ViewportDraw, AnObjectInNoDocumentShowsItsDisplayColour)
{
    BaseDraw bd(60, 40);
    ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    // A half turn about y makes the square face away, so NOBACKCULL is needed for its face to show
    // at all.
    MeshPtr square =
        Square(10, Matrix(Vector(), Vector(-1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1)));
    // The colour is about (0.46, 0.85, 0.66), so green is above blue and blue above red, the order
    // that the checks below look for.
    const ObjectColorProperties display{2, Vector(117, 218, 169) / 255.0, false};
    square->SetColorProperties(&display);
    // USE_CUSTOM_COLOR is absent, so the grey passed here must be ignored. If it were used, the
    // three channels would be equal and both strict comparisons would fail.
    EXPECT_EQ(bd.DrawObject(nullptr, square.get(), DRAWOBJECT::FORCELINES | DRAWOBJECT::NOBACKCULL,
                            DRAWPASS_OBJECT, nullptr, Vector(0.5, 0.5, 0.5)),
              DRAWRESULT_OK);
    const Vector face = UnpackColor(bd.GetFrame().GetPixel(30, 20));
    EXPECT_GT(face.y, face.z);
    EXPECT_GT(face.z, face.x);
    ASSERT_EQ(bd.GetDrawLog().size(), 1u);
    EXPECT_EQ(bd.GetDrawLog()[0].kind, DrawCall::OBJECT);
    // The two flags passed, combined into a plain number.
    EXPECT_EQ(bd.GetDrawLog()[0].flags, 3);
    // For an object entry, handleType holds the draw pass.
    EXPECT_EQ(bd.GetDrawLog()[0].handleType, DRAWPASS_OBJECT);
}

TEST(ViewportDraw, BadGeometryDrawsNothing)
{
    const Float nan = std::nan("");
    MeshPtr mesh(PolygonObject::Alloc(3, 2));
    Vector* p = mesh->GetPointW();
    p[0] = Vector(nan, 0, 0);
    p[1] = Vector(0, 10, 0);
    p[2] = Vector(10, 0, 0);
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2);  // a corner that is not a number
    mesh->GetPolygonW()[1] = CPolygon(1, 2, 99); // a corner that does not exist
    MeshPtr far(PolygonObject::Alloc(3, 1));
    // Huge but finite, so unlike the corners above it is valid input and the draw must still
    // report success.
    far->GetPointW()[0] = Vector(1e300, -1e300, 5);
    far->GetPolygonW()[0] = CPolygon(0, 1, 2);
    // Each projection does its own arithmetic on the coordinates, so the bad values go through all
    // the views on the list.
    for (const ViewCase& view : AllViews())
    {
        SCOPED_TRACE(view.name);
        BaseDraw bd(60, 40);
        view.setUp(bd);
        const DRAWOBJECT flags = DRAWOBJECT::NOBACKCULL | DRAWOBJECT::FORCELINES;
        bd.DrawObject(nullptr, mesh.get(), flags, DRAWPASS_OBJECT);
        bd.DrawLine(Vector(nan, 0, 0), Vector(1, 1, 1), 0);
        bd.DrawHandle(Vector(0, nan, 0), DRAWHANDLE::BIG, 0);
        // Converting a NaN or 1e300 to a whole pixel number is undefined in C++, so such ends have
        // to be dropped or clipped before they are rounded.
        bd.DrawLine2D(Vector(-1e300, 5, 0), Vector(nan, 5, 0));
        // All 2400 pixels must still be background. The far mesh is drawn after this count because
        // it is allowed to paint.
        EXPECT_EQ(CountPixels(bd, GetViewColor(VIEWCOLOR_BACKGROUND)), 60 * 40);
        EXPECT_EQ(bd.DrawObject(nullptr, far.get(), flags, DRAWPASS_OBJECT), DRAWRESULT_OK)
            << "a far corner is no harm";
    }
}

TEST(ViewportDraw, ViewColours)
{
    EXPECT_EQ(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE), Vector(1, 0.8, 0));
    // An id that is not known gives mid grey.
    EXPECT_EQ(GetViewColor(-12345), Vector(0.5, 0.5, 0.5));
}
