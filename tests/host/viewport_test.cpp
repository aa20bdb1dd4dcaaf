// The stand-in host's viewport: camera projection, drawing into the frame and the log, the
// draw pass over a document, and handle detection and dragging.
#include "host_ptrs.h"
#include "stand_in_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

constexpr Float kPi = 3.14159265358979323846;
const Vector kRed(1, 0, 0);

::testing::AssertionResult Near(const Vector& a, const Vector& b, Float eps)
{
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

Matrix Translation(const Vector& off)
{
    return Matrix(off, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
}

struct ViewCase
{
    const char* name;
    std::function<void(BaseView&)> setUp;
};

// A perspective view and each side view, looking at points around (10, -5, 3).
std::vector<ViewCase> AllViews()
{
    std::vector<ViewCase> cases = {
        {"perspective", [](BaseView& v)
         { v.SetPerspective(HostCameraLookAt(Vector(300, 200, -400), Vector(10, -5, 3)), 1.0); }},
    };
    const char* names[] = {"left", "right", "front", "back", "top", "bottom"};
    for (Int32 projection = PROJECTION_LEFT; projection <= PROJECTION_BOTTOM; ++projection)
        cases.push_back({names[projection - PROJECTION_LEFT], [projection](BaseView& v)
                         { v.SetOrthographic(projection, Vector(10, -5, 3), 2.5); }});
    return cases;
}

// The pixels of bd's frame in that colour.
Int32 CountPixels(const BaseDraw& bd, const Vector& color)
{
    const UInt32 packed = PackColor(color);
    Int32 count = 0;
    for (Int32 y = 0; y < bd.GetHeight(); ++y)
        for (Int32 x = 0; x < bd.GetWidth(); ++x)
            count += bd.GetFrame().GetPixel(x, y) == packed;
    return count;
}

// A square of side 2 * half in the plane z = 0 of its matrix, as one quad.
MeshPtr Square(Float half, const Matrix& mg)
{
    MeshPtr mesh(PolygonObject::Alloc(4, 1));
    Vector* p = mesh->GetPointW();
    p[0] = Vector(-half, -half, 0);
    p[1] = Vector(-half, half, 0);
    p[2] = Vector(half, half, 0);
    p[3] = Vector(half, -half, 0);
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    mesh->SetMg(mg);
    return mesh;
}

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
        EXPECT_TRUE(Near(bv.WS(centre), Vector(160, 100, 0), 1e-12));
        EXPECT_TRUE(Near(bv.WS(centre + c.looksAlong * 7.0), Vector(160, 100, 7), 1e-12));
        EXPECT_TRUE(Near(bv.WS(centre + c.right * 3.0), Vector(166, 100, 0), 1e-12));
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
    EXPECT_TRUE(Near(bv.WS(Vector(0, 0, 50)), Vector(160, 100, 150), 1e-9));
    // A 90 degree field of view: x = depth reaches the right edge.
    EXPECT_TRUE(Near(bv.WS(Vector(150, 0, 50)), Vector(320, 100, 150), 1e-9));
    EXPECT_LT(bv.WS(Vector(0, 0, -200)).z, 0.0);
}

TEST(ViewportCamera, RefusesBadCameras)
{
    BaseView bv(320, 200);
    const Matrix before = bv.GetCameraMatrix();
    const Float nan = std::nan("");
    EXPECT_FALSE(
        bv.SetPerspective(Matrix(Vector(), Vector(), Vector(0, 1, 0), Vector(0, 0, 1)), 1.0));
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
            const Vector p = bv.SW(Vector(100 + c.dx, 50 + c.dy, 40));
            EXPECT_EQ(bv.PointInRange(p, 100, 50), c.inRange);
        }
    }
    BaseView bv(320, 200);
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
        const Vector direction = (bv.SW(Vector(200, 30, 65)) - under).GetNormalized() * 4.0;
        Float offset = 0.0;
        Int32 err = -1;
        const Vector p =
            bv.ProjectPointOnLine(under - direction * 3.0, direction, 120, 70, &offset, &err);
        EXPECT_EQ(err, 0);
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
    for (const Vector& v : {Vector(), Vector(0, 0, 3), Vector(std::nan(""), 1, 0)})
    {
        Float offset = -1.0;
        Int32 err = 0;
        EXPECT_EQ(bv.ProjectPointOnLine(p, v, 10, 10, &offset, &err), p);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(offset, 0.0);
    }
}

TEST(ViewportDraw, TwoDimensionalPrimitivesWritePixelsAndLog)
{
    struct Case
    {
        const char* name;
        Vector a, b;
        Int32 pixels;
    } const cases[] = {
        {"horizontal", {2, 3, 0}, {6, 3, 0}, 5},   {"reversed", {6, 3, 0}, {2, 3, 0}, 5},
        {"vertical", {4, 1, 0}, {4, 8, 0}, 8},     {"diagonal", {0, 0, 0}, {5, 5, 0}, 6},
        {"single pixel", {7, 7, 0}, {7, 7, 0}, 1}, {"clipped", {-50, 2, 0}, {3, 2, 0}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseDraw bd(40, 30);
        bd.SetPen(kRed);
        bd.DrawLine2D(c.a, c.b);
        EXPECT_EQ(CountPixels(bd, kRed), c.pixels);
        EXPECT_EQ(bd.GetFrame().GetPixel(static_cast<Int32>(c.b.x), static_cast<Int32>(c.b.y)),
                  PackColor(kRed));
        ASSERT_EQ(bd.GetDrawLog().size(), 2u);
        const DrawCall& line = bd.GetDrawLog()[1];
        EXPECT_EQ(line.kind, DrawCall::LINE_2D);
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
    EXPECT_EQ(bd.GetDrawLog()[1].a, Vector(10, 12, 5));
    bd.ClearDrawLog();
    EXPECT_TRUE(bd.GetDrawLog().empty());
}

TEST(ViewportDraw, ThreeDimensionalPrimitivesGoThroughTheMatrix)
{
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
        Int32 side;
    } const cases[] = {{DRAWHANDLE::MINI, 3},
                       {DRAWHANDLE::SMALL, 5},
                       {DRAWHANDLE::MIDDLE, 7},
                       {DRAWHANDLE::BIG, 9}};
    for (const Case& c : cases)
    {
        BaseDraw bd(40, 30);
        bd.SetPen(kRed);
        bd.DrawHandle(bd.SW(Vector(20, 15, 10)), c.type, 2048);
        EXPECT_EQ(CountPixels(bd, kRed), c.side * c.side);
        EXPECT_EQ(bd.GetFrame().GetPixel(20 + c.side / 2, 15 - c.side / 2), PackColor(kRed));
        EXPECT_EQ(bd.GetDrawLog().back().kind, DrawCall::HANDLE);
        EXPECT_EQ(bd.GetDrawLog().back().handleType, static_cast<Int32>(c.type));
        EXPECT_EQ(bd.GetDrawLog().back().flags, 2048);
    }
}

TEST(ViewportDraw, LineStripBlendsItsPointColours)
{
    BaseDraw bd(40, 30);
    ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 1.0));
    bd.LineStripBegin();
    bd.LineStrip(Vector(-10, 0, 0), Vector(1, 0, 0), 2048);
    bd.LineStrip(Vector(10, 0, 0), Vector(0, 0, 1), 2048);
    bd.LineStripEnd();
    EXPECT_EQ(bd.GetFrame().GetPixel(10, 15), PackColor(Vector(1, 0, 0)));
    EXPECT_EQ(bd.GetFrame().GetPixel(30, 15), PackColor(Vector(0, 0, 1)));
    const Vector middle = UnpackColor(bd.GetFrame().GetPixel(20, 15));
    EXPECT_NEAR(middle.x, 0.5, 0.03);
    EXPECT_NEAR(middle.z, 0.5, 0.03);
    const std::vector<DrawCall>& log = bd.GetDrawLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, DrawCall::LINE_STRIP_BEGIN);
    EXPECT_EQ(log[2].kind, DrawCall::LINE_STRIP);
    EXPECT_EQ(log[2].color, Vector(0, 0, 1));
    EXPECT_EQ(log[3].kind, DrawCall::LINE_STRIP_END);
}

TEST(ViewportDraw, NearFacesHideFarOnesAndOverlaysStayOnTop)
{
    const Vector blue(0, 0, 1);
    for (const Bool nearFirst : {true, false})
    {
        SCOPED_TRACE(nearFirst);
        BaseDraw bd(60, 40);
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
        EXPECT_GT(centre.x, 0.2);
        EXPECT_EQ(centre.z, 0.0);
        EXPECT_GT(UnpackColor(bd.GetFrame().GetPixel(1, 1)).z, 0.2)
            << "the far square shows around the near one";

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
    bd.ClearFrame();
    bd.DrawObject(nullptr, square.get(), DRAWOBJECT::USE_CUSTOM_COLOR, DRAWPASS_OBJECT, nullptr,
                  kRed);
    EXPECT_EQ(bd.GetFrame().GetPixel(30, 20), background);
    bd.DrawObject(nullptr, square.get(), DRAWOBJECT::USE_CUSTOM_COLOR | DRAWOBJECT::NOBACKCULL,
                  DRAWPASS_OBJECT, nullptr, kRed);
    EXPECT_NE(bd.GetFrame().GetPixel(30, 20), background);
    EXPECT_EQ(bd.DrawObject(nullptr, nullptr, DRAWOBJECT::NONE, DRAWPASS_OBJECT), DRAWRESULT_SKIP);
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
    far->GetPointW()[0] = Vector(1e300, -1e300, 5);
    far->GetPolygonW()[0] = CPolygon(0, 1, 2);
    for (const ViewCase& view : AllViews())
    {
        SCOPED_TRACE(view.name);
        BaseDraw bd(60, 40);
        view.setUp(bd);
        const DRAWOBJECT flags = DRAWOBJECT::NOBACKCULL | DRAWOBJECT::FORCELINES;
        bd.DrawObject(nullptr, mesh.get(), flags, DRAWPASS_OBJECT);
        bd.DrawLine(Vector(nan, 0, 0), Vector(1, 1, 1), 0);
        bd.DrawHandle(Vector(0, nan, 0), DRAWHANDLE::BIG, 0);
        bd.DrawLine2D(Vector(-1e300, 5, 0), Vector(nan, 5, 0));
        EXPECT_EQ(CountPixels(bd, GetViewColor(VIEWCOLOR_BACKGROUND)), 60 * 40);
        EXPECT_EQ(bd.DrawObject(nullptr, far.get(), flags, DRAWPASS_OBJECT), DRAWRESULT_OK)
            << "a far corner is no harm";
    }
}

TEST(ViewportDraw, SavedImageReadsBack)
{
    BaseDraw bd(48, 32);
    bd.SetPen(kRed);
    bd.DrawLine2D(Vector(0, 0, 0), Vector(47, 31, 0));
    bd.DrawHandle(bd.SW(Vector(10, 20, 5)), DRAWHANDLE::BIG, 0);
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "viewport_frame.png";
    ASSERT_TRUE(bd.SaveImage(Filename(String(file.string()))));

    BaseBitmap read;
    ASSERT_TRUE(HostLoadPng(Filename(String(file.string())), &read));
    ASSERT_EQ(read.GetBw(), 48);
    ASSERT_EQ(read.GetBh(), 32);
    for (Int32 y = 0; y < 32; ++y)
        for (Int32 x = 0; x < 48; ++x)
            ASSERT_EQ(read.GetPixel(x, y), bd.GetFrame().GetPixel(x, y)) << x << "," << y;
    std::filesystem::remove(file);
    EXPECT_FALSE(HostLoadPng(Filename(String(file.string())), &read));
    EXPECT_FALSE(bd.SaveImage(Filename("/nonexistent-folder/frame.png")));
}

TEST(ViewportDraw, ViewColours)
{
    EXPECT_EQ(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE), Vector(1, 0.8, 0));
    EXPECT_EQ(GetViewColor(-12345), Vector(0.5, 0.5, 0.5));
}

namespace
{

constexpr Int32 kHandleObject = 1999201;
constexpr Int32 kHandlePosition = 1000; // Vector, object space

struct MoveRecord
{
    Vector mouse;
    Int32 hit = -1, qualifier = -1;
    Bool hadUndo = false;
    Vector handleSeen; // the handle record when the move came
};

struct HandleLog
{
    std::vector<Int32> passes;
    std::vector<Int32> detectQualifiers;
    std::vector<MoveRecord> moves;
} g_handles;

// Keeps the global position of one handle, refreshed by each handle pass, and moves it along
// the global x axis under the mouse.
class HandleObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<HandleObject>(); }

    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override
    {
        g_handles.passes.push_back(drawpass);
        if (drawpass != DRAWPASS_HANDLES)
            return DRAWRESULT_SKIP;
        handle_ = bh->GetMg() * op->GetDataInstance()->GetVector(kHandlePosition);
        bd->SetMatrix_Matrix(op, Matrix());
        bd->SetPen(op->GetHighlightHandle(bd) == 0 ? GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)
                                                   : Vector(1, 1, 1));
        bd->DrawHandle(handle_, DRAWHANDLE::BIG, 2048);
        return DRAWRESULT_OK;
    }
    Int32 DetectHandle(BaseObject*, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier) override
    {
        g_handles.detectQualifiers.push_back(qualifier);
        return bd->PointInRange(handle_, x, y) ? 0 : -1;
    }
    Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse, Int32 hit,
                    Int32 qualifier, BaseDraw* bd) override
    {
        g_handles.moves.push_back({mouse, hit, qualifier, undo != nullptr, handle_});
        const Vector moved = bd->ProjectPointOnLine(handle_, Vector(1, 0, 0), mouse.x, mouse.y);
        op->GetDataInstance()->SetVector(kHandlePosition, InvertMatrix(op->GetMg()) * moved);
        return true;
    }

  private:
    Vector handle_;
};

class ViewportHandleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kHandleObject, "handle", 0, HandleObject::Alloc));
        g_handles = {};
        object = BaseObject::Alloc(kHandleObject);
        ASSERT_NE(object, nullptr);
        object->SetMg(Translation(Vector(10, 0, 0)));
        doc->InsertObject(object, nullptr, nullptr);
        doc->SetActiveObject(object);
        // Scale 2 around the origin: the handle at global (10, 0, 0) shows at (180, 100).
        ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 2.0));
    }
    void TearDown() override
    {
        doc.reset();
        ClearPluginRegistry();
    }

    Vector HandlePosition() const
    {
        return object->GetMg() * object->GetDataInstance()->GetVector(kHandlePosition);
    }

    DocumentPtr doc{BaseDocument::Alloc()};
    BaseDraw bd{320, 200};
    BaseObject* object = nullptr;

  private:
    TestObjectTypes types_{"Ohandle"};
};

} // namespace

TEST_F(ViewportHandleTest, TheDrawPassCallsBothPassesForVisibleObjects)
{
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(g_handles.passes, (std::vector<Int32>{DRAWPASS_OBJECT, DRAWPASS_HANDLES}));
    EXPECT_EQ(bd.GetFrame().GetPixel(180, 100), PackColor(Vector(1, 1, 1)));
    ASSERT_FALSE(bd.GetDrawLog().empty());
    EXPECT_EQ(bd.GetDrawLog().back().kind, DrawCall::HANDLE);

    g_handles = {};
    object->SetEditorMode(MODE_OFF);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_TRUE(g_handles.passes.empty());
    EXPECT_TRUE(bd.GetDrawLog().empty());
}

TEST_F(ViewportHandleTest, DetectionBecomesTheHighlight)
{
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
    EXPECT_EQ(HostDetectHandle(doc.get(), &bd, object, 185, 104, QUALIFIER_NONE), 0);
    EXPECT_EQ(object->GetHighlightHandle(&bd), 0);
    EXPECT_EQ(object->GetHighlightHandle(nullptr), -1);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(bd.GetFrame().GetPixel(180, 100),
              PackColor(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)));

    EXPECT_EQ(HostDetectHandle(doc.get(), &bd, object, 191, 100, QUALIFIER_NONE), -1);
    EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
    EXPECT_EQ(HostDetectHandle(doc.get(), nullptr, object, 180, 100, QUALIFIER_NONE), -1);
    EXPECT_EQ(HostDetectHandle(nullptr, &bd, object, 180, 100, QUALIFIER_NONE), -1)
        << "not in that document";
}

TEST_F(ViewportHandleTest, DragMovesTheHandleUnderTheMouse)
{
    ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 183, 100, 223, 108, QUALIFIER_NONE, 4));
    ASSERT_EQ(g_handles.moves.size(), 4u);
    Vector expectedSeen(10, 0, 0);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const MoveRecord& move = g_handles.moves[i];
        EXPECT_TRUE(Near(move.mouse, Vector(183 + 10.0 * (i + 1), 100 + 2.0 * (i + 1), 0), 1e-12));
        EXPECT_EQ(move.hit, 0);
        EXPECT_TRUE(move.hadUndo);
        EXPECT_TRUE(Near(move.handleSeen, expectedSeen, 1e-9))
            << "the handle pass ran before this move";
        expectedSeen = Vector((move.mouse.x - 160) / 2.0, 0, 0);
    }
    EXPECT_TRUE(Near(HandlePosition(), Vector(31.5, 0, 0), 1e-9));
    EXPECT_EQ(object->GetHighlightHandle(&bd), 0);
    EXPECT_EQ(bd.GetFrame().GetPixel(223, 100),
              PackColor(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)));
}

TEST_F(ViewportHandleTest, AMouseLeavingForTheFarEndOfThePixelRangeMovesInAStraightLine)
{
    ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 180, 100, 2147483647, -2147483647 - 1,
                               QUALIFIER_NONE, 2));
    ASSERT_EQ(g_handles.moves.size(), 2u);
    EXPECT_EQ(g_handles.moves[0].mouse,
              Vector(180 + (2147483647.0 - 180) / 2, 100 + (-2147483648.0 - 100) / 2, 0));
    EXPECT_EQ(g_handles.moves[1].mouse, Vector(2147483647.0, -2147483648.0, 0));
}

TEST_F(ViewportHandleTest, DragPassesTheQualifierOn)
{
    const Int32 qualifiers[] = {QUALIFIER_NONE, QUALIFIER_SHIFT, QUALIFIER_CTRL,
                                QUALIFIER_SHIFT | QUALIFIER_CTRL};
    for (const Int32 qualifier : qualifiers)
    {
        SCOPED_TRACE(qualifier);
        g_handles = {};
        ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 180, 100, 170, 100, qualifier, 2));
        EXPECT_EQ(g_handles.detectQualifiers, std::vector<Int32>{qualifier});
        ASSERT_EQ(g_handles.moves.size(), 2u);
        EXPECT_EQ(g_handles.moves[0].qualifier, qualifier);
        EXPECT_EQ(g_handles.moves[1].qualifier, qualifier);
        object->GetDataInstance()->SetVector(kHandlePosition, Vector());
    }
}

TEST_F(ViewportHandleTest, DragWithoutAHitOrWithBadInputMovesNothing)
{
    struct Case
    {
        const char* name;
        Bool withView, withObject;
        Int32 x0, steps;
        size_t detections;
    } const cases[] = {
        {"missed", true, true, 100, 3, 1},
        {"no steps", true, true, 180, 0, 0},
        {"too many steps", true, true, 180, kMaxDragSteps + 1, 0},
        {"no view", false, true, 180, 2, 0},
        {"no object", true, false, 180, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_handles = {};
        EXPECT_FALSE(HostDragHandle(doc.get(), c.withView ? &bd : nullptr,
                                    c.withObject ? object : nullptr, c.x0, 100, c.x0 + 40, 100,
                                    QUALIFIER_NONE, c.steps));
        EXPECT_EQ(g_handles.detectQualifiers.size(), c.detections);
        EXPECT_TRUE(g_handles.moves.empty());
        EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
        EXPECT_EQ(HandlePosition(), Vector(10, 0, 0));
    }
}

namespace
{

constexpr Int32 kSquareGenerator = 1999202;
const Vector kBlue(0, 0, 1);

void SetDisplayColor(BaseObject* op, const Vector& color)
{
    ObjectColorProperties props;
    props.usecolor = 2;
    props.color = color;
    op->SetColorProperties(&props);
}

// A generator whose cache, a blue square of half side 20, stands for its inputs.
class SquareGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<SquareGenerator>(); }
    BaseObject* GetVirtualObjects(BaseObject*, HierarchyHelp*) override
    {
        PolygonObject* cache = Square(20, Matrix()).release();
        SetDisplayColor(cache, kBlue);
        return cache;
    }
};

// Front view, 2 pixels per unit: the origin shows at (160, 100).
class ViewportDrawPassTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kSquareGenerator, "square", OBJECT_GENERATOR | OBJECT_INPUT,
                                    SquareGenerator::Alloc));
        ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 2.0));
    }
    void TearDown() override { ClearPluginRegistry(); }

    // A red square of half side 40 under parent (null: top level).
    BaseObject* AddRedSquare(BaseDocument* doc, BaseObject* parent)
    {
        PolygonObject* square = Square(40, Matrix()).release();
        SetDisplayColor(square, kRed);
        doc->InsertObject(square, parent, nullptr);
        return square;
    }
    // The dominant channel at pixel (x, y): 'r', 'g', 'b', or '-' for the background.
    char Shows(Int32 x, Int32 y) const
    {
        const UInt32 pixel = bd.GetFrame().GetPixel(x, y);
        if (pixel == PackColor(GetViewColor(VIEWCOLOR_BACKGROUND)))
            return '-';
        const Vector c = UnpackColor(pixel);
        return c.x > c.y && c.x > c.z ? 'r' : (c.z > c.x && c.z > c.y ? 'b' : 'g');
    }

    BaseDraw bd{320, 200};

  private:
    TestObjectTypes types_{"Osquare"};
};

} // namespace

TEST_F(ViewportDrawPassTest, DrawsWhatIsVisible)
{
    struct Case
    {
        const char* name;
        std::function<void(BaseDocument*, BaseObject* parent, BaseObject* square)> change;
        char shows;
    } const cases[] = {
        {"visible", [](BaseDocument*, BaseObject*, BaseObject*) {}, 'r'},
        {"hidden", [](BaseDocument*, BaseObject*, BaseObject* sq) { sq->SetEditorMode(MODE_OFF); },
         '-'},
        {"under a hidden parent",
         [](BaseDocument*, BaseObject* p, BaseObject*) { p->SetEditorMode(MODE_OFF); }, '-'},
        {"shown under a hidden parent",
         [](BaseDocument*, BaseObject* p, BaseObject* sq)
         {
             p->SetEditorMode(MODE_OFF);
             sq->SetEditorMode(MODE_ON);
         },
         'r'},
        {"on a hidden layer",
         [](BaseDocument* doc, BaseObject*, BaseObject* sq)
         {
             LayerObject* layer = doc->AddLayer("hidden");
             LayerData data = layer->GetRawData();
             data.view = false;
             layer->SetLayerData(data);
             sq->SetLayerObject(layer);
         },
         '-'},
        {"on a shown layer",
         [](BaseDocument* doc, BaseObject*, BaseObject* sq)
         { sq->SetLayerObject(doc->AddLayer("shown")); },
         'r'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocumentPtr doc(BaseDocument::Alloc());
        BaseObject* parent = BaseObject::Alloc(Onull);
        doc->InsertObject(parent, nullptr, nullptr);
        BaseObject* square = AddRedSquare(doc.get(), parent);
        c.change(doc.get(), parent, square);
        HostDrawDocument(doc.get(), &bd);
        EXPECT_EQ(Shows(160, 100), c.shows);
    }
}

TEST_F(ViewportDrawPassTest, AnInstanceShowsItsLinkInItsPlace)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* square = AddRedSquare(doc.get(), nullptr);
    square->SetEditorMode(MODE_OFF);
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, square);
    instance->SetMg(Translation(Vector(50, 0, 0)));
    doc->InsertObject(instance, nullptr, nullptr);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(Shows(160, 100), '-');
    EXPECT_EQ(Shows(260, 100), 'r');
}

TEST_F(ViewportDrawPassTest, AWorkingGeneratorShowsItsCacheForItsInputs)
{
    struct Case
    {
        const char* name;
        std::function<void(BaseDocument*, BaseObject* generator)> change;
        char centre, rim; // rim: inside the red input, outside the blue cache
    } const cases[] = {
        {"working", [](BaseDocument*, BaseObject*) {}, 'b', '-'},
        {"disabled", [](BaseDocument*, BaseObject* g) { g->SetDeformMode(false); }, 'r', 'r'},
        {"on a layer without generators",
         [](BaseDocument* doc, BaseObject* g)
         {
             LayerObject* layer = doc->AddLayer("no generators");
             LayerData data = layer->GetRawData();
             data.generators = false;
             layer->SetLayerData(data);
             g->SetLayerObject(layer);
         },
         'r', 'r'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocumentPtr doc(BaseDocument::Alloc());
        BaseObject* generator = BaseObject::Alloc(kSquareGenerator);
        ASSERT_NE(generator, nullptr);
        doc->InsertObject(generator, nullptr, nullptr);
        AddRedSquare(doc.get(), generator);
        SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
        spline->GetPointW()[0] = Vector(-60, 30, 0);
        spline->GetPointW()[1] = Vector(60, 30, 0);
        doc->InsertObject(spline, generator, nullptr);
        HostEvaluateDocument(doc.get());
        c.change(doc.get(), generator);
        HostEvaluateDocument(doc.get());
        HostDrawDocument(doc.get(), &bd);
        EXPECT_EQ(Shows(160, 100), c.centre);
        EXPECT_EQ(Shows(220, 100), c.rim);
        EXPECT_EQ(bd.GetFrame().GetPixel(280, 40), PackColor(GetViewColor(VIEWCOLOR_SPLINE)))
            << "inputs' splines show";
    }
}
