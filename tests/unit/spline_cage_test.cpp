// SplineCage: its allocation, its initial parameters, its enabling, its description, copying
// and the matching of its records to its children.
#include "host_ptrs.h"
#include "plugin_folder.h"

#include "cage/cage_ids.h"
#include "cage/spline_cage.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

namespace
{

// Loads the plugin and puts one cage object into a document. Tests fill the records of cage
// directly and call its methods without going through a build. The object belongs to doc, and cage
// is the node data inside it, so neither pointer is freed here.
class SplineCageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The object type exists only once the plugin has started. A fatal failure in SetUp keeps
        // the test body from running with null pointers.
        ASSERT_EQ(plugin.startAnswer, 1);
        cageObject = Add(ID_SPLINECAGE_OBJECT);
        ASSERT_NE(cageObject, nullptr);
        cage = cageObject->GetNodeData<SplineCage>();
    }

    // Appends after the parent's last child, so children stand in the order of the calls, which
    // the matching of records depends on. The document owns the result.
    BaseObject* Add(Int32 type, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(type);
        doc.InsertObject(op, parent, parent ? parent->GetDownLast() : nullptr);
        return op;
    }

    Bool Enabled(Int32 id)
    {
        // The value, flags and item description are the same in each call, so a different answer
        // comes from the id or the state of the cage.
        return cage->GetDEnabling(cageObject, DescID(DescLevel(id, 0, 0)), GeData(), 0, nullptr);
    }

    // A cell with a recognisable record behind it.
    void AddPatch(Int32 sides)
    {
        CagePatch* patch = cage->patches.AppendNew();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(patch, nullptr);
        patch->sides = sides;
    }

    // The order of these members matters: plugin is built from folder, and destruction runs
    // backwards, so doc frees its cage objects while the plugin is still loaded.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* cageObject = nullptr;
    SplineCage* cage = nullptr;
};

// Compares the first level of the id only. The returned pointer refers into the description's own
// list, so the description must outlive it; null means that no element has the id.
const Description::Element* FindElement(const Description& description, Int32 id)
{
    for (const Description::Element& e : description.GetElements())
        if (e.id[0].id == id)
            return &e;
    return nullptr;
}

} // namespace

TEST_F(SplineCageTest, NewObjectReadsBackTheInitValues)
{
    // The settings are global to the process, so they are put back at the end for the tests that
    // follow.
    const PatchToolSettings saved = g_patchToolSettings;
    g_patchToolSettings.subdivU = 5;
    g_patchToolSettings.subdivV = 7;
    g_patchToolSettings.triangleQuads = false;
    // Allocated after the settings are changed, because a new object takes its subdivisions from
    // them at that moment. The fixture's own object was made earlier and would not show 5 and 7.
    ObjectPtr fresh(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ASSERT_NE(fresh, nullptr);
    const BaseContainer& bc = *fresh->GetDataInstance();
    EXPECT_EQ(bc.GetString(SPLINECAGE_VERSION), String("Corvella 3.04.0"));
    EXPECT_EQ(bc.GetFloat(SPLINECAGE_TOLERANCE), 0.1);
    EXPECT_EQ(bc.GetFloat(SPLINECAGE_SEGMENTLENGTH), 10.0);
    EXPECT_EQ(bc.GetInt32(SPLINECAGE_SUBDIV_U), 5);
    EXPECT_EQ(bc.GetInt32(SPLINECAGE_SUBDIV_V), 7);
    // The default passed here is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(bc.GetBool(SPLINECAGE_TRIANGLE_QUADS, true));
    EXPECT_TRUE(bc.GetBool(SPLINECAGE_SHOWPATCHES));
    EXPECT_TRUE(bc.GetBool(SPLINECAGE_MULTIPATCH));
    for (Int32 id : {SPLINECAGE_AUTOBUILD, SPLINECAGE_AUTOSUBDIV})
        EXPECT_FALSE(bc.GetBool(id, true)) << id;
    // Written only by the user or a build: the flip, the store, the count.
    for (Int32 id : {SPLINECAGE_FLIP, SPLINECAGE_JOINTDATA, SPLINECAGE_PATCHCOUNT})
        EXPECT_TRUE(bc.GetData(id).IsNil()) << id;
    // Patches 1 to 100 start on; the 101st box was never written and reads off.
    EXPECT_TRUE(bc.GetBool(SplineCagePatchId(0)));
    EXPECT_TRUE(bc.GetBool(SplineCagePatchId(99)));
    EXPECT_TRUE(bc.GetData(SplineCagePatchId(100)).IsNil());
    EXPECT_FALSE(bc.GetBool(SplineCagePatchId(100)));
    g_patchToolSettings = saved;
}

TEST_F(SplineCageTest, FreshObjectHasNoHandlesAndDisablesWhatNeedsRecords)
{
    EXPECT_EQ(cage->GetHandleCount(cageObject), 0);
    // The multipatch box is switched on in the data yet disabled here: its value and its enabling
    // are separate. The segment length is disabled because automatic subdivisions are off, not for
    // want of records.
    for (Int32 id : {SPLINECAGE_ADDPOINTS, SPLINECAGE_CREATE, SPLINECAGE_MULTIPATCH,
                     SPLINECAGE_FLIP, SPLINECAGE_SEGMENTLENGTH})
        EXPECT_FALSE(Enabled(id)) << id;
    for (Int32 id : {SPLINECAGE_BUILD, SPLINECAGE_TOLERANCE, SPLINECAGE_SUBDIV_U,
                     SPLINECAGE_SUBDIV_V, SPLINECAGE_SHOWPATCHES, SPLINECAGE_VERSION})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(SplineCageTest, EnablingFollowsRecordsAndAutomaticSubdivisions)
{
    // One joint is enough for adding points, but creating needs a patch record.
    ASSERT_NE(cage->joints.AppendNew(), nullptr);
    EXPECT_TRUE(Enabled(SPLINECAGE_ADDPOINTS));
    EXPECT_FALSE(Enabled(SPLINECAGE_CREATE));
    AddPatch(4);
    for (Int32 id : {SPLINECAGE_CREATE, SPLINECAGE_MULTIPATCH, SPLINECAGE_FLIP})
        EXPECT_TRUE(Enabled(id)) << id;
    // Automatic subdivisions trade one set of fields for the other: the segment length opens, and
    // the fixed U and V counts close.
    cageObject->GetDataInstance()->SetBool(SPLINECAGE_AUTOSUBDIV, true);
    EXPECT_TRUE(Enabled(SPLINECAGE_SEGMENTLENGTH));
    EXPECT_FALSE(Enabled(SPLINECAGE_SUBDIV_U));
    EXPECT_FALSE(Enabled(SPLINECAGE_SUBDIV_V));
}

TEST_F(SplineCageTest, DescriptionHasOneCheckboxPerPatchInItsGroup)
{
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(cage->GetDDescription(cageObject, &description, flags));
    // Without patch records there is not even a first checkbox.
    EXPECT_EQ(FindElement(description, SplineCagePatchId(0)), nullptr);
    // The segment length has a positive minimum, so the automatic subdivisions never divide
    // by 0 from the attribute manager.
    const Description::Element* length = FindElement(description, SPLINECAGE_SEGMENTLENGTH);
    ASSERT_NE(length, nullptr);
    EXPECT_GT(length->settings.GetFloat(DESC_MIN), 0.0);

    for (Int32 i = 0; i < 3; ++i)
        AddPatch(4);
    Description withPatches;
    // Cleared again so that the loaded flag checked below must come from this call.
    flags = 0;
    ASSERT_TRUE(cage->GetDDescription(cageObject, &withPatches, flags));
    EXPECT_TRUE(flags & DESCFLAGS_DESC_LOADED);
    for (Int32 i = 0; i < 3; ++i)
    {
        // Ids count from 0 and labels from 1, so the box with index 0 is named "1".
        const Description::Element* box = FindElement(withPatches, SplineCagePatchId(i));
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(box->id[0].dtype, DTYPE_BOOL);
        EXPECT_EQ(box->group[0].id, SPLINECAGE_GROUP_PATCHES);
        EXPECT_EQ(box->settings.GetString(DESC_NAME), String::IntToString(i + 1));
        // The default of -1 tells a stored 0 from a missing entry.
        EXPECT_EQ(box->settings.GetInt32(DESC_ANIMATE, -1), 0);
        EXPECT_TRUE(box->settings.GetBool(DESC_DEFAULT));
    }
    // Three records give the indices 0 to 2, so index 3 must have no box.
    EXPECT_EQ(FindElement(withPatches, SplineCagePatchId(3)), nullptr);
}

TEST_F(SplineCageTest, CopyHoldsTheSameRecordsAndStepsTheChildren)
{
    BaseObject* spline = Add(Ospline, cageObject);
    ASSERT_NE(spline, nullptr);
    CageSpline* record = cage->splines.AppendNew();
    ASSERT_NE(record, nullptr);
    record->spline = static_cast<SplineObject*>(spline);
    record->stamp = 77;
    CageJoint* joint = cage->joints.AppendNew();
    ASSERT_NE(joint, nullptr);
    *joint = {3, 0, 2, 0.25, Vector(1, 2, 3)};
    AddPatch(3);
    // Set by hand, since no build runs here; the copy must take over this count as well.
    cage->handleCount = 3;

    ObjectPtr copy(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ASSERT_NE(copy, nullptr);
    SplineCage* copied = copy->GetNodeData<SplineCage>();
    // Called directly on the node data, so only the cage's own copying is tested and no child
    // objects are cloned.
    ASSERT_TRUE(cage->CopyTo(copied, cageObject, copy.get(), 0));
    ASSERT_EQ(copied->splines.GetCount(), 1);
    // The copied record still points to the source's child. MatchChildren is what later points
    // records to the children of an object, going by their stamps.
    EXPECT_EQ(copied->splines[0].spline, spline);
    EXPECT_EQ(copied->splines[0].stamp, 77);
    ASSERT_EQ(copied->joints.GetCount(), 1);
    EXPECT_EQ(copied->joints[0].id, 3);
    EXPECT_EQ(copied->joints[0].point, 2);
    EXPECT_EQ(copied->joints[0].t, 0.25);
    EXPECT_EQ(copied->joints[0].position, Vector(1, 2, 3));
    ASSERT_EQ(copied->patches.GetCount(), 1);
    EXPECT_EQ(copied->patches[0].sides, 3);
    EXPECT_EQ(copied->GetHandleCount(copy.get()), 3);
    // One undo step per child of the source: undoing it succeeds.
    EXPECT_TRUE(doc.DoUndo());
}

TEST_F(SplineCageTest, CopyOutsideADocumentAddsNoUndoStep)
{
    ObjectPtr loose(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ObjectPtr copy(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(copy, nullptr);
    BaseObject* child = BaseObject::Alloc(Ospline);
    ASSERT_NE(child, nullptr);
    // The child now belongs to loose and is freed with it. It is there so that CopyTo has a child
    // for which it could add a step.
    child->InsertUnder(loose.get());
    EXPECT_TRUE(loose->GetNodeData<SplineCage>()->CopyTo(copy->GetNodeData<SplineCage>(),
                                                         loose.get(), copy.get(), 0));
    // SetUp inserts its cage object without an undo step, so the document has nothing to undo
    // unless the copy added something.
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(SplineCageTest, CopyFailsWhenARecordCannotBeAllocated)
{
    for (Int32 i = 0; i < 3; ++i)
        ASSERT_NE(cage->joints.AppendNew(), nullptr);
    ObjectPtr copy(BaseObject::Alloc(ID_SPLINECAGE_OBJECT));
    ASSERT_NE(copy, nullptr);
    SplineCage* copied = copy->GetNodeData<SplineCage>();
    // Armed only after the records and the copy exist, so that the failure falls inside CopyTo.
    // The argument picks which allocation fails, and 0 switches this off again.
    HostFailAllocationAt(2);
    EXPECT_FALSE(cage->CopyTo(copied, cageObject, copy.get(), 0));
    HostFailAllocationAt(0);
    // A failed copy may leave some records behind, so the target can be partly filled. The test
    // fixes only that not all three arrived.
    EXPECT_LT(copied->joints.GetCount(), 3);
}

TEST_F(SplineCageTest, ChildrenMatchByStampInOrderAndRepoint)
{
    BaseObject* a = Add(Ospline, cageObject);
    Add(Onull, cageObject);
    BaseObject* off = Add(Ospline, cageObject);
    BaseObject* b = Add(Ospline, cageObject);
    // Neither the null object nor a spline that is switched off takes part in matching. Two
    // children, a and b, remain for the two records.
    off->SetDeformMode(false);
    a->GetDataInstance()->SetInt32(SPLINECAGE_STAMP, 11);
    b->GetDataInstance()->SetInt32(SPLINECAGE_STAMP, 12);
    // The records are in the same order as the children and start without a spline being set, so
    // the pointers checked below come from MatchChildren.
    for (Int32 stamp : {11, 12})
    {
        CageSpline* record = cage->splines.AppendNew();
        ASSERT_NE(record, nullptr);
        record->stamp = stamp;
    }
    EXPECT_TRUE(cage->MatchChildren(cageObject));
    EXPECT_EQ(cage->splines[0].spline, a);
    EXPECT_EQ(cage->splines[1].spline, b);

    // Enabling the switched-off spline puts an unknown stamp second.
    off->SetDeformMode(true);
    // The children now read as a, off, b against the records 11 and 12, so the second pair already
    // differs.
    EXPECT_FALSE(cage->MatchChildren(cageObject));
    // Switched off again so that the next mismatch comes from the removed child alone.
    off->SetDeformMode(false);
    // A removed child leaves a record without a child.
    BaseObject::Free(b);
    // Only a is left for two records. The match fails although the first pair still agrees,
    // because the record with stamp 12 finds no child.
    EXPECT_FALSE(cage->MatchChildren(cageObject));
}
