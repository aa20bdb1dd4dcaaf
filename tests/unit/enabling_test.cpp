// Which of the patch object's parameters apply to the patch as it is.
#include "patch_scene.h"
#include "spline_through.h"

#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Asks the plugin's GetDEnabling directly, so a test only has to write settings or move objects
// and then compare Enabled() with the expected answer.
class PatchEnablingTest : public PatchSceneTest
{
  protected:
    // The guide link is resolved in the active document, so the fixture's own document has to be
    // the active one before any test sets a guide.
    PatchEnablingTest() { SetActiveDocument(&doc); }

    // The id is wrapped in a one-level DescID whose type is 0, with an empty GeData, no flags and
    // no item description. Whatever differs between two calls for the same id therefore comes from
    // the settings or the scene.
    Bool Enabled(Int32 id)
    {
        return patch->GetNodeData<Corvella>()->GetDEnabling(patch, DescID(DescLevel(id, 0, 0)),
                                                            GeData(), 0, nullptr);
    }

    // The ids of the registered description's elements.
    static std::vector<Int32> DescribedIds()
    {
        std::vector<Int32> ids;
        const std::unique_ptr<Description> description = HostLoadPluginDescription("Ocorvella");
        // Just the first level of each id is kept, which is the level Enabled() builds its DescID
        // from.
        for (const Description::Element& e : description->GetElements())
            ids.push_back(e.id[0].id);
        return ids;
    }

    // Writes the stored count straight into the settings, so that no test has to run a build. The
    // tests use 3 and 4 as the counts of a built patch and other numbers as those of a patch
    // without one.
    void SetBorderCount(Int32 n) { Settings().SetInt32(PATCH_BORDER_COUNT, n); }
};

} // namespace

TEST_F(PatchEnablingTest, WithoutASuccessfulBuildOnlyTheUpdateButtonIsEnabled)
{
    const std::vector<Int32> ids = DescribedIds();
    // An empty or badly cut description would let the loops below pass without checking anything,
    // so its size is asserted first.
    ASSERT_GT(ids.size(), 50u);
    // 2 and 5 lie directly beside the valid counts 3 and 4; 0, 7 and -3 add an unset, a larger and
    // a negative count.
    for (Int32 stored : {0, 2, 5, 7, -3})
    {
        SetBorderCount(stored);
        // The right-hand side is true for PATCH_UPDATE alone, so one comparison covers both the
        // enabled button and the disabled rest.
        for (Int32 id : ids)
            EXPECT_EQ(Enabled(id), id == PATCH_UPDATE) << stored << ": " << id;
    }
    // With a build every element the rows below do not name is enabled.
    SetBorderCount(4);
    for (Int32 id : {999, 1005, 1006, 1010, 1018, 1025, 1054, 1055, 1070, 1160, 1165, 1168, 1200,
                     1204, 1206, 1211, 1212})
        EXPECT_TRUE(Enabled(id)) << id;
    // The enabling of an element that is not there yet (a slider, say) takes the first level.
    EXPECT_TRUE(patch->GetNodeData<Corvella>()->GetDEnabling(
        patch, DescID(DescLevel(1160, DTYPE_REAL, 0), DescLevel(5, 0, 0)), GeData(), 0, nullptr));
}

TEST_F(PatchEnablingTest, RowsOfTheBorderCountSubdivisionsSpacingAndSplit)
{
    // One row holds a full set of inputs, one id and the answer expected for it. An id appears in
    // several rows, which mostly differ in a single input, so a failing row points at the
    // condition that broke.
    struct Case
    {
        Int32 borders;
        // May be negative: -2 still counts as even for the three quads, while 7 does not.
        Int32 u;
        Int32 v;
        Bool groupSubdivisions;
        // While true, borders 3 and 4 have no spacing of their own, so 1052, 1053, 1057 and 1058
        // are disabled.
        Bool paired;
        // Direction 0 makes the split depend on U and direction 1 on V. With U 8 and V 1 the split
        // is therefore disabled in direction 1, and with U 1 and V 2 it is enabled. The values 2
        // and -1 enable it even with both at 1.
        Int32 direction;
        Int32 id;
        Bool enabled;
    };
    const Case cases[] = {
        // Subdivisions: their own unless the group's are used; V for four borders only.
        {4, 8, 8, false, true, 0, PATCH_SUBDIV_U, true},
        {4, 8, 8, true, true, 0, PATCH_SUBDIV_U, false},
        {3, 8, 8, false, true, 0, PATCH_SUBDIV_U, true},
        {4, 8, 8, false, true, 0, PATCH_SUBDIV_V, true},
        {4, 8, 8, true, true, 0, PATCH_SUBDIV_V, false},
        {3, 8, 8, false, true, 0, PATCH_SUBDIV_V, false},
        // Three quads: a three-border patch with an even U.
        {3, 8, 8, false, true, 0, PATCH_TRIANGLE_QUADS, true},
        {3, 7, 8, false, true, 0, PATCH_TRIANGLE_QUADS, false},
        {3, -2, 8, false, true, 0, PATCH_TRIANGLE_QUADS, true},
        {4, 8, 8, false, true, 0, PATCH_TRIANGLE_QUADS, false},
        // The fourth border's parameters.
        {4, 8, 8, false, true, 0, PATCH_GUIDE_LOCK_ROW_LAST, true},
        {3, 8, 8, false, true, 0, PATCH_GUIDE_LOCK_ROW_LAST, false},
        {3, 8, 8, false, true, 0, 1166, false},
        {3, 8, 8, false, true, 0, 1167, false},
        {4, 8, 8, false, true, 0, 1167, true},
        {3, 8, 8, false, true, 0, 1207, false},
        {4, 8, 8, false, true, 0, 1207, true},
        // Spacing of borders 3 and 4 only while not paired; border 4's for four borders.
        {3, 8, 8, false, false, 0, 1052, true},
        {3, 8, 8, false, false, 0, 1057, true},
        {3, 8, 8, false, true, 0, 1052, false},
        {4, 8, 8, false, true, 0, 1057, false},
        {4, 8, 8, false, false, 0, 1053, true},
        {4, 8, 8, false, false, 0, 1058, true},
        {3, 8, 8, false, false, 0, 1053, false},
        {3, 8, 8, false, false, 0, 1058, false},
        {4, 8, 8, false, true, 0, 1053, false},
        {4, 8, 8, false, true, 0, 1058, false},
        {4, 8, 8, false, true, 0, 1051, true},
        // Split: four borders with two subdivisions across the split direction.
        {3, 8, 8, false, true, 0, PATCH_SPLIT, false},
        {3, 8, 8, false, true, 1, PATCH_SPLIT, false},
        {4, 2, 1, false, true, 0, PATCH_SPLIT, true},
        {4, 1, 8, false, true, 0, PATCH_SPLIT, false},
        {4, 1, 2, false, true, 1, PATCH_SPLIT, true},
        {4, 8, 1, false, true, 1, PATCH_SPLIT, false},
        {4, 1, 1, false, true, 2, PATCH_SPLIT, true},
        {4, 1, 1, false, true, -1, PATCH_SPLIT, true},
    };
    // The rows share one patch, so each row writes all six inputs; one left out would keep the
    // value of the row before.
    for (const Case& c : cases)
    {
        BaseContainer& bc = Settings();
        SetBorderCount(c.borders);
        bc.SetInt32(PATCH_SUBDIV_U, c.u);
        bc.SetInt32(PATCH_SUBDIV_V, c.v);
        bc.SetBool(PATCH_USE_GROUP_SUBDIV, c.groupSubdivisions);
        bc.SetBool(PATCH_SPACING_PAIRED, c.paired);
        bc.SetInt32(PATCH_SPLIT_DIRECTION, c.direction);
        EXPECT_EQ(Enabled(c.id), c.enabled)
            << c.id << " with " << c.borders << " borders, U " << c.u << ", V " << c.v
            << ", direction " << c.direction;
    }
}

// Tries the patch with no parent, under a plain null and under a multipatch object, since having
// some parent must not be enough.
TEST_F(PatchEnablingTest, GroupSubdivisionsOnlyUnderAMultiPatch)
{
    SetBorderCount(4);
    EXPECT_FALSE(Enabled(PATCH_USE_GROUP_SUBDIV));
    AddParent(Onull);
    EXPECT_FALSE(Enabled(PATCH_USE_GROUP_SUBDIV));
    BaseObject* group = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    ASSERT_NE(group, nullptr);
    // The document takes the group over here, so the test does not free it.
    doc.InsertObject(group, nullptr, nullptr);
    // An object can hang in one place of the hierarchy at a time, so the patch is unlinked from
    // the null before it goes under the group.
    patch->Remove();
    doc.InsertObject(patch, group, nullptr);
    EXPECT_TRUE(Enabled(PATCH_USE_GROUP_SUBDIV));
    // The parent is still a multipatch object here; the missing build alone disables the
    // parameter.
    SetBorderCount(0);
    EXPECT_FALSE(Enabled(PATCH_USE_GROUP_SUBDIV));
}

TEST_F(PatchEnablingTest, GuideSettingsFollowTheKindOfGuideInTheActiveDocument)
{
    // Any count that stands for a built patch would do; without one the expected true values could
    // not occur.
    SetBorderCount(3);
    SplineObject* spline = AddNamedSpline(doc, "spline", {kCornerA, kCornerB});
    BaseObject* polygon = BaseObject::Alloc(Opolygon);
    polygon->SetName("polygon");
    doc.InsertObject(polygon, nullptr, nullptr);
    // A null without children is neither a spline nor a polygon object, which leaves it strength
    // and normal mode but no radius or one-sided setting.
    BaseObject* emptyNull = BaseObject::Alloc(Onull);
    emptyNull->SetName("empty null");
    doc.InsertObject(emptyNull, nullptr, nullptr);
    // No document owns this object, so the ObjectPtr has to free it. Its link finds nothing in the
    // active document, and the expected row equals that of no guide.
    const ObjectPtr outside(BaseObject::Alloc(Opolygon));
    outside->SetName("polygon in no document");

    struct Case
    {
        BaseObject* guide;
        Bool strength, radius, oneSided, normalMode;
    };
    const Case cases[] = {
        {nullptr, false, false, false, false},       {spline, true, true, false, true},
        {polygon, true, false, true, true},          {emptyNull, true, false, false, true},
        {outside.get(), false, false, false, false},
    };
    for (const Case& c : cases)
    {
        Settings().SetLink(PATCH_GUIDE, c.guide);
        const std::string guide = c.guide ? c.guide->GetName().ToUtf8() : "none";
        EXPECT_EQ(Enabled(PATCH_GUIDE_STRENGTH), c.strength) << guide;
        EXPECT_EQ(Enabled(PATCH_GUIDE_RADIUS), c.radius) << guide;
        EXPECT_EQ(Enabled(PATCH_GUIDE_ONE_SIDED), c.oneSided) << guide;
        EXPECT_EQ(Enabled(PATCH_GUIDE_NORMAL_MODE), c.normalMode) << guide;
    }

    // The guide is looked up in the active document, not in the patch's own.
    Settings().SetLink(PATCH_GUIDE, spline);
    // The spline stays in the fixture's document, so the same link that enabled strength in the
    // table has no target in this empty one.
    BaseDocument other;
    SetActiveDocument(&other);
    EXPECT_FALSE(Enabled(PATCH_GUIDE_STRENGTH));
    // Covers having no active document, and also stops the local document from being the active
    // one before it is destroyed at the end of the test.
    SetActiveDocument(nullptr);
    EXPECT_FALSE(Enabled(PATCH_GUIDE_RADIUS));
}
