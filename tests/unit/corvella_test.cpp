// The patch object: its allocation, its initial parameters and its description.
#include "plugin_folder.h"

#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Loads the plugin for each test and keeps the objects in a document.
class PatchObjectTest : public ::testing::Test
{
  protected:
    // The order of these members matters: the plugin is loaded from the folder, and destruction
    // runs backward, so the document and its objects go while the plugin is still loaded.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;

    BaseObject* Add(Int32 type, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(type);
        // Passing the parent's last child as predecessor appends the object, so children keep the
        // order in which they were added.
        doc.InsertObject(op, parent, parent ? parent->GetDownLast() : nullptr);
        return op;
    }
};

} // namespace

TEST_F(PatchObjectTest, NewObjectReadsBackTheInitValues)
{
    ASSERT_EQ(plugin.startAnswer, 1);
    BaseObject* patch = Add(ID_CORVELLA_OBJECT);
    ASSERT_NE(patch, nullptr);
    const BaseContainer& bc = *patch->GetDataInstance();
    EXPECT_EQ(bc.GetString(PATCH_VERSION), String("Corvella 3.04.0"));
    EXPECT_EQ(bc.GetInt32(PATCH_SUBDIV_U), 8);
    EXPECT_EQ(bc.GetInt32(PATCH_SUBDIV_V), 8);
    EXPECT_TRUE(bc.GetBool(PATCH_TRIANGLE_QUADS));
    EXPECT_EQ(bc.GetFloat(PATCH_CORNER_STEP), 0.1);
    EXPECT_TRUE(bc.GetBool(PATCH_SNAP_INSTANCES));
    EXPECT_EQ(bc.GetFloat(PATCH_GUIDE_STRENGTH), 0.5);
    EXPECT_EQ(bc.GetFloat(PATCH_GUIDE_RADIUS), 25.0);
    EXPECT_EQ(bc.GetInt32(PATCH_GUIDE_DIRECTION), 1);
    EXPECT_TRUE(bc.GetBool(PATCH_SPACING_PAIRED));
    const Float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The eight ids follow one another as u, v pairs: (0, 0), (1, 0), (1, 1), (0, 1). The fallback
    // of -1 keeps a missing entry from passing as an expected 0.
    for (Int32 i = 0; i < 8; ++i)
        EXPECT_EQ(bc.GetFloat(PATCH_UV_A_U + i, -1.0), uv[i]) << i;
    EXPECT_EQ(bc.GetInt32(PATCH_FIT_AXIS_U, -1), 0);
    EXPECT_EQ(bc.GetInt32(PATCH_FIT_AXIS_V), 1);
    // The fallback is the opposite of the expected value, so the entry must really be there.
    EXPECT_FALSE(bc.GetBool(PATCH_FIT_FLIP_U, true));
    EXPECT_TRUE(bc.GetBool(PATCH_FIT_FLIP_V));
    for (Int32 k = 0; k < 4; ++k)
    {
        EXPECT_EQ(bc.GetFloat(PatchRangeStartId(k), -1.0), 0.0);
        EXPECT_EQ(bc.GetFloat(PatchRangeEndId(k)), 1.0);
    }
    EXPECT_EQ(bc.GetInt32(PATCH_SPLIT_INDEX), 1);
    // These must be absent altogether; reading them would give the same 0 or null for a missing
    // entry as for a stored one.
    for (Int32 id : {PATCH_GUIDE, PATCH_SPLIT_DIRECTION, PATCH_PENDING_COMMAND, PATCH_HINT_START,
                     PATCH_BORDER_COUNT})
        EXPECT_FALSE(bc.Contains(id)) << id;
    // This value lives in the plugin's node data, not in the container, so it is read from there.
    EXPECT_EQ(patch->GetNodeData<Corvella>()->guideDirty, -1);
}

TEST_F(PatchObjectTest, SpacingCurvesStartFlatAtFifty)
{
    BaseObject* patch = Add(ID_CORVELLA_OBJECT);
    for (Int32 k = 0; k < 4; ++k)
    {
        // The pointer is null for a missing entry, which a plain read would hide behind an empty
        // value.
        const GeData* value = patch->GetDataInstance()->GetDataPointer(PatchSpacingId(k));
        ASSERT_NE(value, nullptr);
        const SplineData* curve = value->GetCustomDataType<SplineData>();
        ASSERT_NE(curve, nullptr);
        Float xmin, xmax, xsteps, ymin, ymax, ysteps;
        curve->GetRange(&xmin, &xmax, &xsteps, &ymin, &ymax, &ysteps);
        // A Vector serves here to compare minimum, maximum and step count in one go.
        EXPECT_EQ(Vector(xmin, xmax, xsteps), Vector(0, 100, 1));
        EXPECT_EQ(Vector(ymin, ymax, ysteps), Vector(0, 100, 1));
        ASSERT_EQ(curve->GetKnotCount(), 2);
        EXPECT_EQ(curve->GetKnot(0)->vPos, Vector(0, 50, 0));
        EXPECT_EQ(curve->GetKnot(1)->vPos, Vector(100, 50, 0));
        EXPECT_EQ(curve->GetKnot(0)->lFlagsSettings, 32);
        EXPECT_EQ(curve->GetKnot(1)->lFlagsSettings, 32);
        // A point between the knots shows that the curve itself is flat, not just its two ends.
        EXPECT_EQ(curve->GetPoint(37.0).y, 50.0);
    }
}

TEST_F(PatchObjectTest, LaterSettingsDoNotChangeExistingObjects)
{
    BaseObject* patch = Add(ID_CORVELLA_OBJECT);
    // The settings are read once, when an object is created, and copied into its container. The
    // old patch therefore keeps its 8 while the next one starts with 3.
    g_patchToolSettings.subdivU = 3;
    g_patchToolSettings.triangleQuads = false;
    EXPECT_EQ(patch->GetDataInstance()->GetInt32(PATCH_SUBDIV_U), 8);
    EXPECT_TRUE(patch->GetDataInstance()->GetBool(PATCH_TRIANGLE_QUADS));
    BaseObject* fresh = Add(ID_CORVELLA_OBJECT);
    EXPECT_EQ(fresh->GetDataInstance()->GetInt32(PATCH_SUBDIV_U), 3);
    EXPECT_FALSE(fresh->GetDataInstance()->GetBool(PATCH_TRIANGLE_QUADS));
}

TEST_F(PatchObjectTest, OutOfMemoryGivesNoObjectAndLeaksNothing)
{
    // Each allocation of a new patch object (the object, its data, the curves) fails once.
    for (Int64 n = 1;; ++n)
    {
        const Int64 live = HostLiveBlocks();
        HostFailAllocationAt(n);
        BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
        // Turns the failure off before anything else allocates, whether or not it was reached.
        HostFailAllocationAt(0);
        if (patch)
        {
            BaseObject::Free(patch);
            // A first success at 3 or later shows that at least two separate allocations were made
            // to fail.
            EXPECT_GT(n, 2);
            break;
        }
        // The count must be back where it was before the attempt, so whatever had been built by
        // then was released.
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
}

TEST_F(PatchObjectTest, DescriptionDeclaresEveryUserParameterWithItsType)
{
    const std::unique_ptr<Description> description = HostLoadPluginDescription("Ocorvella");
    ASSERT_TRUE(description);
    struct Declared
    {
        Int32 first;
        Int32 last;
        Int32 type;
    };
    // Each row is an inclusive range of ids sharing one type: {1055, 1058, CUSTOMDATATYPE_SPLINE}
    // stands for the four spacing curves. A change to an id or type in the description needs the
    // same change here.
    const Declared table[] = {
        {999, 999, DTYPE_STRING},   {1000, 1001, DTYPE_LONG},
        {1003, 1003, DTYPE_BUTTON}, {1004, 1004, DTYPE_BOOL},
        {1005, 1005, DTYPE_REAL},   {1006, 1007, DTYPE_BOOL},
        {1010, 1012, DTYPE_BOOL},   {1018, 1018, DTYPE_BASELISTLINK},
        {1020, 1021, DTYPE_REAL},   {1022, 1022, DTYPE_BOOL},
        {1023, 1023, DTYPE_LONG},   {1025, 1025, DTYPE_LONG},
        {1031, 1034, DTYPE_BOOL},   {1050, 1053, DTYPE_BUTTON},
        {1054, 1054, DTYPE_BOOL},   {1055, 1058, CUSTOMDATATYPE_SPLINE},
        {1070, 1077, DTYPE_REAL},   {1090, 1090, DTYPE_BUTTON},
        {1094, 1097, DTYPE_BOOL},   {1100, 1100, DTYPE_LONG},
        {1101, 1101, DTYPE_BOOL},   {1102, 1102, DTYPE_LONG},
        {1103, 1103, DTYPE_BOOL},   {1110, 1110, DTYPE_BUTTON},
        {1159, 1159, DTYPE_GROUP},  {1160, 1167, DTYPE_REAL},
        {1168, 1168, DTYPE_BUTTON}, {1200, 1207, DTYPE_BUTTON},
        {1210, 1210, DTYPE_BUTTON}, {1211, 1212, DTYPE_LONG},
        {2900, 2900, DTYPE_LONG},
    };
    for (const Declared& row : table)
        for (Int32 id = row.first; id <= row.last; ++id)
            EXPECT_EQ(description->GetDataType(id), row.type) << "parameter " << id;

    // The update button and the pending command are there for the code, not for the user.
    for (Int32 id : {PATCH_UPDATE, PATCH_PENDING_COMMAND})
    {
        const BaseContainer* settings = description->GetParameterI(DescID(id));
        // An id the description does not declare gives null, so this must hold before the settings
        // are read.
        ASSERT_TRUE(settings) << id;
        EXPECT_TRUE(settings->GetBool(DESC_HIDE)) << id;
    }
}
