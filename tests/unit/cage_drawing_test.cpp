// SplineCage in the viewport: joint handles and markers in the handle pass, cell previews and
// numbers in the object pass, only while the cage or one of its children is active.
#include "cage_scene.h"
#include "spline_through.h"
#include "vector_near.h"

#include "cage/cage_ids.h"
#include "main/draw_helpers.h"

#include <vector>

namespace
{

// These components are whole 8-bit steps, 128 / 255 = 0.50196 for green and blue. The tests
// compare colours with ==, so every digit counts.
const Vector kHandleColour(1.0, 0.5019607843137255, 0.5019607843137255);
const Vector kMarkerColour(0.4588235294117647, 0.8549019607843137, 0.6627450980392157);
// Half of kMarkerColour, component by component: 0.4588 / 2 = 0.2294. LabelCorners recognises a
// label's box by this exact pen colour.
const Vector kLabelBox(0.22941176470588234, 0.42745098039215684, 0.33137254901960783);
// Compared as one whole value, so a preview drawn with one flag more or less fails the test.
constexpr Int32 kPreviewFlags = 73731;

// Runs the cage's Draw against a view that logs its draw calls, so a test reads back what was
// drawn. The usual order is to add splines, Build, change settings, DrawPass, and then read the
// log through Calls or LabelCorners.
class CageDrawingTest : public CageSceneTest
{
  public:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the cage
        // without checking it again.
        ASSERT_EQ(plugin.startAnswer, 1);
        ASSERT_NE(cage, nullptr);
        // The fixed top view gives each world point a known pixel, so the label tests can compute
        // their expected positions with bd.WS.
        bd.SetOrthographic(PROJECTION_TOP, Vector(100, 0, 50), 2.0);
    }

    // The splines must be in place before this call. The cage is made active last because its
    // passes draw nothing while neither it nor a child is active.
    void Build()
    {
        Press(SPLINECAGE_BUILD);
        Evaluate();
        doc.SetActiveObject(cage);
    }

    // The cage's Draw in a pass, with a fresh log.
    Int32 DrawPass(Int32 pass)
    {
        // Without this the log would still hold the previous pass, and counts in tests that draw
        // more than once would add up. Results must be read before the next DrawPass.
        bd.ClearDrawLog();
        BaseDrawHelp bh(&doc, cage);
        return Data().Draw(cage, pass, &bd, &bh);
    }

    // Keeps the order of drawing, which the handle test relies on when it pairs calls with handle
    // indices.
    std::vector<DrawCall> Calls(DrawCall::Kind kind) const
    {
        std::vector<DrawCall> calls;
        for (const DrawCall& call : bd.GetDrawLog())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }

    // Where each number label's box starts, in view pixels, in drawing order.
    std::vector<Vector> LabelCorners() const
    {
        std::vector<Vector> corners;
        // Armed by a pen in the box colour and cleared by the first line drawn with it, so a label
        // adds one corner however many lines its box has. A pen of another colour disarms it too,
        // which keeps unrelated 2D lines out.
        Bool boxPen = false;
        for (const DrawCall& call : bd.GetDrawLog())
        {
            if (call.kind == DrawCall::SET_PEN)
                boxPen = call.color == kLabelBox;
            else if (call.kind == DrawCall::LINE_2D && boxPen)
            {
                corners.push_back(call.a);
                boxPen = false;
            }
        }
        return corners;
    }

    BaseDraw bd;
};

} // namespace

// The cage is built and active here, so the pass alone is the reason for the skip.
TEST_F(CageDrawingTest, OtherPassesAreSkipped)
{
    AddSquare();
    Build();
    EXPECT_EQ(DrawPass(DRAWPASS_BOX), DRAWRESULT_SKIP);
    EXPECT_EQ(DrawPass(DRAWPASS_HIGHLIGHTS), DRAWRESULT_SKIP);
}

TEST_F(CageDrawingTest, VertexJointsGetHandlesTheHighlightedOneInItsColour)
{
    AddSquare();
    Build();
    bd.SetHighlightedHandle(cage, 2);
    EXPECT_EQ(DrawPass(DRAWPASS_HANDLES), DRAWRESULT_OK);
    // The size is asserted before the loop because the index below counts down from 3 and would go
    // negative with a fifth call.
    const std::vector<DrawCall> handles = Calls(DrawCall::HANDLE);
    ASSERT_EQ(handles.size(), 4u);
    // From the last handle down; only the highlighted one in view colour 47.
    for (size_t k = 0; k < handles.size(); ++k)
    {
        // k = 0 pairs with handle 3 and k = 3 with handle 0.
        const Int32 i = 3 - static_cast<Int32>(k);
        HandleInfo info;
        // The expected position comes from GetHandle, so the test does not depend on which corner
        // got which joint number.
        Data().GetHandle(cage, i, info);
        EXPECT_EQ(handles[k].a, info.position) << i;
        EXPECT_EQ(handles[k].handleType, static_cast<Int32>(DRAWHANDLE::BIG));
        EXPECT_EQ(handles[k].color,
                  i == 2 ? GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE) : kHandleColour)
            << i;
    }
}

TEST_F(CageDrawingTest, OnSegmentJointGetsAMarkerAndNoHandle)
{
    // A T: the column's end lies on the middle of the row.
    AddSpline({Vector(0, 0, 0), Vector(100, 0, 0)});
    AddSpline({Vector(50, 0, 0), Vector(50, 0, 100)});
    Build();
    // The joint still takes up a handle index although it cannot be dragged. The count is
    // therefore one of joints, and GetHandle's type tells whether an index is usable.
    ASSERT_EQ(Data().GetHandleCount(cage), 1);
    HandleInfo info;
    Data().GetHandle(cage, 0, info);
    EXPECT_EQ(info.type, HANDLECONSTRAINTTYPE::INVALID);
    DrawPass(DRAWPASS_HANDLES);
    // The marker is logged as a HANDLE call as well, so its colour is what sets it apart from a
    // draggable joint.
    const std::vector<DrawCall> handles = Calls(DrawCall::HANDLE);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0].color, kMarkerColour);
    ExpectVectorNear(handles[0].a, Vector(50, 0, 0));
}

TEST_F(CageDrawingTest, DrawsOnlyWhileTheCageOrAChildIsActiveVisibleAndOn)
{
    AddSquare();
    Build();
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; they reach the document and the
        // cage through the fixture passed to them.
        void (*setUp)(CageDrawingTest&);
        Bool draws;
    };
    const Case cases[] = {
        {"cage active", [](CageDrawingTest&) {}, true},
        {"child active", [](CageDrawingTest& t) { t.doc.SetActiveObject(t.cage->GetDown()); },
         true},
        {"nothing active", [](CageDrawingTest& t) { t.doc.SetActiveObject(nullptr); }, false},
        {"another object active",
         [](CageDrawingTest& t) {
             t.doc.SetActiveObject(AddNamedSpline(t.doc, "Other", {Vector(), Vector(1, 0, 0)}));
         },
         false},
        {"hidden in the editor", [](CageDrawingTest& t) { t.cage->SetEditorMode(MODE_OFF); },
         false},
        {"generator off", [](CageDrawingTest& t) { t.cage->SetDeformMode(false); }, false},
    };
    for (const Case& c : cases)
    {
        // Each case changes one condition and leaves it changed. These three lines put back the
        // state in which the cage draws, so that a case fails or passes by its own change.
        doc.SetActiveObject(cage);
        cage->SetEditorMode(MODE_UNDEF);
        cage->SetDeformMode(true);
        c.setUp(*this);
        for (Int32 pass : {DRAWPASS_HANDLES, DRAWPASS_OBJECT})
        {
            // An inactive or hidden cage still answers OK; SKIP is kept for passes it does not
            // handle. Whether it drew shows only in the log.
            EXPECT_EQ(DrawPass(pass), DRAWRESULT_OK) << c.what;
            EXPECT_EQ(bd.GetDrawLog().empty(), !c.draws) << c.what << " pass " << pass;
        }
    }
}

TEST_F(CageDrawingTest, PreviewMeshAndNumberPerEnabledCell)
{
    AddTwoSquares();
    Build();
    // Asserted because patches[1] is read further down.
    ASSERT_EQ(Data().patches.GetCount(), 2);
    Settings().SetInt32(SPLINECAGE_SUBDIV_U, 5);
    Settings().SetInt32(SPLINECAGE_SUBDIV_V, 4);
    EXPECT_EQ(DrawPass(DRAWPASS_OBJECT), DRAWRESULT_OK);
    const std::vector<DrawCall> meshes = Calls(DrawCall::OBJECT);
    ASSERT_EQ(meshes.size(), 2u);
    for (const DrawCall& mesh : meshes)
    {
        EXPECT_EQ(mesh.flags, kPreviewFlags);
        EXPECT_EQ(mesh.color, GetObjectColor(cage));
    }
    EXPECT_EQ(LabelCorners().size(), 2u);

    // A switched-off cell shows its number at its centre and no mesh.
    Settings().SetBool(SplineCagePatchId(1), false);
    // There is no Build or Evaluate after the switch, so the draw pass itself has to read the
    // cell's setting.
    DrawPass(DRAWPASS_OBJECT);
    EXPECT_EQ(Calls(DrawCall::OBJECT).size(), 1u);
    const std::vector<Vector> labels = LabelCorners();
    ASSERT_EQ(labels.size(), 2u);
    // Labels come in cell order, so labels[1] belongs to patches[1], the cell switched off above.
    // Its centre is held in cage space and needs the cage's matrix before the view projects it.
    ExpectVectorNear(labels[1], bd.WS(cage->GetMg() * Data().patches[1].centre));

    // Without the preview switch: nothing.
    Settings().SetBool(SPLINECAGE_SHOWPATCHES, false);
    // The switch covers the numbers too, even that of the cell which had lost only its mesh.
    DrawPass(DRAWPASS_OBJECT);
    EXPECT_TRUE(bd.GetDrawLog().empty());
}

TEST_F(CageDrawingTest, FailedGridShowsNeitherMeshNorNumber)
{
    AddSquare();
    Build();
    // Set after Build, so the cell exists and is enabled, and what fails is its preview grid. A
    // switched-off cell would still show its number; this one must not.
    Settings().SetInt32(SPLINECAGE_SUBDIV_U, 0);
    DrawPass(DRAWPASS_OBJECT);
    EXPECT_TRUE(Calls(DrawCall::OBJECT).empty());
    EXPECT_TRUE(LabelCorners().empty());
}

TEST_F(CageDrawingTest, NumberSitsOnTheMiddleGridPoint)
{
    AddSquare();
    Build();
    // 5 x 4 quads over the square: the label point is P(2, 2) at 2/5 and 2/4 of the sides.
    Settings().SetInt32(SPLINECAGE_SUBDIV_U, 5);
    Settings().SetInt32(SPLINECAGE_SUBDIV_V, 4);
    DrawPass(DRAWPASS_OBJECT);
    const std::vector<Vector> labels = LabelCorners();
    ASSERT_EQ(labels.size(), 1u);
    // Which side U follows is left open, so both readings are accepted: 2/5 of 100 is 40 and 2/4
    // of 100 is 50, giving (40, 50) or (50, 40).
    const Vector a = bd.WS(Vector(40, 0, 50));
    const Vector b = bd.WS(Vector(50, 0, 40));
    EXPECT_TRUE(Near(labels[0], a, 1e-6) || Near(labels[0], b, 1e-6))
        << labels[0].x << " " << labels[0].y;
}

TEST_F(CageDrawingTest, EveryPreviewStartsFromTheCagesSubdivisions)
{
    // A square with a diagonal: a quad and two triangles. The triangles round U = 5 down to 4
    // for their three-quad layout; the quad still takes 5.
    AddSquare();
    AddSpline({Vector(0, 0, 0), Vector(100, 0, 100)});
    Build();
    ASSERT_EQ(Data().patches.GetCount(), 3);
    Settings().SetInt32(SPLINECAGE_SUBDIV_U, 5);
    Settings().SetInt32(SPLINECAGE_SUBDIV_V, 4);
    Settings().SetBool(SPLINECAGE_TRIANGLE_QUADS, true);
    DrawPass(DRAWPASS_OBJECT);
    EXPECT_EQ(Calls(DrawCall::OBJECT).size(), 3u);
    const std::vector<Vector> labels = LabelCorners();
    ASSERT_EQ(labels.size(), 3u);
    Int32 quad = -1;
    // The order of the cells is not assumed; the quad is found by its side count, and -1 remains
    // if there is none.
    for (Int32 i = 0; i < 3; ++i)
        if (Data().patches[i].sides == 4)
            quad = i;
    ASSERT_GE(quad, 0);
    // P(2, 2) of 5 x 4 quads lies 40 or 60 along one side, 50 along the other.
    Bool onGridPoint = false;
    // U may start from either end of a side, hence 40 or 100 - 40 = 60. If a triangle's rounded U
    // of 4 leaked into the quad, its label would lie at (50, 50), which matches none of these
    // points.
    for (const Vector& p :
         {Vector(40, 0, 50), Vector(60, 0, 50), Vector(50, 0, 40), Vector(50, 0, 60)})
        onGridPoint = onGridPoint || Near(labels[quad], bd.WS(p), 1e-6);
    EXPECT_TRUE(onGridPoint) << labels[quad].x << " " << labels[quad].y;
}

TEST_F(CageDrawingTest, MovedCageDrawsNumbersAtTheCellsOwnPlace)
{
    AddSquare();
    Build();
    // With the cell off, its number sits at the cell's centre, which does not depend on the
    // subdivisions.
    Settings().SetBool(SplineCagePatchId(0), false);
    Matrix moved = cage->GetMl();
    moved.off = Vector(30, 0, 20);
    // The cage moves without a new Build or Evaluate, so the pass must combine the stored cell
    // with the current matrix.
    cage->SetMl(moved);
    DrawPass(DRAWPASS_OBJECT);
    const std::vector<Vector> labels = LabelCorners();
    ASSERT_EQ(labels.size(), 1u);
    // The square's centre (50, 0, 50) plus the offset (30, 0, 20) is (80, 0, 70).
    ExpectVectorNear(labels[0], bd.WS(Vector(80, 0, 70)));
}
