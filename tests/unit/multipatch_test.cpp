// MultiPatch: its allocation, its initial parameters and its description.
#include "plugin_folder.h"

#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// Allocates MultiPatch objects under a loaded plugin and compares what they hold with fixed
// values: the parameter container, the private members kept from one build to the next, and the
// block count after a failed allocation. The description is read separately, by resource name,
// without an object. Tests that need an object in a scene get it through Add, which puts it into
// the fixture's own document. The tool settings are shared global state that the object's
// initialisation reads, so a test must set them before it allocates.
class MultiPatchObjectTest : public ::testing::Test
{
  protected:
    // The order of these members matters. The plugin is loaded from the folder's name, and
    // destruction runs backward, so the document goes while the plugin is still loaded and the
    // folder goes last.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;

    // The document owns the object once it is inserted, so callers use the returned pointer but do
    // not free it.
    BaseObject* Add(Int32 type)
    {
        BaseObject* op = BaseObject::Alloc(type);
        doc.InsertObject(op, nullptr, nullptr);
        return op;
    }
};

} // namespace

TEST_F(MultiPatchObjectTest, NewObjectReadsBackTheInitValues)
{
    ASSERT_EQ(plugin.startAnswer, 1);
    // Two different values, set before the allocation, show that U and V are both taken from the
    // tool settings and not exchanged.
    g_patchToolSettings.subdivU = 5;
    g_patchToolSettings.subdivV = 7;
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    ASSERT_NE(group, nullptr);
    const BaseContainer& bc = *group->GetDataInstance();
    EXPECT_EQ(bc.GetString(MULTIPATCH_VERSION), String("Corvella 3.04.0"));
    // GetBool answers false for an absent id, so a true here proves that the value was really
    // stored.
    for (Int32 id :
         {MULTIPATCH_WELD, MULTIPATCH_OPTIMIZE, MULTIPATCH_HOLES, MULTIPATCH_SEAMS, MULTIPATCH_CUTS,
          MULTIPATCH_SHOW_HOLES, MULTIPATCH_SHOW_SEAMS, MULTIPATCH_CAP_ANGLE_LIMIT})
        EXPECT_TRUE(bc.GetBool(id)) << id;
    // The default is turned round for the false values: with true as the fallback, an id that was
    // never written fails the check.
    for (Int32 id :
         {MULTIPATCH_TRIANGULATE, MULTIPATCH_UNTRIANGULATE, MULTIPATCH_UVW, MULTIPATCH_CAP_FLAT})
        EXPECT_FALSE(bc.GetBool(id, true)) << id;
    const struct
    {
        Int32 id;
        Float value;
    } floats[] = {
        {MULTIPATCH_WELD_TOLERANCE, 0.01}, {MULTIPATCH_OPTIMIZE_TOLERANCE, 0.01},
        {MULTIPATCH_SUBDIV_FACTOR, 1.0},   {MULTIPATCH_CAP_RIM, 0.0},
        {MULTIPATCH_CAP_SIZE, 1.0},        {MULTIPATCH_CAP_OFFSET, 0.0},
        {MULTIPATCH_CAP_DEPTH, 0.0},       {MULTIPATCH_CAP_CHAMFER, 0.0},
        {MULTIPATCH_CAP_ANGLE, 1.0471975}, {MULTIPATCH_CAP_PREFILL, 0.0},
        {MULTIPATCH_SEAM_BEVEL, 0.5},
    };
    // The fallback of -1.0 appears in no row, so an absent parameter cannot pass as one that is
    // stored as 0.0. The comparison is exact, without a tolerance.
    for (const auto& f : floats)
        EXPECT_EQ(bc.GetFloat(f.id, -1.0), f.value) << f.id;
    // The stored angle is the short decimal 1.0471975, about 0.00000005 below a third of pi.
    // Replacing it with a computed value would fail here and in the table above.
    EXPECT_NE(bc.GetFloat(MULTIPATCH_CAP_ANGLE), std::acos(-1.0) / 3.0);
    const struct
    {
        Int32 id;
        Int32 value;
    } ints[] = {
        {MULTIPATCH_SUBDIV_U, 5},  {MULTIPATCH_SUBDIV_V, 7},   {MULTIPATCH_CAP_MODE, 0},
        {MULTIPATCH_SEAM_MODE, 2}, {MULTIPATCH_SEAM_COUNT, 0}, {MULTIPATCH_HOLE_COUNT, 0},
    };
    // Three of these values are 0, which GetInt32 would also give for a missing id; the fallback
    // of -1 tells the two apart.
    for (const auto& i : ints)
        EXPECT_EQ(bc.GetInt32(i.id, -1), i.value) << i.id;

    for (Int32 k = 0; k < 4; ++k)
    {
        // Binds the cut number, so that each check below names only the parameter and runs for all
        // four cuts.
        const auto cut = [k](Int32 id) { return MultiPatchCutId(id, k); };
        EXPECT_EQ(bc.GetInt32(cut(MULTIPATCH_CUT_SAMPLES)), 20) << k;
        EXPECT_EQ(bc.GetInt32(cut(MULTIPATCH_CUT_PLANE)), 1) << k;
        EXPECT_EQ(bc.GetInt32(cut(MULTIPATCH_CUT_MODE)), 1) << k;
        EXPECT_TRUE(bc.GetBool(cut(MULTIPATCH_CUT_DISCONNECT))) << k;
        for (Int32 id : {MULTIPATCH_CUT_DELETE, MULTIPATCH_CUT_EXTRUDE, MULTIPATCH_CUT_INNER_BEVEL,
                         MULTIPATCH_CUT_EDGE_BEVEL, MULTIPATCH_CUT_INVERT})
            EXPECT_FALSE(bc.GetBool(cut(id), true)) << k << " " << id;
        EXPECT_EQ(bc.GetFloat(cut(MULTIPATCH_CUT_EXTRUDE_OFFSET)), 1.0) << k;
        EXPECT_EQ(bc.GetFloat(cut(MULTIPATCH_CUT_INNER_BEVEL_OFFSET)), 0.5) << k;
        EXPECT_EQ(bc.GetFloat(cut(MULTIPATCH_CUT_EDGE_BEVEL_OFFSET)), 0.5) << k;
        // These two must be absent, not merely empty or zero, hence Contains instead of a typed
        // getter.
        for (Int32 id : {MULTIPATCH_CUT_LINK, MULTIPATCH_CUT_EXTRUDE_MOVE})
            EXPECT_FALSE(bc.Contains(cut(id))) << k << " " << id;
    }

    // Holes 1 to 10 start enabled; an eleventh found later reads false.
    for (Int32 i = 0; i < 10; ++i)
        EXPECT_TRUE(bc.GetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, i))) << i;
    // Index 10 is the eleventh hole. GetBool could not tell a stored false from a missing entry,
    // so the test asks for the entry itself.
    EXPECT_FALSE(bc.Contains(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, 10)));
    for (Int32 id : {MULTIPATCH_MIRROR, MULTIPATCH_MIRROR_PLANE, MULTIPATCH_CAP_PROFILE,
                     MULTIPATCH_HOLE_POS, MULTIPATCH_SEAM_POS, MULTIPATCH_SEAM_ENABLE,
                     MULTIPATCH_SEAM_START, MULTIPATCH_SEAM_BORDER})
        EXPECT_FALSE(bc.Contains(id)) << id;
}

TEST_F(MultiPatchObjectTest, InitForgetsTheDirtyCountsAndNotesTheFactor)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    ASSERT_NE(group, nullptr);
    const MultiPatch* data = group->GetNodeData<MultiPatch>();
    // The cut counts start at -1 but the profile count below starts at 0, so the two cannot share
    // one check.
    for (Int32 k = 0; k < 4; ++k)
        EXPECT_EQ(data->lastCutDirty[k], -1) << k;
    EXPECT_EQ(data->lastProfileDirty, 0);
    // Agrees with the initial MULTIPATCH_SUBDIV_FACTOR of 1.0 in the container.
    EXPECT_EQ(data->lastSubdivFactor, 1.0);
}

TEST_F(MultiPatchObjectTest, OutOfMemoryGivesNoObjectAndLeaksNothing)
{
    // Each round makes a later allocation fail, until n lies beyond the last one that Alloc makes.
    // If Alloc made three, rounds 1 to 3 would give null and round 4 an object, which ends the
    // loop.
    for (Int64 n = 1;; ++n)
    {
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(n);
        BaseObject* group = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
        // Switched off before anything else runs, so that neither the clean-up nor the test's own
        // messages meet the failure.
        HostFailAllocationAt(0);
        if (group)
        {
            BaseObject::Free(group);
            // Success in the first round would mean that no failure was ever met and the test had
            // shown nothing.
            EXPECT_GT(n, 1);
            break;
        }
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
}

TEST_F(MultiPatchObjectTest, DescriptionDeclaresEveryParameterWithItsType)
{
    const std::unique_ptr<Description> description = HostLoadPluginDescription("Omultipatch");
    ASSERT_TRUE(description);
    // The ids are plain numbers here, not the header's constants, so renumbering a constant cannot
    // silently change what this table expects.
    const struct
    {
        Int32 id;
        Int32 type;
    } table[] = {
        {999, DTYPE_STRING},  {1000, DTYPE_BOOL},         {1001, DTYPE_REAL},
        {1002, DTYPE_BOOL},   {1003, DTYPE_REAL},         {1005, DTYPE_BOOL},
        {1006, DTYPE_BOOL},   {1007, DTYPE_BOOL},         {1008, DTYPE_LONG},
        {1010, DTYPE_BOOL},   {1011, DTYPE_BOOL},         {1012, DTYPE_BOOL},
        {1013, DTYPE_BOOL},   {1015, DTYPE_BOOL},         {1016, DTYPE_BOOL},
        {1020, DTYPE_LONG},   {1021, DTYPE_LONG},         {1030, DTYPE_BUTTON},
        {1031, DTYPE_BUTTON}, {1035, DTYPE_REAL},         {1040, DTYPE_LONG},
        {1043, DTYPE_REAL},   {1044, DTYPE_REAL},         {1045, DTYPE_REAL},
        {1046, DTYPE_REAL},   {1047, DTYPE_REAL},         {1048, DTYPE_BOOL},
        {1049, DTYPE_REAL},   {1050, DTYPE_BASELISTLINK}, {1055, DTYPE_BOOL},
        {1056, DTYPE_REAL},   {1060, DTYPE_LONG},         {1065, DTYPE_REAL},
        {2998, DTYPE_LONG},   {2999, DTYPE_LONG},         {10102, DTYPE_GROUP},
        {10103, DTYPE_GROUP},
    };
    for (const auto& row : table)
        EXPECT_EQ(description->GetDataType(row.id), row.type) << "parameter " << row.id;

    // Offsets within one cut's block of ids. With the block at 1100, offset 9 is parameter 1109, a
    // real.
    const struct
    {
        Int32 offset;
        Int32 type;
    } cutTable[] = {
        {0, DTYPE_BASELISTLINK}, {1, DTYPE_LONG},  {2, DTYPE_LONG},  {3, DTYPE_LONG},
        {4, DTYPE_BOOL},         {5, DTYPE_BOOL},  {8, DTYPE_BOOL},  {9, DTYPE_REAL},
        {10, DTYPE_BOOL},        {11, DTYPE_BOOL}, {12, DTYPE_REAL}, {14, DTYPE_BOOL},
        {15, DTYPE_REAL},        {19, DTYPE_BOOL},
    };
    for (Int32 g : {1080, 1100, 1120, 1140})
        for (const auto& row : cutTable)
            EXPECT_EQ(description->GetDataType(g + row.offset), row.type)
                << "parameter " << g + row.offset;

    // The counts and the holes Init enables are there for the code until a build shows them.
    for (Int32 id : {2998, 2999, 3000, 3009})
    {
        // 3000 and 3009 are the first and last of the ten holes; the loop at the end checks the
        // type of all ten.
        const BaseContainer* settings = description->GetParameterI(DescID(id));
        ASSERT_TRUE(settings) << id;
        EXPECT_TRUE(settings->GetBool(DESC_HIDE)) << id;
    }
    for (Int32 id = 3000; id < 3010; ++id)
        EXPECT_EQ(description->GetDataType(id), DTYPE_BOOL) << id;
}
