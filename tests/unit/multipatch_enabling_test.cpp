// Which of MultiPatch's parameters apply to the object as it is.
#include "host_ptrs.h"
#include "plugin_folder.h"
#include "spline_through.h"

#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

// Asks one MultiPatch object which of its parameters are enabled, by writing settings straight
// into its container and then calling GetDEnabling on its node data. The fixture keeps its
// document active for the length of a test, loads the plugin and inserts a fresh group in SetUp,
// so a test starts from the defaults and changes only what it writes. The tests go from plain
// switches over a table of cap modes to the cut groups, whose answers also depend on the linked
// object and on the document it is in.
class MultiPatchEnablingTest : public ::testing::Test
{
  protected:
    MultiPatchEnablingTest() { SetActiveDocument(&doc); }
    // The destructor body runs before the members are destroyed, so the active document is reset
    // while doc still exists.
    ~MultiPatchEnablingTest() override { SetActiveDocument(nullptr); }

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test goes on with a null group.
        ASSERT_EQ(plugin.startAnswer, 1);
        group = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
        ASSERT_NE(group, nullptr);
        doc.InsertObject(group, nullptr, nullptr);
    }

    BaseContainer& Settings() { return *group->GetDataInstance(); }
    Bool Enabled(Int32 id)
    {
        // Asks the node data directly, with a one-level id, an empty value, no flags and no
        // description, so the answer can rest only on the id and the object.
        return group->GetNodeData<MultiPatch>()->GetDEnabling(group, DescID(DescLevel(id, 0, 0)),
                                                              GeData(), 0, nullptr);
    }
    SplineObject* AddSpline(SPLINETYPE type)
    {
        SplineObject* spline = AddNamedSpline(doc, "cut", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        spline->SetInterpolationType(type);
        return spline;
    }

    // The order of these members matters: plugin is built from folder, and destruction runs
    // backwards, so doc and the objects in it go before the plugin that implements them.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* group = nullptr;
};

} // namespace

TEST_F(MultiPatchEnablingTest, TolerancesFollowTheirSwitchesAndTheBevelSeamMode3)
{
    for (Bool on : {false, true})
    {
        // The two switches are always opposite, so a tolerance that followed the wrong switch
        // would fail in both rounds.
        Settings().SetBool(MULTIPATCH_WELD, on);
        Settings().SetBool(MULTIPATCH_OPTIMIZE, !on);
        EXPECT_EQ(Enabled(MULTIPATCH_WELD_TOLERANCE), on);
        EXPECT_EQ(Enabled(MULTIPATCH_OPTIMIZE_TOLERANCE), !on);
    }
    for (Int32 mode : {0, 1, 2, 3, 4})
    {
        Settings().SetInt32(MULTIPATCH_SEAM_MODE, mode);
        EXPECT_EQ(Enabled(MULTIPATCH_SEAM_BEVEL), mode == 3) << mode;
    }
}

TEST_F(MultiPatchEnablingTest, CapSettingsFollowTheCapMode)
{
    // The order must match the columns of enabled below, since one index reads both arrays.
    const Int32 ids[] = {MULTIPATCH_CAP_RIM,     MULTIPATCH_CAP_SIZE,        MULTIPATCH_CAP_DEPTH,
                         MULTIPATCH_CAP_CHAMFER, MULTIPATCH_CAP_ANGLE_LIMIT, MULTIPATCH_CAP_ANGLE,
                         MULTIPATCH_CAP_PROFILE, MULTIPATCH_CAP_FLAT};
    // Flat acts differently by mode: it turns depth on in mode 0, chamfer off in mode 1 and depth
    // off in neither. The angle needs its limit switched on as well: in mode 1 with the limit off,
    // the limit stays enabled and the angle does not.
    const struct
    {
        Int32 mode;
        Bool flat;
        Bool angleLimit;
        Bool enabled[8]; // rim, size, depth, chamfer, angle limit, angle, profile, flat
    } cases[] = {
        {0, false, true, {false, false, false, false, false, false, false, true}},
        {0, true, true, {false, false, true, false, false, false, false, true}},
        {1, false, true, {false, true, true, true, true, true, false, true}},
        {1, true, false, {false, true, true, false, true, false, false, true}},
        {2, false, true, {true, true, true, true, true, true, false, true}},
        {3, false, true, {false, true, false, false, true, true, true, false}},
        {3, true, false, {false, true, false, false, true, false, true, false}},
        {5, false, false, {false, true, true, true, true, false, false, true}},
    };
    for (const auto& row : cases)
    {
        // Each row writes all three inputs, so nothing carries over from the row before.
        Settings().SetInt32(MULTIPATCH_CAP_MODE, row.mode);
        Settings().SetBool(MULTIPATCH_CAP_FLAT, row.flat);
        Settings().SetBool(MULTIPATCH_CAP_ANGLE_LIMIT, row.angleLimit);
        for (size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(Enabled(ids[i]), row.enabled[i])
                << "mode " << row.mode << " flat " << row.flat << " limit " << row.angleLimit
                << " id " << ids[i];
    }
}

TEST_F(MultiPatchEnablingTest, CutGroupWithoutALinkedObjectShowsOnlyItsLink)
{
    BaseDocument other;
    BaseObject* elsewhere = BaseObject::Alloc(Onull);
    other.InsertObject(elsewhere, nullptr, nullptr);
    // A link into a document the user does not work in holds nothing here.
    Settings().SetLink(MultiPatchCutId(MULTIPATCH_CUT_LINK, 3), elsewhere);
    // Groups 0 to 2 have no link and group 3 has the foreign one; both must give the same answers.
    for (Int32 k = 0; k < 4; ++k)
    {
        const Int32 g = MultiPatchCutId(MULTIPATCH_CUT_LINK, k);
        EXPECT_TRUE(Enabled(g)) << g;
        // The link is the first id of its group, and the 19 ids after it depend on it.
        for (Int32 id = g + 1; id < g + 20; ++id)
            EXPECT_FALSE(Enabled(id)) << id;
    }
    // Ids outside the cut groups stay enabled although no group holds a usable link.
    for (Int32 id : {1079, 1160, 999, 2998, 3000, 5001, 10103})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(MultiPatchEnablingTest, CutGroupSettingsWithALinkedObject)
{
    const struct
    {
        const char* what;
        Int32 type;
        SPLINETYPE interpolation; // of a spline
        Bool samples;
    } links[] = {
        {"a linear spline", Ospline, SPLINETYPE::LINEAR, false},
        {"a cubic spline", Ospline, SPLINETYPE::CUBIC, true},
        {"a Bezier spline", Ospline, SPLINETYPE::BEZIER, true},
        {"a polygon object, which counts as linear", Opolygon, SPLINETYPE::LINEAR, false},
        {"a Null", Onull, SPLINETYPE::LINEAR, false},
    };
    const Int32 k = 1;
    const auto cut = [](Int32 id) { return MultiPatchCutId(id, k); };
    // An id 6 past the link, inside the range that is disabled without a link. It must become
    // enabled with one, like the named settings.
    const Int32 unused = MULTIPATCH_CUT_LINK + 6;
    for (const auto& row : links)
    {
        BaseObject* linked = nullptr;
        if (row.type == Ospline)
            linked = AddSpline(row.interpolation);
        else
        {
            // An empty polygon object is enough, because the expected answers differ by type and
            // not by geometry.
            linked =
                row.type == Opolygon ? PolygonObject::Alloc(0, 0) : BaseObject::Alloc(row.type);
            doc.InsertObject(linked, nullptr, nullptr);
        }
        // Each round replaces the link of the same group; the objects of earlier rounds stay in
        // the document, unlinked.
        Settings().SetLink(cut(MULTIPATCH_CUT_LINK), linked);
        EXPECT_EQ(Enabled(cut(MULTIPATCH_CUT_SAMPLES)), row.samples) << row.what;
        for (Int32 id : std::initializer_list<Int32>{MULTIPATCH_CUT_PLANE, MULTIPATCH_CUT_MODE,
                                                     MULTIPATCH_CUT_DELETE, MULTIPATCH_CUT_INVERT,
                                                     MULTIPATCH_CUT_EXTRUDE_MOVE, unused})
            EXPECT_TRUE(Enabled(cut(id))) << row.what << " " << id;
        // Only the group of the link.
        EXPECT_FALSE(Enabled(MultiPatchCutId(MULTIPATCH_CUT_PLANE, 0))) << row.what;
    }

    const struct
    {
        Int32 offset;
        Int32 toggle;
    } offsets[] = {{MULTIPATCH_CUT_EXTRUDE_OFFSET, MULTIPATCH_CUT_EXTRUDE},
                   {MULTIPATCH_CUT_INNER_BEVEL_OFFSET, MULTIPATCH_CUT_INNER_BEVEL},
                   {MULTIPATCH_CUT_EDGE_BEVEL_OFFSET, MULTIPATCH_CUT_EDGE_BEVEL}};
    // The Null of the last row is still linked here, so only the toggle decides about its offset.
    // The toggle itself must stay enabled in both states, or it could not be switched back on.
    for (const auto& row : offsets)
        for (Bool on : {false, true})
        {
            Settings().SetBool(cut(row.toggle), on);
            EXPECT_EQ(Enabled(cut(row.offset)), on) << row.offset;
            EXPECT_TRUE(Enabled(cut(row.toggle))) << row.toggle;
        }
}
