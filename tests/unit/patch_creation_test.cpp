// The patch objects a cage makes of its cells: parents, names, borders, hints, subdivisions.
#include "plugin_folder.h"
#include "spline_through.h"

#include "cage/cage_ids.h"
#include "cage/cell_tracing.h"
#include "cage/patch_creation.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

class PatchCreationTest : public ::testing::Test
{
  protected:
    PatchCreationTest()
    {
        cage = BaseObject::Alloc(ID_SPLINECAGE_OBJECT);
        cage->SetName("Cage");
        cage->SetRelPos(Vector(10, 20, 30));
        doc.InsertObject(cage, nullptr, nullptr);
    }

    BaseContainer& Settings() { return *cage->GetDataInstance(); }

    // A row of cells 100 wide and height high between the splines "Bottom" (index 0) and
    // "Top" (1), divided by the upright splines "Up0" to "Up<cells>" (2 onward), all children
    // of the cage, with one joint at every crossing; traced into patches, numbered from the
    // left.
    void AddRow(Int32 cells, Float height)
    {
        std::vector<Vector> bottom, top;
        for (Int32 j = 0; j <= cells; ++j)
        {
            bottom.push_back(Vector(100.0 * j, 0, 0));
            top.push_back(Vector(100.0 * j, height, 0));
        }
        AddSpline("Bottom", bottom, 100.0 * cells);
        AddSpline("Top", top, 100.0 * cells);
        for (Int32 j = 0; j <= cells; ++j)
        {
            const std::string name = "Up" + std::to_string(j);
            AddSpline(name.c_str(), {bottom[j], top[j]}, height);
        }
        for (Int32 j = 0; j <= cells; ++j)
        {
            const Float t = static_cast<Float>(j) / cells;
            AddJoint(j + 1, 0, t, bottom[j]);
            AddJoint(j + 1, 2 + j, 0.0, bottom[j]);
            AddJoint(cells + 2 + j, 1, t, top[j]);
            AddJoint(cells + 2 + j, 2 + j, 1.0, top[j]);
        }
        FindPatches(joints, splines, patches);
        ASSERT_EQ(patches.GetCount(), cells);
    }

    void AddSpline(const char* name, const std::vector<Vector>& points, Float length)
    {
        CageSpline* record = splines.AppendNew();
        ASSERT_NE(record, nullptr);
        record->spline = AddNamedSpline(doc, name, points, cage);
        record->length = length;
    }

    void AddJoint(Int32 id, Int32 spline, Float t, const Vector& position)
    {
        CageJoint* joint = joints.AppendNew();
        ASSERT_NE(joint, nullptr);
        *joint = {id, spline, 0, t, position};
    }

    Bool Create() { return CreatePatchObjects(&doc, cage, splines, patches); }

    // Frees what a creation put before the cage at the top of the document.
    void RemoveCreated()
    {
        for (BaseObject* op = doc.GetFirstObject(); op != cage; op = doc.GetFirstObject())
            BaseObject::Free(op);
    }

    static std::vector<std::string> Names(const BaseObject* first)
    {
        std::vector<std::string> names;
        for (const BaseObject* op = first; op; op = op->GetNext())
            names.push_back(op->GetName().ToUtf8());
        return names;
    }

    // The names of the splines that the patch's Instance children link, in order.
    std::vector<std::string> Borders(const BaseObject* patch)
    {
        std::vector<std::string> names;
        for (const BaseObject* op = patch->GetDown(); op; op = op->GetNext())
        {
            EXPECT_EQ(op->GetType(), Oinstance);
            const BaseObject* linked =
                op->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc);
            names.push_back(linked ? linked->GetName().ToUtf8() : "-");
        }
        return names;
    }

    struct Hint
    {
        Float start;
        Float end;
        Float direction;
        Int32 mode;
    };
    static void ExpectHint(const BaseObject* patch, Int32 m, const Hint& hint)
    {
        const BaseContainer& bc = *patch->GetDataInstance();
        EXPECT_DOUBLE_EQ(bc.GetFloat(PatchHintId(PATCH_HINT_START, m)), hint.start) << m;
        EXPECT_DOUBLE_EQ(bc.GetFloat(PatchHintId(PATCH_HINT_END, m)), hint.end) << m;
        EXPECT_EQ(bc.GetFloat(PatchHintId(PATCH_HINT_DIRECTION, m)), hint.direction) << m;
        EXPECT_EQ(bc.GetInt32(PatchHintId(PATCH_HINT_MODE, m), -1), hint.mode) << m;
    }

    static Int32 SubdivU(const BaseObject* patch)
    {
        return patch->GetDataInstance()->GetInt32(PATCH_SUBDIV_U);
    }
    static Int32 SubdivV(const BaseObject* patch)
    {
        return patch->GetDataInstance()->GetInt32(PATCH_SUBDIV_V);
    }

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* cage = nullptr;
    CageSplineArray splines;
    CageJointArray joints;
    CagePatchArray patches;
};

} // namespace

TEST_F(PatchCreationTest, CellsBecomePatchesUnderANewMultiPatch)
{
    AddRow(2, 100);
    ASSERT_TRUE(Create());
    BaseObject* multiPatch = doc.GetFirstObject();
    ASSERT_EQ(multiPatch->GetType(), ID_MULTIPATCH_OBJECT);
    EXPECT_EQ(multiPatch->GetNext(), cage);
    EXPECT_NE(multiPatch->GetTag(Tphong), nullptr);
    EXPECT_EQ(Names(multiPatch->GetDown()), (std::vector<std::string>{"Patch 1", "Patch 2"}));

    const BaseObject* patch = multiPatch->GetDown();
    EXPECT_EQ(patch->GetType(), ID_CORVELLA_OBJECT);
    const BaseTag* phong = patch->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    EXPECT_DOUBLE_EQ(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 1.0471975511965976);
    EXPECT_EQ(Borders(patch), (std::vector<std::string>{"Bottom", "Up1", "Top", "Up0"}));
    ExpectHint(patch, 0, {0.0, 0.5, 1.0, 0});
    ExpectHint(patch, 1, {0.0, 1.0, 1.0, 0});
    ExpectHint(patch, 2, {0.5, 0.0, -1.0, 0});
    ExpectHint(patch, 3, {1.0, 0.0, -1.0, 0});
    // The cell's centre in global space, relative to the MultiPatch at the origin.
    EXPECT_EQ(patch->GetMl().off, Vector(60, 70, 30));
    EXPECT_EQ(patch->GetNext()->GetMl().off, Vector(160, 70, 30));
    EXPECT_EQ(SubdivU(patch), Settings().GetInt32(SPLINECAGE_SUBDIV_U));
    EXPECT_EQ(SubdivV(patch), Settings().GetInt32(SPLINECAGE_SUBDIV_V));
    EXPECT_EQ(patches[0].flags, CAGEPATCH_SETTLED);
}

// A disabled cell makes no patch and leaves its number out.
TEST_F(PatchCreationTest, NamesFollowTheCellNumbers)
{
    AddRow(3, 100);
    Settings().SetBool(SplineCagePatchId(1), false);
    ASSERT_TRUE(Create());
    EXPECT_EQ(Names(doc.GetFirstObject()->GetDown()),
              (std::vector<std::string>{"Patch 1", "Patch 3"}));
    EXPECT_EQ(patches[1].flags, CAGEPATCH_DISABLED);
}

// Flipped, every connected cell is created with its sides backward and its hints turned.
TEST_F(PatchCreationTest, FlipReversesTheBorders)
{
    AddRow(2, 100);
    Settings().SetBool(SPLINECAGE_FLIP, true);
    ASSERT_TRUE(Create());
    const BaseObject* first = doc.GetFirstObject()->GetDown();
    EXPECT_EQ(Borders(first), (std::vector<std::string>{"Up0", "Top", "Up1", "Bottom"}));
    ExpectHint(first, 0, {0.0, 1.0, 1.0, 0});
    ExpectHint(first, 1, {0.0, 0.5, 1.0, 0});
    ExpectHint(first, 2, {1.0, 0.0, -1.0, 0});
    ExpectHint(first, 3, {0.5, 0.0, -1.0, 0});
    EXPECT_EQ(Borders(first->GetNext()), (std::vector<std::string>{"Up1", "Top", "Up2", "Bottom"}));
    EXPECT_EQ(patches[1].flags, CAGEPATCH_SETTLED | CAGEPATCH_REVERSED);
}

TEST_F(PatchCreationTest, AutomaticSubdivisionsFollowTheSideLengths)
{
    constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
    struct Case
    {
        Float segmentLength;
        Bool flip;
        Int32 u;
        Int32 v;
    };
    // Sides of 100 (0 and 2) and 300 (1 and 3); without a usable target the cage's 8 and 9.
    for (const Case c : {Case{50, false, 2, 6}, Case{50, true, 6, 2}, Case{1000, false, 2, 2},
                         Case{0, true, 8, 9}, Case{-5, false, 8, 9}, Case{kNaN, false, 8, 9}})
    {
        doc.SetActiveObject(nullptr, SELECTION_NEW);
        RemoveCreated();
        splines.Clear();
        joints.Clear();
        AddRow(1, 300);
        Settings().SetInt32(SPLINECAGE_SUBDIV_U, 8);
        Settings().SetInt32(SPLINECAGE_SUBDIV_V, 9);
        Settings().SetBool(SPLINECAGE_AUTOSUBDIV, true);
        Settings().SetFloat(SPLINECAGE_SEGMENTLENGTH, c.segmentLength);
        Settings().SetBool(SPLINECAGE_FLIP, c.flip);
        ASSERT_TRUE(Create());
        const BaseObject* patch = doc.GetFirstObject()->GetDown();
        EXPECT_EQ(SubdivU(patch), c.u) << c.segmentLength << " flip " << c.flip;
        EXPECT_EQ(SubdivV(patch), c.v) << c.segmentLength << " flip " << c.flip;
    }
}

// Three sides: U from a third of the length sum, even with the three-quad layout, which the
// patch then takes; V stays the cage's.
TEST_F(PatchCreationTest, AThreeSidedCellsAutomaticUIsEvenForThreeQuads)
{
    AddRow(1, 100);
    CagePatch& cell = patches[0];
    cell.sides = 3;
    cell.corner[3] = cell.corner[0];
    cell.sideLength[0] = 100;
    cell.sideLength[1] = 110;
    cell.sideLength[2] = 120; // 330 * 0.3333 / 20 + 0.5 gives 5
    Settings().SetBool(SPLINECAGE_AUTOSUBDIV, true);
    Settings().SetFloat(SPLINECAGE_SEGMENTLENGTH, 20);
    Settings().SetInt32(SPLINECAGE_SUBDIV_V, 7);

    BaseObject* fresh = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    const Bool ownDefault = fresh->GetDataInstance()->GetBool(PATCH_TRIANGLE_QUADS);
    BaseObject::Free(fresh);
    struct Case
    {
        Bool triangleQuads;
        Int32 u;
        Bool patchTriangleQuads;
    };
    for (const Case c : {Case{true, 4, true}, Case{false, 5, ownDefault}})
    {
        Settings().SetBool(SPLINECAGE_TRIANGLE_QUADS, c.triangleQuads);
        ASSERT_TRUE(Create());
        const BaseObject* patch = doc.GetFirstObject()->GetDown();
        EXPECT_EQ(SubdivU(patch), c.u);
        EXPECT_EQ(SubdivV(patch), 7);
        EXPECT_EQ(patch->GetDataInstance()->GetBool(PATCH_TRIANGLE_QUADS), c.patchTriangleQuads);
        EXPECT_EQ(Borders(patch), (std::vector<std::string>{"Bottom", "Up1", "Top"}));
    }
}

// Without a new MultiPatch the patches go under the active MultiPatch, relative to it.
TEST_F(PatchCreationTest, AnActiveMultiPatchIsTheParent)
{
    AddRow(2, 100);
    BaseObject* multiPatch = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    multiPatch->SetRelPos(Vector(5, 0, 0));
    doc.InsertObject(multiPatch, nullptr, cage);
    doc.SetActiveObject(multiPatch, SELECTION_NEW);
    Settings().SetBool(SPLINECAGE_MULTIPATCH, false);
    ASSERT_TRUE(Create());
    EXPECT_EQ(doc.GetFirstObject(), cage);
    EXPECT_EQ(Names(multiPatch->GetDown()), (std::vector<std::string>{"Patch 1", "Patch 2"}));
    EXPECT_EQ(multiPatch->GetDown()->GetMl().off, Vector(55, 70, 30));
}

// Any other active object: the patches go to the top of the document.
TEST_F(PatchCreationTest, OtherwiseThePatchesGoToTheTopLevel)
{
    AddRow(2, 100);
    doc.SetActiveObject(splines[0].spline, SELECTION_NEW);
    Settings().SetBool(SPLINECAGE_MULTIPATCH, false);
    ASSERT_TRUE(Create());
    EXPECT_EQ(Names(doc.GetFirstObject()),
              (std::vector<std::string>{"Patch 1", "Patch 2", "Cage"}));
    EXPECT_EQ(doc.GetFirstObject()->GetMl().off, Vector(60, 70, 30));
}

TEST_F(PatchCreationTest, OneUndoTakesAllBack)
{
    AddRow(2, 100);
    ASSERT_TRUE(doc.StartUndo());
    ASSERT_TRUE(Create());
    ASSERT_TRUE(doc.EndUndo());
    ASSERT_NE(doc.GetFirstObject(), cage);
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Names(doc.GetFirstObject()), (std::vector<std::string>{"Cage"}));
}

// No enabled cell: false before any patch, the new MultiPatch stays.
TEST_F(PatchCreationTest, NoEnabledCellMakesNoPatch)
{
    AddRow(2, 100);
    Settings().SetBool(SplineCagePatchId(0), false);
    Settings().SetBool(SplineCagePatchId(1), false);
    EXPECT_FALSE(Create());
    ASSERT_EQ(doc.GetFirstObject()->GetType(), ID_MULTIPATCH_OBJECT);
    EXPECT_EQ(doc.GetFirstObject()->GetDown(), nullptr);
}

// A side whose spline is gone ends the creation; what was made stays.
TEST_F(PatchCreationTest, AGoneSplineEndsTheCreation)
{
    AddRow(2, 100);
    splines[4].spline = nullptr; // Up2, a side of the second cell only
    EXPECT_FALSE(Create());
    const BaseObject* first = doc.GetFirstObject()->GetDown();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), String("Patch 1"));
    ASSERT_NE(first->GetNext(), nullptr);
    EXPECT_EQ(Borders(first->GetNext()), (std::vector<std::string>{"Bottom"}));
}

// Every failed allocation answers false or leaves a patch out, and never breaks the document.
TEST_F(PatchCreationTest, FailedAllocationsEndTheCreation)
{
    AddRow(1, 100);
    HostResetAllocationCounters();
    HostFailAllocationAt(1);
    EXPECT_FALSE(Create());
    HostFailAllocationAt(0);
    EXPECT_EQ(doc.GetFirstObject(), cage);
    for (Int64 n = 2; n < 400; ++n)
    {
        RemoveCreated();
        HostResetAllocationCounters();
        HostFailAllocationAt(n);
        const Bool created = Create();
        HostFailAllocationAt(0);
        if (created && HostAllocationCount() < n)
            return;
    }
    ADD_FAILURE() << "every run met a failing allocation";
}
