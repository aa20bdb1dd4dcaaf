// The patch object's description: the registered one, with the update button's caption and the
// range sliders of its borders.
#include "patch_scene.h"

#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"
#include "main/resource_ids.h"
#include "updater/server_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// One expected slider: the id of the range element and the corner letter it must show as its name.
// ExpectSliders looks entries up by id, so a list may be written in any order, for example in the
// order the corners follow each other.
struct Slider
{
    Int32 id;
    const char* letter;
};

class PatchDescriptionTest : public PatchSceneTest
{
  protected:
    // The description the attribute manager shows for the patch, and the flags after it.
    Bool Describe(Description& description, Int32& flags)
    {
        // Cleared on each call, so a DESCFLAGS_DESC_LOADED seen afterwards was set by this call
        // and not left by an earlier one.
        flags = DESCFLAGS_DESC_NONE;
        return patch->GetNodeData<Corvella>()->GetDDescription(patch, &description, flags);
    }

    // Expects exactly the given range elements to be sliders, with their letters and settings,
    // and every other range element of 1160 to 1167 to stay the hidden one of the resource.
    static void ExpectSliders(const Description& description, const std::vector<Slider>& sliders)
    {
        for (Int32 id = PatchRangeStartId(0); id <= PatchRangeEndId(3); ++id)
        {
            SCOPED_TRACE(id);
            const BaseContainer* settings = description.GetParameterI(DescID(id));
            // A fatal assertion in a helper only leaves the helper: the remaining ids are skipped,
            // but the calling test runs on.
            ASSERT_NE(settings, nullptr);
            const Slider* slider = nullptr;
            for (const Slider& s : sliders)
                if (s.id == id)
                    slider = &s;
            if (!slider)
            {
                // An element that is not listed must still exist, hidden and without a custom GUI.
                // With an empty list this branch checks all eight elements.
                EXPECT_TRUE(settings->GetBool(DESC_HIDE));
                EXPECT_FALSE(settings->Contains(DESC_CUSTOMGUI));
                continue;
            }
            EXPECT_EQ(settings->GetString(DESC_NAME), String(slider->letter));
            EXPECT_FALSE(settings->GetBool(DESC_HIDE));
            EXPECT_EQ(settings->GetInt32(DESC_DTYPE), DTYPE_REAL);
            EXPECT_EQ(settings->GetInt32(DESC_CUSTOMGUI), 1000489);
            // The default of -1 makes a missing minimum fail, where a default of 0 would pass as
            // the expected value.
            EXPECT_EQ(settings->GetFloat(DESC_MIN, -1.0), 0.0);
            EXPECT_EQ(settings->GetFloat(DESC_MAX), 1.0);
            EXPECT_EQ(settings->GetFloat(DESC_STEP), 0.01);
            EXPECT_EQ(settings->GetData(DESC_UNIT), GeData(Int32{1718641524}));
            EXPECT_EQ(settings->GetData(DESC_ANIMATE), GeData(Int32{0}));
            EXPECT_TRUE(settings->GetBool(DESC_SCALEH));
        }
        // In the ranges group, in the order of the resource.
        std::vector<Int32> inGroup;
        // Collected in element order and compared as a whole, so a moved, repeated or lost element
        // fails. The expected list is the same with and without sliders, with the reset element
        // last.
        for (const Description::Element& e : description.GetElements())
            if (e.group[0].id == PATCH_GROUP_RANGES)
                inGroup.push_back(e.id[0].id);
        EXPECT_EQ(inGroup, (std::vector<Int32>{1160, 1161, 1162, 1163, 1164, 1165, 1166, 1167,
                                               PATCH_RANGE_RESET}));
    }
};

} // namespace

TEST_F(PatchDescriptionTest, WithoutASuccessfulBuildThereAreNoSliders)
{
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_EQ(flags, DESCFLAGS_DESC_LOADED);
    ExpectSliders(description, {});

    // A failed build: the borders do not meet.
    AddBorder({kCornerA, kCornerB});
    AddBorder({kCornerB, kCornerC});
    // Both ends are lifted by 1e6 in y, so this border touches neither the end of the second
    // border at C nor the start of the fourth at D.
    AddBorder({kCornerC + Vector(0, 1e6, 0), kCornerD + Vector(0, 1e6, 0)});
    AddBorder({kCornerD, kCornerA});
    Int32 error = 0;
    EXPECT_EQ(BuildQuad(error), nullptr);
    EXPECT_NE(error, 0);
    ASSERT_TRUE(Describe(description, flags));
    ExpectSliders(description, {});

    // A stored count that is neither 3 nor 4 is no build.
    for (Int32 stored : {7, 2, -4})
    {
        // Written straight into the settings without a build, so only the stored number can
        // decide. The values lie above the valid counts, below them, and at the negative of a
        // valid one.
        Settings().SetInt32(PATCH_BORDER_COUNT, stored);
        ASSERT_TRUE(Describe(description, flags));
        ExpectSliders(description, {});
    }
}

TEST_F(PatchDescriptionTest, AnOfferedUpdateShowsTheButtonAlsoWithoutABuild)
{
    std::strcpy(g_serverReply, "3.10.0|download size=1234&data=x");
    Description description;
    Int32 flags = 0;
    const Bool described = Describe(description, flags);
    // The reply is global, so it is emptied before the assertion: a failing ASSERT_TRUE returns at
    // once and would leave the offer standing for later tests.
    g_serverReply[0] = 0;
    ASSERT_TRUE(described);
    const BaseContainer* update = description.GetParameterI(DescID(PATCH_UPDATE));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->GetString(DESC_NAME), GeLoadString(IDS_UPDATE_DOWNLOAD, String("3.10.0")));
    // The default of true means a missing entry fails too; the button must be explicitly shown.
    EXPECT_FALSE(update->GetBool(DESC_HIDE, true));
}

// Border i owns the ids 1160 + 2i and 1161 + 2i. Neighbouring borders share a corner, so 1161 and
// 1162 are both B, and the last border closes the loop with 1167 back at A.
TEST_F(PatchDescriptionTest, EachBorderHasTwoSlidersNamedAfterItsCorners)
{
    AddSquareBorders();
    Int32 error = 0;
    ASSERT_NE(BuildQuad(error), nullptr);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_EQ(flags, DESCFLAGS_DESC_LOADED);
    ExpectSliders(description, {{1160, "A"},
                                {1161, "B"},
                                {1162, "B"},
                                {1163, "C"},
                                {1164, "C"},
                                {1165, "D"},
                                {1166, "D"},
                                {1167, "A"}});
    // The update button keeps the settings it was registered with.
    const BaseContainer* update = description.GetParameterI(DescID(PATCH_UPDATE));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->GetBool(DESC_HIDE));
}

// Three borders use 1160 to 1165, and the last letter wraps to A instead of going on to D. As 1166
// and 1167 are not listed, they must stay hidden.
TEST_F(PatchDescriptionTest, AThreeBorderPatchHasSixSliders)
{
    AddTriangleBorders();
    Int32 error = 0;
    ASSERT_NE(BuildTriangle(error), nullptr);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    ExpectSliders(description,
                  {{1160, "A"}, {1161, "B"}, {1162, "B"}, {1163, "C"}, {1164, "C"}, {1165, "A"}});
}

TEST_F(PatchDescriptionTest, ABackwardBorderSwapsTheIdsOfItsSliders)
{
    // The second border runs from C to B along its spline.
    AddBorder({kCornerA, kCornerB});
    AddBorder({kCornerC, kCornerB});
    AddBorder({kCornerC, kCornerD});
    AddBorder({kCornerD, kCornerA});
    Int32 error = 0;
    ASSERT_NE(BuildQuad(error), nullptr);
    // Makes sure the case is really met: the build has to store the end of border 1 (the second,
    // counted from 0) below its start. Otherwise the swapped ids below would test nothing.
    ASSERT_LT(Settings().GetFloat(PatchBorderId(PATCH_BORDER_END, 1)),
              Settings().GetFloat(PatchBorderId(PATCH_BORDER_START, 1)));
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    // Only border 1 changes: 1163 now carries B and 1162 carries C. The order inside the group
    // stays 1162 before 1163, which ExpectSliders checks as well.
    ExpectSliders(description, {{1160, "A"},
                                {1161, "B"},
                                {1163, "B"},
                                {1162, "C"},
                                {1164, "C"},
                                {1165, "D"},
                                {1166, "D"},
                                {1167, "A"}});
}

TEST(PatchDescriptionFailureTest, ADescriptionThatCannotBeLoadedLeavesTheFlags)
{
    // No plug-in is loaded, so there is no description of the patch object.
    Corvella* data = static_cast<Corvella*>(Corvella::Alloc());
    ASSERT_NE(data, nullptr);
    const ObjectPtr node(BaseObject::Alloc(Onull));
    Description description;
    Int32 flags = DESCFLAGS_DESC_NONE;
    EXPECT_FALSE(data->GetDDescription(node.get(), &description, flags));
    EXPECT_EQ(flags, DESCFLAGS_DESC_NONE);
    DeleteObj(data);
}

TEST(PatchDescriptionFailureTest, ARefusedSliderEndsWithFalse)
{
    // A resource in which the ranges element is no group, so no slider is accepted there.
    TestPluginFolder folder;
    std::ifstream in(folder.Path() / "res/description/Ocorvella.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string group = "\"id\": 1159,\n   \"type\": \"group\"";
    const size_t at = text.find(group);
    // The search text includes the line break and indentation, so a resource laid out differently,
    // or one that could not be read, stops the test here instead of running it on an unchanged
    // file.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, group.size(), "\"id\": 1159,\n   \"type\": \"separator\"");
    // Has to be written before LoadedPlugin starts the plug-in from this folder, so that the
    // changed resource is the one registered.
    folder.WriteFile("res/description/Ocorvella.json", text);
    LoadedPlugin plugin(folder.AsFilename());
    ASSERT_EQ(plugin.startAnswer, 1);

    const ObjectPtr patch(BaseObject::Alloc(ID_CORVELLA_OBJECT));
    // The stored count alone is enough to make the description attempt sliders; no borders or
    // build are needed.
    patch->GetDataInstance()->SetInt32(PATCH_BORDER_COUNT, 4);
    Description description;
    Int32 flags = DESCFLAGS_DESC_NONE;
    EXPECT_FALSE(patch->GetNodeData<Corvella>()->GetDDescription(patch.get(), &description, flags));
    // Loading itself succeeded and the failure came afterwards, so the flag is set although the
    // answer is false. In the test above, loading fails and the flags stay untouched.
    EXPECT_EQ(flags, DESCFLAGS_DESC_LOADED);
    EXPECT_TRUE(description.GetParameterI(DescID(PatchRangeStartId(0)))->GetBool(DESC_HIDE));
}
