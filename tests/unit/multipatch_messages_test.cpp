// MultiPatch's reactions to host messages.
#include "host_ptrs.h"
#include "plugin_folder.h"
#include "spline_through.h"

#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace
{

// Sends host messages to a MultiPatch object and checks what they change: its settings, its
// smoothing tag, the object tree and the dirty counts of its child patches. Add and
// AddClosedSpline build the scene in the fixture's active document, while Press, ParameterSet and
// Drop each wrap one message and also expect it to answer true. That answer therefore says nothing
// about the effect, which the tests read from the containers, the tree or the drop result. Most
// tests write settings first and send the message after, because the reaction works on what is
// stored by then.
class MultiPatchMessageTest : public ::testing::Test
{
  protected:
    MultiPatchMessageTest() { SetActiveDocument(&doc); }
    ~MultiPatchMessageTest() override { SetActiveDocument(nullptr); }

    // A new object of that type as the last child of parent (null: at the top level).
    BaseObject* Add(Int32 type, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(type);
        EXPECT_NE(op, nullptr);
        // The third argument is the predecessor, so siblings end up in the order of the Add calls.
        // For a parent without children it is null and the object becomes the first child.
        doc.InsertObject(op, parent, parent ? parent->GetDownLast() : LastTopLevel());
        return op;
    }
    // Null for an empty document, which makes the next object the first one.
    BaseObject* LastTopLevel() const
    {
        BaseObject* last = doc.GetFirstObject();
        while (last && last->GetNext())
            last = last->GetNext();
        return last;
    }
    // A reference to the live container, so writes reach the object at once and references kept by
    // a test see later changes.
    BaseContainer& Settings(BaseObject* op) { return *op->GetDataInstance(); }

    static void Press(BaseObject* op, Int32 button)
    {
        DescriptionCommand command{DescID(button)};
        EXPECT_TRUE(op->Message(MSG_DESCRIPTION_COMMAND, &command));
    }
    static void ParameterSet(BaseObject* op)
    {
        // The message comes without data, so the reaction is not told which parameter changed and
        // has to look at the stored settings.
        EXPECT_TRUE(op->Message(MSG_DESCRIPTION_POSTSETPARAMETER, nullptr));
    }
    // The answer to dropping dragged onto target.
    static Bool Drop(BaseObject* op, Int32 target, C4DAtom* dragged)
    {
        // The result starts as false, so a true can only come from the object accepting the drop.
        DescriptionCheckDragAndDrop check{DescID(target), dragged, false};
        EXPECT_TRUE(op->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &check));
        return check._result;
    }
    // A closed linear spline through the points, at the top level.
    SplineObject* AddClosedSpline(const std::vector<Vector>& points, BaseObject* parent = nullptr)
    {
        SplineObject* spline = AddNamedSpline(doc, "cut", points, parent);
        EXPECT_NE(spline, nullptr);
        spline->SetClosed(true);
        return spline;
    }

    // plugin needs folder to exist first, and doc is destroyed before both, so its objects are
    // freed while the plugin is still loaded.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
};

// A rectangle of 4 by 2 with no extent in z, which the drop tests expect to give plane 1.
const std::vector<Vector> kSquareXY = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};

} // namespace

TEST_F(MultiPatchMessageTest, EveryMessageAnswersTrueAlsoWithoutData)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    for (Int32 id : std::initializer_list<Int32>{
             MSG_DOCUMENTINFO, MSG_DESCRIPTION_COMMAND, MSG_DESCRIPTION_POSTSETPARAMETER,
             MSG_MENUPREPARE, MSG_DESCRIPTION_CHECKDRAGANDDROP, MSG_UPDATE, 12345})
        EXPECT_TRUE(group->Message(id, nullptr)) << id;
    // Message 22 without its document does nothing, not even the smoothing tag.
    EXPECT_EQ(group->GetTag(Tphong), nullptr);
    // Calls the node data directly with a null node, so the handler must not touch the object
    // before it has checked it.
    EXPECT_TRUE(group->GetNodeData<MultiPatch>()->Message(nullptr, MSG_DOCUMENTINFO, nullptr));
}

TEST_F(MultiPatchMessageTest, DocumentInfoRewritesTheVersionText)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    // An older text is stored first, so the check below sees a rewrite and not a default.
    Settings(group).SetString(MULTIPATCH_VERSION, "Corvella 1.00.0");
    group->Message(MSG_DOCUMENTINFO, nullptr);
    EXPECT_EQ(Settings(group).GetString(MULTIPATCH_VERSION), String("Corvella 3.04.0"));
}

TEST_F(MultiPatchMessageTest, ButtonsSetTheGroupSwitchOfTheDirectChildPatchesOnly)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    // Only first and disabled are both patches and direct children. The others each miss one
    // condition: other is a Null, grandchild sits one level too deep and outside is not under the
    // group. Being switched off does not exempt disabled.
    BaseObject* first = Add(ID_CORVELLA_OBJECT, group);
    BaseObject* other = Add(Onull, group);
    BaseObject* disabled = Add(ID_CORVELLA_OBJECT, group);
    disabled->SetDeformMode(false);
    BaseObject* grandchild = Add(ID_CORVELLA_OBJECT, other);
    BaseObject* outside = Add(ID_CORVELLA_OBJECT);
    const std::vector<BaseObject*> children = {first, disabled};

    const UInt64 dirty = first->GetDirty(DIRTYFLAGS::DATA);
    Press(group, MULTIPATCH_CHILDREN_GROUP_SUBDIV);
    for (BaseObject* child : children)
        EXPECT_TRUE(Settings(child).GetBool(PATCH_USE_GROUP_SUBDIV));
    // Setting the switch must also mark the patch as changed; only a difference counts, not the
    // value of the dirty count.
    EXPECT_NE(first->GetDirty(DIRTYFLAGS::DATA), dirty);
    for (BaseObject* op : {other, grandchild, outside})
        EXPECT_FALSE(Settings(op).GetBool(PATCH_USE_GROUP_SUBDIV));

    // One undo step takes it back.
    EXPECT_TRUE(doc.DoUndo());
    for (BaseObject* child : children)
        EXPECT_FALSE(Settings(child).GetBool(PATCH_USE_GROUP_SUBDIV));
    // No second step is left: the button recorded one step for both children together, and
    // building the scene recorded none.
    EXPECT_FALSE(doc.DoUndo());

    // Turns the switches on again first, so that the second button has something to clear.
    Press(group, MULTIPATCH_CHILDREN_GROUP_SUBDIV);
    Press(group, MULTIPATCH_CHILDREN_OWN_SUBDIV);
    // With true as the default, a missing entry would fail here, so false must really be stored.
    for (BaseObject* child : children)
        EXPECT_FALSE(Settings(child).GetBool(PATCH_USE_GROUP_SUBDIV, true));
    // Any other button does nothing.
    Press(group, MULTIPATCH_SUBDIV_U);
    EXPECT_FALSE(Settings(first).GetBool(PATCH_USE_GROUP_SUBDIV));
}

TEST_F(MultiPatchMessageTest, ButtonOutsideADocumentDoesNothing)
{
    // The fixture's document is active all the while but does not hold this group, so the test
    // shows that the active document is no substitute for the group's own.
    ObjectPtr group(BaseObject::Alloc(ID_MULTIPATCH_OBJECT));
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    patch->InsertUnder(group.get());
    const UInt64 dirty = patch->GetDirty(DIRTYFLAGS::DATA);
    Press(group.get(), MULTIPATCH_CHILDREN_GROUP_SUBDIV);
    EXPECT_FALSE(Settings(patch).GetBool(PATCH_USE_GROUP_SUBDIV));
    // The patch is not even marked as changed, so nothing was written and then taken back.
    EXPECT_EQ(patch->GetDirty(DIRTYFLAGS::DATA), dirty);
}

TEST_F(MultiPatchMessageTest, ChamferStaysWithinZeroAndMostOfTheCapSize)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    // The chamfer is raised to 0 first and then limited to 0.99 times the size. At size 1 a
    // chamfer of 2 becomes 0.99 and one of -1 becomes 0. At size -2 the limit is -1.98, so -5 is
    // first raised to 0 and then lowered to -1.98; the other order would end at 0.
    const struct
    {
        Float size;
        Float chamfer;
        Float kept;
    } cases[] = {
        {1.0, 0.5, 0.5},
        {1.0, 2.0, 0.99},
        {1.0, -1.0, 0.0},
        {0.0, 0.3, 0.0},
        // Under a negative size the upper bound wins: a negative chamfer.
        {-2.0, 0.3, -1.98},
        {-2.0, -5.0, -1.98},
    };
    for (const auto& row : cases)
    {
        Settings(group).SetFloat(MULTIPATCH_CAP_SIZE, row.size);
        Settings(group).SetFloat(MULTIPATCH_CAP_CHAMFER, row.chamfer);
        ParameterSet(group);
        EXPECT_DOUBLE_EQ(Settings(group).GetFloat(MULTIPATCH_CAP_CHAMFER), row.kept)
            << row.size << " " << row.chamfer;
    }
}

TEST_F(MultiPatchMessageTest, TriangulateAndDeletingCutsClearWhatTheyExclude)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseContainer& bc = Settings(group);
    bc.SetBool(MULTIPATCH_UNTRIANGULATE, true);
    ParameterSet(group);
    // With triangulation off the switch must survive the message.
    EXPECT_TRUE(bc.GetBool(MULTIPATCH_UNTRIANGULATE));
    bc.SetBool(MULTIPATCH_TRIANGULATE, true);
    ParameterSet(group);
    // The default of true makes a missing entry fail, so the message has to store false.
    EXPECT_FALSE(bc.GetBool(MULTIPATCH_UNTRIANGULATE, true));

    const Int32 cleared[] = {MULTIPATCH_CUT_DISCONNECT, MULTIPATCH_CUT_EXTRUDE,
                             MULTIPATCH_CUT_INNER_BEVEL, MULTIPATCH_CUT_EDGE_BEVEL};
    const Int32 kept[] = {MULTIPATCH_CUT_EXTRUDE_MOVE, MULTIPATCH_CUT_INVERT};
    // All four groups get the same switches, so a clear that hits the wrong group shows up.
    for (Int32 k = 0; k < 4; ++k)
        for (Int32 id : cleared)
            bc.SetBool(MultiPatchCutId(id, k), true);
    for (Int32 k = 0; k < 4; ++k)
        for (Int32 id : kept)
            bc.SetBool(MultiPatchCutId(id, k), true);
    // Only group 2 deletes, so its four excluded switches must go while groups 0, 1 and 3 keep
    // theirs. Move and invert stay on in group 2 as well.
    bc.SetBool(MultiPatchCutId(MULTIPATCH_CUT_DELETE, 2), true);
    ParameterSet(group);
    for (Int32 k = 0; k < 4; ++k)
    {
        for (Int32 id : cleared)
            EXPECT_EQ(bc.GetBool(MultiPatchCutId(id, k)), k != 2) << k << " " << id;
        for (Int32 id : kept)
            EXPECT_TRUE(bc.GetBool(MultiPatchCutId(id, k))) << k << " " << id;
    }
}

TEST_F(MultiPatchMessageTest, SeamStartStaysBelowItsEnd)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseContainer& bc = Settings(group);
    // The start is raised to 0 first and then limited to the end minus 0.01. With an end of 0.5, a
    // start of 0.7 becomes 0.49 and -0.1 becomes 0. With an end of 0.005 the limit is -0.005 and
    // wins over the lower bound.
    const struct
    {
        Float start;
        Float end;
        Float kept;
    } cases[] = {
        {0.2, 0.5, 0.2},
        {0.7, 0.5, 0.49},
        {-0.1, 0.5, 0.0},
        // An end below 0.01 puts the start below 0.
        {0.3, 0.005, -0.005},
        {0.3, 0.0, -0.01},
    };
    const Int32 count = static_cast<Int32>(std::size(cases));
    bc.SetInt32(MULTIPATCH_SEAM_COUNT, count);
    // Runs one seam past the count on purpose. The extra seam gets start 0.7 and end 0.5, which
    // would become 0.49 if it were treated as a seam.
    for (Int32 s = 0; s <= count; ++s)
    {
        const Bool recorded = s < count;
        // The test for recorded also keeps the index inside cases in the last round.
        bc.SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s), recorded ? cases[s].start : 0.7);
        bc.SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_END, s), recorded ? cases[s].end : 0.5);
    }
    ParameterSet(group);
    for (Int32 s = 0; s < count; ++s)
        EXPECT_DOUBLE_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s)), cases[s].kept)
            << s;
    // A seam past the count is no seam.
    EXPECT_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, count)), 0.7);
}

TEST_F(MultiPatchMessageTest, StoredSeamCountBeyondFiveHundredReadsFiveHundred)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseContainer& bc = Settings(group);
    // The largest Int32 is stored directly in the container, so the reader has to limit it before
    // looping over the seams.
    bc.SetInt32(MULTIPATCH_SEAM_COUNT, std::numeric_limits<Int32>::max());
    for (Int32 s : {499, 500})
        bc.SetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, s), 0.7);
    ParameterSet(group);
    // Seam 499 is the last of the 500. No end was written for it and it reads as 0, so the start
    // of 0.7 drops to 0 minus 0.01. Seam 500 keeps its value.
    EXPECT_DOUBLE_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 499)), -0.01);
    EXPECT_EQ(bc.GetFloat(MultiPatchSeamId(MULTIPATCH_SEAM_START, 500)), 0.7);
}

TEST_F(MultiPatchMessageTest, OnlyAChangedFactorMarksTheDirectChildPatches)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseObject* patch = Add(ID_CORVELLA_OBJECT, group);
    BaseObject* disabled = Add(ID_CORVELLA_OBJECT, group);
    disabled->SetDeformMode(false);
    BaseObject* null = Add(Onull, group);
    BaseObject* grandchild = Add(ID_CORVELLA_OBJECT, null);
    // The two direct child patches come first; the index test further down relies on that.
    const std::vector<BaseObject*> all = {patch, disabled, null, grandchild};
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const struct
    {
        // The factor is compared with the one from the step before. A first step of 1.0 marks
        // nothing on a fresh object, 2.0 marks once and its repeat does not. NaN is unequal even
        // to itself, so it marks on both of its steps, and the 2.0 after it counts as a change
        // again.
        Float factor;
        Bool marks;
    } steps[] = {{1.0, false}, {2.0, true}, {2.0, false}, {nan, true}, {nan, true}, {2.0, true}};
    for (const auto& step : steps)
    {
        // The counts are taken anew for each step, so a mark from an earlier step cannot pass for
        // one of this step.
        std::vector<UInt64> before;
        for (BaseObject* op : all)
            before.push_back(op->GetDirty(DIRTYFLAGS::DATA));
        Settings(group).SetFloat(MULTIPATCH_SUBDIV_FACTOR, step.factor);
        ParameterSet(group);
        // Patches must change exactly when the step marks, switched off or not. The Null and the
        // patch under it, at index 2 and 3, must never change.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->GetDirty(DIRTYFLAGS::DATA) != before[i], step.marks && i < 2)
                << step.factor << " child " << i;
    }
}

TEST_F(MultiPatchMessageTest, MenuCreationWithNothingSelectedOnlyAddsSmoothing)
{
    BaseObject* earlier = Add(ID_MULTIPATCH_OBJECT);
    // A tolerance other than the default of 0.01, so that copied settings would be visible in the
    // new group.
    Settings(earlier).SetFloat(MULTIPATCH_WELD_TOLERANCE, 0.5);
    BaseObject* patch = Add(ID_CORVELLA_OBJECT);
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    EXPECT_TRUE(group->Message(MSG_MENUPREPARE, &doc));
    const BaseTag* phong = group->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    // 60 degrees in radians.
    EXPECT_EQ(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 1.0471975511965976);
    EXPECT_EQ(group->GetDown(), nullptr);
    EXPECT_EQ(patch->GetUp(), nullptr);
    // An earlier MultiPatch exists, yet its 0.5 is not taken over, since nothing is selected.
    EXPECT_EQ(Settings(group).GetFloat(MULTIPATCH_WELD_TOLERANCE), 0.01);
}

TEST_F(MultiPatchMessageTest, MenuCreationTakesTheSelectedPatchesInSelectionOrder)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseObject* kept = Add(ID_CORVELLA_OBJECT, group);
    BaseObject* first = Add(ID_CORVELLA_OBJECT);
    BaseObject* spline = AddClosedSpline(kSquareXY);
    BaseObject* null = Add(Onull);
    // Placed under a Null to show that a selected patch is moved out of its old parent, which is
    // empty afterwards.
    BaseObject* second = Add(ID_CORVELLA_OBJECT, null);
    BaseObject* later = Add(ID_MULTIPATCH_OBJECT);
    Settings(later).SetFloat(MULTIPATCH_WELD_TOLERANCE, 0.5);
    // The first call starts a new selection and the others add to it. The order is second, spline,
    // first, which differs from the order in the document, so the children show which of the two
    // was followed.
    doc.SetActiveObject(second);
    doc.SetActiveObject(spline, SELECTION_ADD);
    doc.SetActiveObject(first, SELECTION_ADD);
    EXPECT_TRUE(group->Message(MSG_MENUPREPARE, &doc));
    // The selected patches go in front of the child that was already there, giving second, first,
    // kept. The selected spline is no patch and stays at the top level.
    EXPECT_EQ(group->GetDown(), second);
    EXPECT_EQ(second->GetNext(), first);
    EXPECT_EQ(first->GetNext(), kept);
    EXPECT_EQ(kept->GetNext(), nullptr);
    EXPECT_EQ(spline->GetUp(), nullptr);
    EXPECT_EQ(null->GetDown(), nullptr);
    EXPECT_NE(group->GetTag(Tphong), nullptr);
    // This object is the document's first MultiPatch: nothing to copy.
    EXPECT_EQ(Settings(group).GetFloat(MULTIPATCH_WELD_TOLERANCE), 0.01);
}

TEST_F(MultiPatchMessageTest, MenuCreationLeavesASelectedPatchAboveTheObject)
{
    // The group already sits under this patch, so moving the patch into the group would make the
    // tree a loop.
    BaseObject* outer = Add(ID_CORVELLA_OBJECT);
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT, outer);
    BaseObject* inner = Add(ID_CORVELLA_OBJECT);
    doc.SetActiveObject(outer);
    doc.SetActiveObject(inner, SELECTION_ADD);
    EXPECT_TRUE(group->Message(MSG_MENUPREPARE, &doc));
    EXPECT_EQ(group->GetUp(), outer);
    EXPECT_EQ(outer->GetUp(), nullptr);
    EXPECT_EQ(doc.GetFirstObject(), outer);
    // The patch above is skipped on its own; the other selected patch is still taken in.
    EXPECT_EQ(group->GetDown(), inner);
}

TEST_F(MultiPatchMessageTest, MenuCreationCopiesTheFirstMultiPatchsSettingsButNotItsName)
{
    BaseObject* null = Add(Onull);
    // First in document order, although it is nested in a Null and the later one is at the top
    // level. The tolerances 0.5 and 0.25 tell which of them was copied.
    BaseObject* earlier = Add(ID_MULTIPATCH_OBJECT, null);
    earlier->SetName("Earlier");
    Settings(earlier).SetFloat(MULTIPATCH_WELD_TOLERANCE, 0.5);
    BaseObject* earlierChild = Add(ID_CORVELLA_OBJECT, earlier);
    BaseObject* later = Add(ID_MULTIPATCH_OBJECT);
    Settings(later).SetFloat(MULTIPATCH_WELD_TOLERANCE, 0.25);
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    group->SetName("Group");
    BaseObject* patch = Add(ID_CORVELLA_OBJECT);
    // Needed for the copy as well as for the move, because with an empty selection no settings are
    // taken over.
    doc.SetActiveObject(patch);
    EXPECT_TRUE(group->Message(MSG_MENUPREPARE, &doc));
    EXPECT_EQ(Settings(group).GetFloat(MULTIPATCH_WELD_TOLERANCE), 0.5);
    EXPECT_EQ(group->GetName(), String("Group"));
    EXPECT_EQ(group->GetDown(), patch);
    // Just the selected patch arrives: the children of the copied MultiPatch are neither moved nor
    // duplicated.
    EXPECT_EQ(patch->GetNext(), nullptr);
    EXPECT_NE(group->GetTag(Tphong), nullptr);
    EXPECT_EQ(earlierChild->GetUp(), earlier);
}

TEST_F(MultiPatchMessageTest, CutLinksTakeOnlyClosedSplines)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    // Has the same points as the closed spline, so being open is the only reason for the refusal.
    SplineObject* open = AddNamedSpline(doc, "open", kSquareXY);
    SplineObject* closed = AddClosedSpline(kSquareXY);
    BaseObject* null = Add(Onull);
    // Flat in x, with extents of 4 in y and 2 in z, so the Null above it must lead to plane 3.
    AddClosedSpline({{0, 0, 0}, {0, 4, 0}, {0, 4, 2}, {0, 0, 2}}, null);
    BaseObject* emptyNull = Add(Onull);
    BaseObject* polygon = PolygonObject::Alloc(3, 1);
    doc.InsertObject(polygon, nullptr, nullptr);
    const struct
    {
        const char* what;
        C4DAtom* dragged;
        Bool accepted;
        Int32 plane;
    } cases[] = {
        {"an open spline", open, false, 0},
        {"a polygon object", polygon, false, 0},
        {"a Null without children", emptyNull, false, 0},
        {"nothing", nullptr, false, 0},
        {"a tag", closed->MakeTag(Tphong), false, 0},
        {"a closed spline in the XY plane", closed, true, 1},
        {"a Null over a closed spline in the YZ plane", null, true, 3},
    };
    for (const auto& row : cases)
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 link = MultiPatchCutId(MULTIPATCH_CUT_LINK, k);
            const Int32 plane = MultiPatchCutId(MULTIPATCH_CUT_PLANE, k);
            // Reset to 0 before each drop: a refused drop must leave the 0, an accepted one must
            // replace it with the plane of the spline.
            Settings(group).SetInt32(plane, 0);
            EXPECT_EQ(Drop(group, link, row.dragged), row.accepted) << row.what << " " << k;
            EXPECT_EQ(Settings(group).GetInt32(plane), row.plane) << row.what << " " << k;
        }
}

TEST_F(MultiPatchMessageTest, DropsOnOtherParametersAreLeftAlone)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    SplineObject* closed = AddClosedSpline(kSquareXY);
    for (Int32 target : std::initializer_list<Int32>{MULTIPATCH_CAP_PROFILE,
                                                     MultiPatchCutId(MULTIPATCH_CUT_PLANE, 0),
                                                     MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, 0)})
    {
        // The result starts as true here, unlike in Drop, so a handler that wrote a refusal for a
        // foreign parameter would be noticed.
        DescriptionCheckDragAndDrop check{DescID(target), closed, true};
        EXPECT_TRUE(group->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &check));
        EXPECT_TRUE(check._result) << target;
    }
    for (Int32 k = 0; k < 4; ++k)
        EXPECT_EQ(Settings(group).GetInt32(MultiPatchCutId(MULTIPATCH_CUT_PLANE, k)), 1) << k;
}

TEST_F(MultiPatchMessageTest, PlaneLiesAcrossTheLeastExtent)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    // Half extents (x, y, z) of a closed spline through the box corners.
    const struct
    {
        Vector rad;
        Int32 plane;
    } cases[] = {
        {{2, 1, 0}, 1},
        {{0, 1, 2}, 3},
        {{2, 0, 1}, 2},
        {{1, 2, 3}, 3},
        {{3, 1, 2}, 2},
        // z wins its ties, then y wins a tie with x.
        {{1, 1, 1}, 1},
        {{2, 1, 1}, 1},
        {{1, 2, 1}, 1},
        {{1, 1, 2}, 2},
        {{1, 2, 2}, 3},
    };
    for (const auto& row : cases)
    {
        const Vector r = row.rad;
        // Three points are enough: they reach -r and r on each axis, so the linear spline has
        // exactly the half extents of the row.
        SplineObject* spline = AddClosedSpline({-r, {r.x, -r.y, -r.z}, r});
        const Int32 link = MultiPatchCutId(MULTIPATCH_CUT_LINK, 1);
        EXPECT_TRUE(Drop(group, link, spline)) << r.x << " " << r.y << " " << r.z;
        EXPECT_EQ(Settings(group).GetInt32(MultiPatchCutId(MULTIPATCH_CUT_PLANE, 1)), row.plane)
            << r.x << " " << r.y << " " << r.z;
        // The drop went to group 1, so group 0 must still hold its initial plane.
        EXPECT_EQ(Settings(group).GetInt32(MultiPatchCutId(MULTIPATCH_CUT_PLANE, 0)), 1);
    }
}
