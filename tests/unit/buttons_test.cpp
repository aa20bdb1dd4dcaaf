// The patch object's command buttons, pressed as the host presses them.
#include "patch_scene.h"
#include "spline_through.h"

#include "corvella/corvella_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Sends command messages to a patch with four named borders and checks the settings, the order of
// the children, the selection and the undo steps that follow. The constructor gives every border
// its own name and range values, and one border a curve of three knots, so a value that moves with
// its border can be traced. Press() delivers the message, Children() and Selection() reduce the
// outcome to a string of names, and DoUndo() shows how many steps a press left and what they hold.
class PatchButtonTest : public PatchSceneTest
{
  protected:
    PatchButtonTest()
    {
        patch->SetName("Patch");
        const char* names[] = {"A", "B", "C", "D"};
        const Vector corners[] = {kCornerA, kCornerB, kCornerC, kCornerD};
        for (Int32 k = 0; k < 4; ++k)
            AddNamedSpline(doc, names[k], {corners[k], corners[(k + 1) % 4]}, patch);
        BaseContainer& bc = Settings();
        bc.SetInt32(PATCH_BORDER_COUNT, 4);
        for (Int32 k = 0; k < 4; ++k)
        {
            // Border k gets the start 0.1 * (k + 1) and the end 0.05 * (k + 1), so D has 0.4 and
            // 0.2. Together with the unequal subdivisions 3 and 5 this makes a swap or a shift
            // visible.
            bc.SetFloat(PatchRangeStartId(k), 0.1 * (k + 1));
            bc.SetFloat(PatchRangeEndId(k), 0.05 * (k + 1));
        }
        bc.SetInt32(PATCH_SUBDIV_U, 3);
        bc.SetInt32(PATCH_SUBDIV_V, 5);
        for (Int32 i = 0; i < 8; ++i)
            bc.SetFloat(PATCH_UV_A_U + i, 0.25);
        SetCurve(1, {{10, 20, 0}, {40, 90, 0}, {100, 0, 0}});
    }

    Bool Press(Int32 button, BaseObject* op = nullptr)
    {
        DescriptionCommand command;
        command._descId = DescID(DescLevel(button, 0, 0));
        return (op ? op : patch)->Message(MSG_DESCRIPTION_COMMAND, &command);
    }

    void SetCurve(Int32 k, const std::vector<Vector>& knots)
    {
        // The curve is edited in place inside the container, so the spacing value of border k must
        // already hold one; the pointer is used without a check.
        SplineData* curve =
            Settings().GetDataPointerW(PatchSpacingId(k))->GetCustomDataType<SplineData>();
        curve->Reset();
        for (const Vector& knot : knots)
            curve->InsertKnot(knot.x, knot.y, 0);
    }

    std::string Children() const
    {
        std::string names;
        for (const BaseObject* child = patch->GetDown(); child; child = child->GetNext())
            names += child->GetName().ToUtf8();
        return names;
    }

    std::string Selection()
    {
        AtomArray active;
        doc.GetActiveObjects(active);
        std::string names;
        for (Int32 i = 0; i < active.GetCount(); ++i)
            names += static_cast<BaseObject*>(active.GetIndex(i))->GetName().ToUtf8();
        return names;
    }
};

} // namespace

TEST_F(PatchButtonTest, ResetsRestoreTheDefaultsAfterAnUndoStepOfTheContainer)
{
    BaseContainer& bc = Settings();
    // `before` is a copy by value, while `bc` refers to the live settings and shows each press and
    // each undo.
    const BaseContainer before = bc;

    EXPECT_TRUE(Press(PATCH_UV_RESET));
    const Float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (Int32 i = 0; i < 8; ++i)
        EXPECT_EQ(bc.GetFloat(PATCH_UV_A_U + i), uv[i]) << i;

    EXPECT_TRUE(Press(PATCH_RANGE_RESET));
    for (Int32 k = 0; k < 4; ++k)
    {
        // The fallback of -1 tells a missing value from a stored 0.
        EXPECT_EQ(bc.GetFloat(PatchRangeStartId(k), -1.0), 0.0) << k;
        EXPECT_EQ(bc.GetFloat(PatchRangeEndId(k)), 1.0) << k;
    }

    // The curve gets its two flat knots back; its ranges stay.
    SplineData* curve = bc.GetDataPointerW(PatchSpacingId(1))->GetCustomDataType<SplineData>();
    // The ranges are changed directly, which leaves no undo step, and `beforeCurve` is taken after
    // it. The last press must therefore be undone to a container with these ranges and the three
    // knots.
    curve->SetRange(0.0, 100.0, 5.0, -10.0, 100.0, 2.0);
    const BaseContainer beforeCurve = bc;
    EXPECT_TRUE(Press(PATCH_SPACING_RESET_1 + 1));
    const SplineData* reset = bc.GetDataPointer(PatchSpacingId(1))->GetCustomDataType<SplineData>();
    ASSERT_EQ(reset->GetKnotCount(), 2);
    EXPECT_EQ(reset->GetKnot(0)->vPos, Vector(0, 50, 0));
    EXPECT_EQ(reset->GetKnot(1)->vPos, Vector(100, 50, 0));
    EXPECT_EQ(reset->GetKnot(0)->lFlagsSettings, FLAG_KNOT_LOCK);
    EXPECT_EQ(reset->GetKnot(1)->lFlagsSettings, FLAG_KNOT_LOCK);
    Float xMin, xMax, xStep, yMin, yMax, yStep;
    reset->GetRange(&xMin, &xMax, &xStep, &yMin, &yMax, &yStep);
    EXPECT_EQ(Vector(xStep, yMin, yStep), Vector(5, -10, 2));

    // Each press was one step, taken before the change.
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(bc, beforeCurve);
    ASSERT_TRUE(doc.DoUndo());
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(bc, before);
    // Three presses made three steps, so a fourth undo finds nothing.
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(PatchButtonTest, AResetRecordsTheContainerOnly)
{
    EXPECT_TRUE(Press(PATCH_UV_RESET));
    // A change of the children after the press is not the button's to take back.
    BaseObject* last = patch->GetDownLast();
    last->Remove();
    // A null predecessor puts D in front, which turns ABCD into DABC. The undo below restores the
    // UV value and leaves this order alone.
    doc.InsertObject(last, patch, nullptr);
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Settings().GetFloat(PATCH_UV_B_U), 0.25);
    EXPECT_EQ(Children(), "DABC");
}

TEST_F(PatchButtonTest, ASpacingValueWithoutACurveStays)
{
    // A plain number takes the place of the curve; the reset must neither replace it nor, for the
    // removed value further down, create a new one.
    Settings().SetFloat(PatchSpacingId(2), 3.5);
    EXPECT_TRUE(Press(PATCH_SPACING_RESET_1 + 2));
    EXPECT_EQ(Settings().GetData(PatchSpacingId(2)), GeData(3.5));
    Settings().RemoveData(PatchSpacingId(3));
    EXPECT_TRUE(Press(PATCH_SPACING_RESET_1 + 3));
    EXPECT_FALSE(Settings().Contains(PatchSpacingId(3)));
}

TEST_F(PatchButtonTest, ReverseAndRotateAreUndoneWithTheirChildrenAndData)
{
    const BaseContainer before = Settings();
    EXPECT_TRUE(Press(PATCH_REVERSE));
    // Reversing keeps A in front and turns the others round. The settings go along: place 1 now
    // has D's start of 0.4, and the curve of three knots moves from place 1 to place 3.
    EXPECT_EQ(Children(), "ADCB");
    EXPECT_EQ(Settings().GetFloat(PatchRangeStartId(1)), 0.4);
    EXPECT_EQ(Settings()
                  .GetDataPointer(PatchSpacingId(3))
                  ->GetCustomDataType<SplineData>()
                  ->GetKnotCount(),
              3);
    EXPECT_TRUE(Press(PATCH_ROTATE));
    // Rotating brings the last child to the front, so ADCB becomes BADC. After both presses the
    // subdivisions 3 and 5 have changed places.
    EXPECT_EQ(Children(), "BADC");
    EXPECT_EQ(Settings().GetData(PATCH_SUBDIV_U), GeData(Int32{5}));
    EXPECT_EQ(Settings().GetData(PATCH_SUBDIV_V), GeData(Int32{3}));

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Children(), "ADCB");
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Children(), "ABCD");
    // The whole container is compared, so a step that restored the children but missed a range or
    // a curve would fail here.
    EXPECT_EQ(Settings(), before);
    ASSERT_TRUE(doc.DoRedo());
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(Children(), "BADC");

    // Too few children: the step is there, nothing changes.
    while (BaseObject* last = patch->GetDown()->GetNext())
        BaseObject::Free(last);
    // The loop above frees whatever follows the first child, so A is left alone.
    const BaseContainer single = Settings();
    EXPECT_TRUE(Press(PATCH_REVERSE));
    EXPECT_EQ(Settings(), single);
    EXPECT_TRUE(doc.DoUndo());
}

TEST_F(PatchButtonTest, SelectionButtonsSelectTheSplinesBehindTheBorders)
{
    // B becomes an Instance of a spline outside the patch, and a Null comes second; the
    // selection of one border takes the child at its place, whatever it is.
    BaseObject* b = patch->GetDown()->GetNext();
    BaseObject::Free(b);
    SplineObject* outside = AddNamedSpline(doc, "outside", {kCornerB, kCornerC});
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    instance->SetName("instance");
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, outside);
    doc.InsertObject(instance, patch, patch->GetDown());
    BaseObject* null = BaseObject::Alloc(Onull);
    null->SetName("null");
    // Both insertions go directly behind A, so the later one comes first: the children are now A,
    // null, instance, C, D.
    doc.InsertObject(null, patch, patch->GetDown());

    EXPECT_TRUE(Press(PATCH_SELECT_BORDERS));
    EXPECT_EQ(Selection(), "AoutsideCD");
    // The four buttons stand for places 0 to 3. Place 1 is the Null, which selects nothing and
    // leaves the patch active; place 2 leads through the Instance to `outside`; D at place 4 has
    // no button here.
    const struct
    {
        Int32 button;
        const char* selection;
    } cases[] = {{1204, "A"}, {1205, "Patch"}, {1206, "outside"}, {1207, "C"}};
    for (const auto& c : cases)
    {
        doc.SetActiveObject(patch, SELECTION_NEW);
        EXPECT_TRUE(Press(c.button));
        EXPECT_EQ(Selection(), c.selection) << c.button;
    }
    // Changing the selection has recorded no undo step.
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(PatchButtonTest, OtherButtonsAndPatchesInNoDocumentDoNothing)
{
    const BaseContainer before = Settings();
    const Int32 buttons[] = {PATCH_UPDATE, 1208, 0, -1};
    for (Int32 button : buttons)
    {
        EXPECT_TRUE(Press(button)) << button;
        EXPECT_EQ(Settings(), before) << button;
        EXPECT_EQ(Children(), "ABCD") << button;
    }
    // Without a command record nothing is pressed.
    EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_COMMAND, nullptr));
    EXPECT_FALSE(doc.DoUndo());

    patch->Remove();
    // Once removed from the document the patch is no longer freed with it, so this pointer takes
    // over the ownership while the presses go on.
    const ObjectPtr owned(patch);
    for (Int32 button : {PATCH_UV_RESET, PATCH_REVERSE, PATCH_ROTATE, PATCH_SELECT_BORDERS,
                         PATCH_FIT_UV, PATCH_CENTER_AXIS, PATCH_SPLIT})
    {
        EXPECT_TRUE(Press(button)) << button;
        EXPECT_EQ(Settings(), before) << button;
        EXPECT_EQ(Children(), "ABCD") << button;
    }
}
