// The patch object's overlay in the viewport (border parts, range handles, normal, corner
// letters) and the dragging of its range handles as a user drags them.
#include "patch_scene.h"

#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "corvella/drawing.h"
#include "main/draw_helpers.h"
#include "main/plugin_ids.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{

constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Float kInfinity = std::numeric_limits<Float>::infinity();
constexpr Float kPi = 3.14159265358979323846;
// The position of a handle record that no draw has filled in yet.
const Vector kNoPosition;

// A whole viewport pixel, because the host's detect and drag helpers take the mouse position as
// integers.
struct Pixel
{
    Int32 x, y;
};

// A front view of the test square: 2 pixels per unit, A at (220, 340), C at (420, 140).
class PatchDrawingTest : public PatchSceneTest
{
  protected:
    // The view has no perspective, so pixel distances turn into exact lengths: 10 pixels are 5
    // units anywhere. ExpectedLetters repeats this projection, and the two must stay the same. The
    // patch is active and the mode is model mode, which is a state in which the whole overlay
    // shows.
    PatchDrawingTest()
    {
        bd.SetOrthographic(PROJECTION_FRONT, Vector(50, 50, 0), 2.0);
        doc.SetActiveObject(patch);
        doc.SetMode(Mmodel);
    }

    // The plug-in object behind the patch node. The tests use it to read the handle records and to
    // call Draw and MoveHandle directly.
    Corvella& Data() { return *patch->GetNodeData<Corvella>(); }
    // Runs the document's evaluation so that the patch stores its border count, corners, centre
    // and normal, which drawing reads later. A failed ASSERT leaves only this helper, so the test
    // itself goes on.
    void Build()
    {
        HostEvaluateDocument(&doc);
        ASSERT_NE(Settings().GetInt32(PATCH_BORDER_COUNT), 0);
    }
    // Draws through the host, as the viewport would. The tests count calls after several draws in
    // a row, so they depend on each draw starting with an empty log.
    void Draw() { HostDrawDocument(&doc, &bd); }
    // The object's Draw called directly in a pass, with a fresh log.
    Int32 DrawPass(Int32 pass)
    {
        // This path bypasses the host's drawing, so the log has to be emptied here.
        bd.ClearDrawLog();
        BaseDrawHelp bh(&doc, patch);
        return Data().Draw(patch, pass, &bd, &bh);
    }
    Pixel PixelOf(const Vector& global) const
    {
        // Rounds to the nearest pixel, since a plain cast would turn 219.999 into 219 and shift
        // the mouse by one.
        const Vector v = bd.WS(global);
        return {static_cast<Int32>(std::lround(v.x)), static_cast<Int32>(std::lround(v.y))};
    }
    // Gives the index of the handle hit, or -1. The offset dx moves the mouse sideways from the
    // point, to probe how far a handle reaches.
    Int32 Detect(const Vector& global, Int32 qualifier = QUALIFIER_NONE, Int32 dx = 0)
    {
        const Pixel p = PixelOf(global);
        return HostDetectHandle(&doc, &bd, patch, p.x + dx, p.y, qualifier);
    }
    // A drag from the pixel of a global point by (dx, dy) pixels.
    Bool Drag(const Vector& from, Int32 dx, Int32 dy, Int32 steps)
    {
        // Only the start is taken from a point in space; the movement is in pixels, where y grows
        // downward, so a positive dy moves down in the scene.
        const Pixel p = PixelOf(from);
        return HostDragHandle(&doc, &bd, patch, p.x, p.y, p.x + dx, p.y + dy, QUALIFIER_NONE,
                              steps);
    }

    std::vector<DrawCall> Calls(DrawCall::Kind kind) const
    {
        std::vector<DrawCall> calls;
        for (const DrawCall& call : bd.GetDrawLog())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }
    size_t HandleCount(DRAWHANDLE type) const
    {
        size_t count = 0;
        for (const DrawCall& call : Calls(DrawCall::HANDLE))
            count += call.handleType == static_cast<Int32>(type);
        return count;
    }
    // The points of each line strip, in order.
    std::vector<std::vector<Vector>> Strips() const
    {
        // Each begin call opens a new list and the points after it go there. A point logged before
        // any begin would find no list to join, so the log must keep that order.
        std::vector<std::vector<Vector>> strips;
        for (const DrawCall& call : bd.GetDrawLog())
        {
            if (call.kind == DrawCall::LINE_STRIP_BEGIN)
                strips.emplace_back();
            else if (call.kind == DrawCall::LINE_STRIP)
                strips.back().push_back(call.a);
        }
        return strips;
    }
    // The 2D calls (the letters), as kind, ends and pen.
    static std::vector<std::string> Overlay2D(const BaseDraw& view)
    {
        // Texts make two overlays comparable as a whole and readable when they differ. Of the pen
        // only the red part is kept, which is enough to tell the black box from the white letter.
        std::vector<std::string> calls;
        for (const DrawCall& c : view.GetDrawLog())
            if (c.kind == DrawCall::LINE_2D || c.kind == DrawCall::POINT_2D)
                calls.push_back(std::to_string(c.kind) + " " + std::to_string(c.a.x) + "," +
                                std::to_string(c.a.y) + " " + std::to_string(c.b.x) + "," +
                                std::to_string(c.b.y) + " " + std::to_string(c.color.x));
        return calls;
    }
    // The letters A, B, ... labelled at the build's corners as the overlay should draw them.
    std::vector<std::string> ExpectedLetters(Int32 count)
    {
        // The expected letters are drawn with the same DrawLabel into a second view, so the test
        // checks where the labels are and leaves their pixels to the tests of the helper.
        BaseDraw reference;
        reference.SetOrthographic(PROJECTION_FRONT, Vector(50, 50, 0), 2.0);
        for (Int32 i = 0; i < count; ++i)
        {
            // The corners are stored in the patch's own space under consecutive ids, so the
            // patch's matrix takes them to global space before the view projects them. The label
            // starts four pixels left of the corner and four above it: for A at (220, 340) that is
            // (216, 336).
            const Vector v =
                reference.WS(patch->GetMg() * Settings().GetVector(PATCH_CORNER_A + i));
            DrawLabel(std::string(1, static_cast<char>('A' + i)), Vector(v.x - 4, v.y - 4, v.z),
                      Vector(1, 1, 1), Vector(0, 0, 0), &reference);
        }
        return Overlay2D(reference);
    }

    BaseDraw bd;
};

} // namespace

TEST_F(PatchDrawingTest, DrawsOnlyTheActiveVisibleBuiltObjectInTheHandlePass)
{
    AddSquareBorders();
    Build();
    LayerObject* layer = doc.AddLayer("hidden");
    LayerData hidden = layer->GetRawData();
    hidden.view = false;
    layer->SetLayerData(hidden);

    // A wrong pass is answered with SKIP, while the handle pass is answered with OK even when
    // there is nothing to draw. Builds have 3 or 4 borders, so a stored count of 5 must be treated
    // like no build.
    const struct
    {
        const char* name;
        std::function<void()> change;
        Int32 pass, answer;
        Bool draws;
    } cases[] = {
        {"the active object", [] {}, DRAWPASS_HANDLES, DRAWRESULT_OK, true},
        {"another pass", [] {}, DRAWPASS_OBJECT, DRAWRESULT_SKIP, false},
        {"not active", [&] { doc.SetActiveObject(nullptr); }, DRAWPASS_HANDLES, DRAWRESULT_OK,
         false},
        {"hidden", [&] { patch->SetEditorMode(MODE_OFF); }, DRAWPASS_HANDLES, DRAWRESULT_OK, false},
        {"on a hidden layer", [&] { patch->SetLayerObject(layer); }, DRAWPASS_HANDLES,
         DRAWRESULT_OK, false},
        {"no build", [&] { Settings().SetInt32(PATCH_BORDER_COUNT, 0); }, DRAWPASS_HANDLES,
         DRAWRESULT_OK, false},
        {"a border count that no build gives", [&] { Settings().SetInt32(PATCH_BORDER_COUNT, 5); },
         DRAWPASS_HANDLES, DRAWRESULT_OK, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(DrawPass(c.pass), c.answer);
        EXPECT_EQ(!bd.GetDrawLog().empty(), c.draws);
        // The cases share one patch, so whatever a case may have changed is put back; otherwise a
        // patch hidden in one case would make the next ones pass for the wrong reason. The count
        // is written back by hand, because the other results of the build are still there.
        doc.SetActiveObject(patch);
        patch->SetEditorMode(MODE_UNDEF);
        patch->SetLayerObject(nullptr);
        Settings().SetInt32(PATCH_BORDER_COUNT, 4);
    }
}

TEST_F(PatchDrawingTest, RangeHandlesOnlyInCameraAndModelModesOutsideTheSelectTool)
{
    AddSquareBorders();
    Build();
    // Handles need all three: camera or model mode, the switch on, and a tool other than the
    // select tool. The first case is in model mode with handles on, so the tool alone removes
    // them.
    const struct
    {
        const char* name;
        Int32 mode, action;
        Bool showHandles, handles;
    } cases[] = {
        {"select tool", Mmodel, ID_SELECT_TOOL, true, false},
        {"object mode", Mobject, 0, true, false},
        {"points mode", Mpoints, 0, true, false},
        {"handles switched off", Mmodel, 0, false, false},
        {"camera mode", Mcamera, 0, true, true},
        {"model mode", Mmodel, 0, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        doc.SetMode(c.mode);
        doc.SetAction(c.action);
        Settings().SetBool(PATCH_SHOW_HANDLES, c.showHandles);
        Draw();
        // Two handles and one strip for each of the four borders.
        EXPECT_EQ(HandleCount(DRAWHANDLE::BIG), c.handles ? 8u : 0u);
        EXPECT_EQ(Strips().size(), c.handles ? 4u : 0u);
        // The records are refreshed by drawing handles only; the object starts with none.
        EXPECT_EQ(Data().handles[7].position, c.handles ? kCornerA : kNoPosition);
        // The normal and the letters depend on neither mode nor tool, so they are expected in
        // every case.
        EXPECT_EQ(HandleCount(DRAWHANDLE::SMALL), 1u) << "the normal";
        EXPECT_EQ(Overlay2D(bd), ExpectedLetters(4));
    }
}

TEST_F(PatchDrawingTest, NormalArrowOnlyForAnEnabledObject)
{
    AddSquareBorders();
    Build();
    const Vector centre = Settings().GetVector(PATCH_CENTER);
    const Vector normal = Settings().GetVector(PATCH_NORMAL);
    // With a zero normal the arrow would have no length, and the check of its end point would
    // prove nothing.
    ASSERT_NE(normal, Vector());
    const struct
    {
        const char* name;
        Bool enabled, showNormal, arrow;
    } cases[] = {
        {"enabled", true, true, true},
        {"disabled", false, true, false},
        {"normal switched off", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        patch->SetDeformMode(c.enabled);
        Settings().SetBool(PATCH_SHOW_NORMAL, c.showNormal);
        Draw();
        const std::vector<DrawCall> lines = Calls(DrawCall::LINE);
        ASSERT_EQ(lines.size(), c.arrow ? 1u : 0u);
        EXPECT_EQ(HandleCount(DRAWHANDLE::SMALL), c.arrow ? 1u : 0u);
        if (c.arrow)
        {
            // Both ends are in the patch's own space; the matrix checked below is what places the
            // arrow in the scene.
            EXPECT_EQ(lines[0].a, centre);
            EXPECT_EQ(lines[0].b, centre + normal);
            EXPECT_EQ(lines[0].flags, 6144);
            EXPECT_EQ(lines[0].color, Vector(1, 1, 0));
            EXPECT_EQ(lines[0].matrix, patch->GetMg());
        }
        // Disabling the object takes away the arrow and nothing else.
        EXPECT_EQ(HandleCount(DRAWHANDLE::BIG), 8u);
        EXPECT_EQ(Overlay2D(bd), ExpectedLetters(4));
    }
}

TEST_F(PatchDrawingTest, BordersAreDrawnInTheirOwnSpaceAndHandlesKeptInGlobalSpace)
{
    AddSquareBorders();
    // The patch moves by (10, 20, 0) and its first border by a further (0, -5, 0) inside it, so
    // the space of the border, of the patch and of the scene all differ.
    const Vector shift(10, 20, 0);
    patch->SetMg(Matrix(shift, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    patch->GetDown()->SetRelPos(Vector(0, -5, 0));
    Build();
    Draw();

    const std::vector<DrawCall> matrices = Calls(DrawCall::SET_MATRIX);
    // One matrix for each border, then the patch's own.
    ASSERT_EQ(matrices.size(), 5u);
    EXPECT_EQ(matrices[0].matrix, patch->GetDown()->GetMg());
    EXPECT_EQ(matrices[4].matrix, patch->GetMg()) << "normal and letters";
    for (const DrawCall& call : matrices)
        EXPECT_EQ(call.object, patch);
    // The strip's points stay in the border's space, where A has not moved; the border's matrix
    // does the rest.
    EXPECT_EQ(Strips().at(0).front(), kCornerA);
    // A handle record has the matrix applied already: the first start is off by (10, 20, 0) + (0,
    // -5, 0) = (10, 15, 0), while the second border, which was not moved in the patch, is off by
    // (10, 20, 0).
    EXPECT_EQ(Data().handles[0].position, kCornerA + shift + Vector(0, -5, 0));
    EXPECT_EQ(Data().handles[2].position, kCornerB + shift);
    EXPECT_EQ(Overlay2D(bd), ExpectedLetters(4));
}

TEST_F(PatchDrawingTest, AThreeBorderPatchHasSixHandlesAndTheLettersABC)
{
    AddTriangleBorders();
    Build();
    ASSERT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT), 3);
    Draw();
    EXPECT_EQ(HandleCount(DRAWHANDLE::BIG), 6u);
    EXPECT_EQ(Overlay2D(bd), ExpectedLetters(3));
    // Border k has handle 2k at its start and 2k + 1 at its end, so two handles meet in each
    // corner and the lower index wins: A has 0 and 5 and gives 0, B has 1 and 2 and gives 1, D has
    // 3 and 4 and gives 3.
    const struct
    {
        Vector at;
        Int32 handle;
    } cases[] = {{kCornerA, 0}, {kCornerB, 1}, {kCornerD, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(Detect(c.at), c.handle);
    }
    EXPECT_EQ(Data().handles[5].position, kCornerA);
    EXPECT_EQ(Data().handles[6].position, kNoPosition);
}

TEST_F(PatchDrawingTest, AClosedBorderWrapsThroughItsStart)
{
    // Border A->B is the lower part of a closed loop that starts halfway between them: A lies
    // at 0.8 and B at 0.2 of its length.
    SplineObject* loop =
        AddBorder({{50, 0, 0}, {100, 0, 0}, {100, -25, 0}, {0, -25, 0}, {0, 0, 0}});
    loop->SetClosed(true);
    AddBorder({kCornerB, kCornerC});
    AddBorder({kCornerC, kCornerD});
    AddBorder({kCornerD, kCornerA});
    Settings().SetFloat(PATCH_RANGE_START_1, 0.8);
    Settings().SetFloat(PATCH_RANGE_END_1, 0.2);
    Build();
    Draw();

    const RangeHandle& start = Data().handles[0];
    // The stored start of 0.8 lies behind the end of 0.2, so it is lowered by one turn. The part
    // is then the rising range from -0.2 to 0.2, which can be sampled like that of an open border.
    EXPECT_NEAR(start.param, -0.2, 1e-12);
    EXPECT_TRUE(start.closed);
    // Uniform parameters come from the host's length table, exact to a few hundredths here.
    ExpectVectorNear(start.position, kCornerA, 0.05);
    ExpectVectorNear(Data().handles[1].position, kCornerB, 0.05);
    // The part runs from A through the loop's start to B, along y = 0.
    const std::vector<Vector> strip = Strips().at(0);
    // A hundred parts have 101 points. Point 50 is halfway, at parameter 0, which is the loop's
    // start at (50, 0, 0).
    ASSERT_EQ(strip.size(), 101u);
    for (const Vector& p : strip)
    {
        EXPECT_NEAR(p.y, 0.0, 0.05);
        EXPECT_TRUE(p.x >= -0.05 && p.x <= 100.05) << p.x;
    }
    ExpectVectorNear(strip[50], Vector(50, 0, 0), 0.05);

    // 4 pixels toward B are 2 units: 0.008 of the loop's 250.
    ASSERT_TRUE(Drag(kCornerA, 4, 0, 3));
    // The drag takes the parameter from -0.2 to -0.192. The stored setting stays within 0 to 1, so
    // it is one turn higher: 0.808.
    EXPECT_NEAR(Settings().GetFloat(PATCH_RANGE_START_1), 0.808, 1e-4);
    EXPECT_NEAR(Data().handles[0].param, -0.192, 1e-4);
    // The handle is now 2 units from A, so the second drag has to pick it up there. Back by 8
    // pixels is 4 units, or 0.016 of the length: 0.808 - 0.016 = 0.792.
    ASSERT_TRUE(Drag(Vector(2, 0, 0), -8, 0, 2));
    EXPECT_NEAR(Settings().GetFloat(PATCH_RANGE_START_1), 0.792, 1e-4);
}

TEST_F(PatchDrawingTest, OpenBorderHandlesStayInsideTheirLimits)
{
    AddSquareBorders();
    Build();
    // A side is 100 units or 200 pixels long, so 50 pixels along it are 0.25. Movement across the
    // border counts for nothing. A handle stops at the spline's ends and 0.01 short of its
    // partner: 0.99 for a start dragged past an end at 1, and 0.01 for an end dragged past a start
    // at 0.
    const struct
    {
        const char* name;
        Vector from;
        Int32 dx, dy;
        Int32 parameter;
        Float stored;
    } cases[] = {
        {"start along the border", kCornerA, 50, 0, PATCH_RANGE_START_1, 0.25},
        {"start across the border", kCornerA, 0, -30, PATCH_RANGE_START_1, 0.0},
        {"start before the spline", kCornerA, -40, 0, PATCH_RANGE_START_1, 0.0},
        {"start past the end", kCornerA, 300, 0, PATCH_RANGE_START_1, 0.99},
        {"end past the start", kCornerB, -300, 0, PATCH_RANGE_END_1, 0.01},
        {"end after the spline", kCornerB, 40, 0, PATCH_RANGE_END_1, 1.0},
        {"end of the second border", kCornerC, 0, 100, PATCH_RANGE_END_1 + 2, 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each drag stores its result, and that would be a limit or a starting point for the next
        // case, so all ranges are opened fully again.
        for (Int32 k = 0; k < 4; ++k)
        {
            Settings().SetFloat(PatchRangeStartId(k), 0.0);
            Settings().SetFloat(PatchRangeEndId(k), 1.0);
        }
        ASSERT_TRUE(Drag(c.from, c.dx, c.dy, 1));
        EXPECT_NEAR(Settings().GetFloat(c.parameter), c.stored, 1e-9);
    }
}

TEST_F(PatchDrawingTest, CtrlOrHiddenHandlesDisableDetection)
{
    AddSquareBorders();
    Build();
    Draw();
    // The reach is 10 pixels inclusive, probed to the left of A, away from the square. Ctrl
    // prevents a hit also when combined with Shift, while Shift alone changes nothing.
    const struct
    {
        const char* name;
        Int32 qualifier, dx;
        Bool showHandles;
        Int32 hit;
    } cases[] = {
        {"on the handle", QUALIFIER_NONE, 0, true, 0},
        {"with Shift", QUALIFIER_SHIFT, 0, true, 0},
        {"10 pixels away", QUALIFIER_NONE, -10, true, 0},
        {"11 pixels away", QUALIFIER_NONE, -11, true, -1},
        {"with Ctrl", QUALIFIER_CTRL, 0, true, -1},
        {"with Ctrl and Shift", QUALIFIER_CTRL | QUALIFIER_SHIFT, 0, true, -1},
        {"handles switched off", QUALIFIER_NONE, 0, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().SetBool(PATCH_SHOW_HANDLES, c.showHandles);
        EXPECT_EQ(Detect(kCornerA, c.qualifier, c.dx), c.hit);
    }
    Settings().SetBool(PATCH_SHOW_HANDLES, true);
    // The count is checked on its own: with handles switched on again, a zero count is enough to
    // end detection.
    Settings().SetInt32(PATCH_BORDER_COUNT, 0);
    EXPECT_EQ(Detect(kCornerA), -1) << "no build, no handles";
}

TEST_F(PatchDrawingTest, TheDetectedHandleIsDrawnHighlighted)
{
    AddSquareBorders();
    Build();
    Draw();
    // Detection leaves a mark that the next draw reads, so it has to come between the two draws.
    ASSERT_EQ(Detect(kCornerB), 1);
    Draw();
    const std::vector<DrawCall>& log = bd.GetDrawLog();
    Int32 highlighted = 0;
    // Written as i + 1 < size() because size() - 1 would wrap around to a huge number if the log
    // were empty.
    for (size_t i = 0; i + 1 < log.size(); ++i)
        if (log[i].kind == DrawCall::SET_PEN && log[i].color == GetViewColor(47))
        {
            ++highlighted;
            // The highlight pen must come directly before the handle it colours. The second
            // border's start is at B too, so the count of one below also shows that it is not
            // highlighted along with the detected handle.
            EXPECT_EQ(log[i + 1].kind, DrawCall::HANDLE);
            EXPECT_EQ(log[i + 1].a, kCornerB);
            EXPECT_EQ(log[i + 1].handleType, static_cast<Int32>(DRAWHANDLE::BIG));
            EXPECT_EQ(log[i + 1].flags, 2048);
        }
    EXPECT_EQ(highlighted, 1);
}

TEST_F(PatchDrawingTest, HandleTangentsAreSampledTowardTheMiddle)
{
    // A border with a kink at its middle K = (50, -20): 0.01 of its length before K is (1, -0.4)
    // away, after K (1, 0.4).
    AddBorder({kCornerA, {50, -20, 0}, kCornerB});
    AddBorder({kCornerB, kCornerC});
    AddBorder({kCornerC, kCornerD});
    AddBorder({kCornerD, kCornerA});
    Build();
    // The direction is the step between two samples 0.01 apart, not a unit vector. Below 0.5 the
    // second sample lies ahead; from 0.5 on it lies behind, so 0.5 itself samples 0.49 to 0.5 and
    // sees the part before the kink. The vector points along the border either way. Across the
    // kink the halves (0.5, -0.2) and (0.5, 0.2) add up to (1, 0).
    const struct
    {
        Float start;
        Vector direction;
    } cases[] = {
        {0.3, {1, -0.4, 0}},
        {0.495, {1, 0, 0}}, // from 0.495 to 0.505, across the kink
        {0.5, {1, -0.4, 0}},
        {0.7, {1, 0.4, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        Settings().SetFloat(PATCH_RANGE_START_1, c.start);
        Draw();
        ExpectVectorNear(Data().handles[0].direction, c.direction, 1e-6);
    }
}

TEST_F(PatchDrawingTest, BordersThatCannotBeDrawnEndTheRangeHandles)
{
    AddSquareBorders();
    Build();
    BaseObject* empty = BaseObject::Alloc(Onull);
    // Inserted behind the first border, the empty object becomes the second child. No new build is
    // run, so the stored count of 4 and the corners stay valid.
    doc.InsertObject(empty, patch, patch->GetDown());
    Draw();
    // Drawing borders stops at the first child that gives no line: the first border has its two
    // handles, and the good splines behind the empty object get none. The normal and the letters
    // come from the stored build and still appear.
    EXPECT_EQ(HandleCount(DRAWHANDLE::BIG), 2u);
    EXPECT_EQ(Data().handles[1].position, kCornerB);
    EXPECT_EQ(Data().handles[2].position, kNoPosition);
    EXPECT_EQ(HandleCount(DRAWHANDLE::SMALL), 1u);
    EXPECT_EQ(Overlay2D(bd), ExpectedLetters(4));

    // Here the overlay ends before its first call, so even the normal and the letters are missing,
    // yet the answer is still OK.
    HostFailAllocationAt(1);
    EXPECT_EQ(DrawPass(DRAWPASS_HANDLES), DRAWRESULT_OK);
    HostFailAllocationAt(0);
    EXPECT_TRUE(bd.GetDrawLog().empty()) << "no length data, nothing drawn";
}

TEST_F(PatchDrawingTest, NonFiniteRangesDrawAsAbsentOnes)
{
    AddSquareBorders();
    Build();
    // Drawing with the settings removed gives the reference, so the test need not know which
    // values stand in for a missing range.
    Settings().RemoveData(PATCH_RANGE_START_1);
    Settings().RemoveData(PATCH_RANGE_END_1);
    Draw();
    const Float absentStart = Data().handles[0].param;
    const Float absentEnd = Data().handles[1].param;
    const std::vector<Vector> absentStrip = Strips().at(0);

    Settings().SetFloat(PATCH_RANGE_START_1, kNaN);
    Settings().SetFloat(PATCH_RANGE_END_1, kInfinity);
    Draw();
    // Compared exactly, because a value that is not finite must take the very same path as a
    // missing one.
    EXPECT_EQ(Data().handles[0].param, absentStart);
    EXPECT_EQ(Data().handles[1].param, absentEnd);
    EXPECT_EQ(Strips().at(0), absentStrip);
}

TEST_F(PatchDrawingTest, MoveHandleRefusesWithoutAViewOrOutsideTheEightHandles)
{
    AddSquareBorders();
    Build();
    Draw();
    ASSERT_EQ(Detect(kCornerA), 0);
    const struct
    {
        // The handle id is checked against the fixed range 0 to 7 and not against the border
        // count, which is why a count of 0 still lets a drag store its value.
        const char* name;
        Int32 borders, hit;
        Bool withView, moves;
    } cases[] = {
        {"no view", 4, 0, false, false},
        {"negative id", 4, -1, true, false},
        {"id 8", 4, 8, true, false},
        {"last quad handle", 4, 7, true, true},
        {"last triangle handle", 3, 5, true, true},
        // A build that fails during a drag resets the count; the drag goes on storing.
        {"count reset by a failed build", 0, 0, true, true},
    };
    // This is 5 units right of A and 10 above it, so each handle moved here gets a new parameter
    // and a store can be seen in the settings.
    const Vector mouse(230, 320, 0); // off every handle's current position
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().SetInt32(PATCH_BORDER_COUNT, c.borders);
        // Copied after the border count is set, so that only what MoveHandle writes can make a
        // difference. The cases that move use handles 7, 5 and 0, so no earlier store hides a
        // later one.
        const BaseContainer before = Settings();
        EXPECT_EQ(Data().MoveHandle(patch, nullptr, mouse, c.hit, QUALIFIER_NONE,
                                    c.withView ? &bd : nullptr),
                  c.moves);
        EXPECT_EQ(Settings() == before, !c.moves);
    }
}

TEST(PatchDrawingHelpers, AngleBetweenVectors)
{
    // The angle is in radians from 0 to pi and does not depend on the lengths: (1, 0, 0) against
    // (-3, 0, 0) gives pi. With a zero vector or a NaN there is no angle to compute, and the
    // result is a right angle.
    const struct
    {
        Vector a, b;
        Float angle;
    } cases[] = {
        {{1, 0, 0}, {2, 0, 0}, 0.0},        {{1, 0, 0}, {-3, 0, 0}, kPi},
        {{1, 0, 0}, {0, 5, 0}, kPi / 2},    {{1, 0, 0}, {1, 1, 0}, kPi / 4},
        {{0, 0, 0}, {1, 0, 0}, kPi / 2},    {{1, 0, 0}, {0, 0, 0}, kPi / 2},
        {{kNaN, 0, 0}, {1, 0, 0}, kPi / 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetAngle(c.a, c.b), c.angle, 1e-12);
}

TEST(PatchDrawingHelpers, SplineSegmentIsAStripOfAboutAHundredParts)
{
    SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    // A straight line of 100 units along x, so the x of a sampled point is 100 times its
    // parameter.
    spline->GetPointW()[1] = Vector(100, 0, 0);
    // A range is split into 100 parts, but the parts get no shorter than 0.0001: a span of 0.005
    // gives 50 parts and 51 points. An empty, reversed or non-finite range has no samples between
    // its ends, so the two end points remain.
    const struct
    {
        Float t0, t1;
        size_t points;
    } cases[] = {
        {0.0, 1.0, 101}, {0.25, 0.5, 101},    {0.0, 0.005, 51}, {0.5, 0.5, 2},
        {0.6, 0.4, 2},   {0.0, kInfinity, 2}, {kNaN, 1.0, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.t0 << " " << c.t1);
        BaseDraw bd;
        DrawSplineSegment(spline, nullptr, Vector(1, 2, 3), Vector(4, 5, 6), c.t0, c.t1, &bd);
        const std::vector<DrawCall>& log = bd.GetDrawLog();
        // The strip's points lie at 3 to points + 2 in the log; five other calls surround them,
        // among them the two handles at 1 and points + 4.
        ASSERT_EQ(log.size(), c.points + 5);
        EXPECT_EQ(log[1].kind, DrawCall::HANDLE);
        EXPECT_EQ(log[1].a, Vector(1, 2, 3));
        EXPECT_EQ(log[2].kind, DrawCall::LINE_STRIP_BEGIN);
        // The first and last point are the positions passed in, not samples of the spline; (1, 2,
        // 3) is not on it. That makes the strip meet its handles exactly.
        EXPECT_EQ(log[3].a, Vector(1, 2, 3));
        EXPECT_EQ(log[c.points + 2].a, Vector(4, 5, 6));
        EXPECT_EQ(log[c.points + 4].kind, DrawCall::HANDLE);
        // The samples must lie strictly between the ends. With two points the loop has nothing to
        // check.
        for (size_t i = 4; i < c.points + 2; ++i)
            EXPECT_TRUE(log[i].a.x > 100 * c.t0 && log[i].a.x < 100 * c.t1) << i;
    }
    BaseObject* op = spline;
    BaseObject::Free(op);
}
