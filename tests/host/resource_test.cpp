// The stand-in host's resources: strings by id, and descriptions that objects extend.
#include "plugin_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class HostResourceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder.WriteFile("res/strings_en/strings.json",
                         R"({"strings": {"1": "Version # ready", "2": "plain"}})");
        ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
    }
    void TearDown() override { resource.Free(); }
    TestPluginFolder folder{};
    GeResource resource;
};

} // namespace

TEST_F(HostResourceTest, StringsLoadByIdWithTheHashReplacement)
{
    EXPECT_EQ(resource.LoadString(1), String("Version # ready"));
    // An id that isn't in the table gives an empty string, not an error.
    EXPECT_EQ(resource.LoadString(3), String());
    GeResource missing;
    EXPECT_FALSE(missing.Init(Filename(String((folder.Path() / "nothing").string()))));
}

TEST_F(HostResourceTest, GeLoadStringReplacesOnlyTheFirstHash)
{
    // Replaces the fixture's table with one whose first string has two hashes, which a single
    // replacement can tell apart.
    folder.WriteFile("res/strings_en/strings.json",
                     R"({"strings": {"1": "Update # [#]", "2": "plain"}})");
    // GeLoadString isn't handed a resource, so the strings have to be loaded into the shared
    // PluginResource() and not into the fixture's own.
    ASSERT_TRUE(PluginResource().Init(Filename(String((folder.Path() / "res").string()))));
    EXPECT_EQ(GeLoadString(1, "3.10.0"), String("Update 3.10.0 [#]"));
    EXPECT_EQ(GeLoadString(1), String("Update # [#]"));
    // With no hash in the string the replacement is simply dropped.
    EXPECT_EQ(GeLoadString(2, "3.10.0"), String("plain"));
    EXPECT_EQ(GeLoadString(3, "3.10.0"), String());
    // TearDown frees the fixture's resource only, so the shared one is freed here to keep its
    // strings out of later tests.
    PluginResource().Free();
}

namespace
{

// A description with a group (10), a hidden static float in it (11) and a button (12).
std::unique_ptr<Description> SmallDescription(const TestPluginFolder& folder)
{
    folder.WriteFile("res/description/Osmall.json", R"({"elements": [
        {"id": 10, "type": "group"},
        {"id": 11, "type": "float", "group": 10, "hidden": true, "min": 0, "max": 1},
        {"id": 12, "type": "button", "group": 10}]})");
    return Description::LoadFile(folder.AsFilename().Join("res/description/Osmall.json"), nullptr);
}

// Starts from the type's defaults so that the data type is set. The maximum of 2.0 differs from
// the 1 in the file, so a leftover from the loaded element would show.
BaseContainer SliderSettings(const char* name)
{
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_REAL);
    settings.SetString(DESC_NAME, String(name));
    settings.SetFloat(DESC_MAX, 2.0);
    return settings;
}

} // namespace

TEST_F(HostResourceTest, SetParameterAddsAnElementOrGivesALoadedOneNewSettingsInPlace)
{
    const std::unique_ptr<Description> description = SmallDescription(folder);
    ASSERT_TRUE(description);
    const DescID group(DescLevel(10, 0, 0));

    // 13 is added before 11 is changed. If changing an element removed it and appended it again,
    // 11 would end up behind 13 and the order check below would fail.
    ASSERT_TRUE(description->SetParameter(DescID(DescLevel(13, DTYPE_REAL, 0)), SliderSettings("B"),
                                          group));
    ASSERT_TRUE(description->SetParameter(DescID(DescLevel(11, DTYPE_REAL, 0)), SliderSettings("A"),
                                          group));

    const std::vector<Description::Element>& elements = description->GetElements();
    // Three elements from the file plus 13; giving 11 new settings adds none.
    ASSERT_EQ(elements.size(), 4u);
    const Int32 order[] = {10, 11, 12, 13};
    for (size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i].id[0].id, order[i]) << i;
    // The hidden static element is now the visible slider, with exactly the new settings.
    const BaseContainer* replaced = description->GetParameterI(DescID(11));
    ASSERT_TRUE(replaced);
    // Comparing whole containers also catches old entries, such as the hidden flag, that a merge
    // would have kept.
    EXPECT_EQ(*replaced, SliderSettings("A"));
    EXPECT_FALSE(replaced->GetBool(DESC_HIDE));
    EXPECT_EQ(description->GetDataType(13), DTYPE_REAL);
    EXPECT_EQ(elements[3].group[0].id, 10);
}

TEST_F(HostResourceTest, RunTimeCheckboxesJoinTheirGroupInOrder)
{
    const std::unique_ptr<Description> description = SmallDescription(folder);
    ASSERT_TRUE(description);
    const DescID group(DescLevel(10, 0, 0));
    // One container serves all three rounds, so each element needs its own copy of the settings.
    // If they shared it, every name would read "3" at the end.
    BaseContainer settings;
    for (Int32 i = 0; i < 3; ++i)
    {
        settings.MergeContainer(GetCustomDataTypeDefault(DTYPE_BOOL));
        settings.SetString(DESC_NAME, String(std::to_string(i + 1).c_str()));
        settings.SetInt32(DESC_ANIMATE, 0);
        settings.SetBool(DESC_DEFAULT, true);
        ASSERT_TRUE(
            description->SetParameter(DescID(DescLevel(3000 + i, DTYPE_BOOL, 0)), settings, group));
    }
    const std::vector<Description::Element>& elements = description->GetElements();
    ASSERT_EQ(elements.size(), 6u);
    for (Int32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The file's elements take places 0 to 2, so the checkboxes 3000, 3001 and 3002 follow at
        // 3, 4 and 5.
        const Description::Element& box = elements[static_cast<size_t>(3 + i)];
        EXPECT_EQ(box.id[0].id, 3000 + i);
        EXPECT_EQ(box.group[0].id, 10);
        EXPECT_EQ(description->GetDataType(3000 + i), DTYPE_BOOL);
        EXPECT_EQ(box.settings.GetString(DESC_NAME), String(std::to_string(i + 1).c_str()));
    }
}

TEST_F(HostResourceTest, SetParameterRefusesAGroupTheDescriptionDoesNotHave)
{
    const std::unique_ptr<Description> description = SmallDescription(folder);
    ASSERT_TRUE(description);
    const DescID slider(DescLevel(13, DTYPE_REAL, 0));
    // No element has id 9, and 12 exists but is a button, so being present isn't enough: the
    // parent must be a group.
    for (Int32 group : {9, 12})
        EXPECT_FALSE(description->SetParameter(slider, SliderSettings("A"), DescID(group)))
            << group;
    // The refused calls left no trace of the slider, so the successful call below really adds it.
    EXPECT_EQ(description->GetParameterI(slider), nullptr);
    // Without a group the element goes to the top level; a data type comes from the id.
    EXPECT_TRUE(description->SetParameter(slider, BaseContainer(), DescID()));
    EXPECT_EQ(description->GetDataType(13), DTYPE_REAL);
}

TEST_F(HostResourceTest, DataTypeDefaultsNameTheirType)
{
    EXPECT_EQ(GetCustomDataTypeDefault(DTYPE_REAL).GetInt32(DESC_DTYPE), DTYPE_REAL);
    EXPECT_EQ(GetCustomDataTypeDefault(CUSTOMDATATYPE_SPLINE).GetInt32(DESC_DTYPE),
              CUSTOMDATATYPE_SPLINE);
    // An unknown type gives an empty container, without even a DESC_DTYPE entry.
    EXPECT_EQ(GetCustomDataTypeDefault(12345).GetCount(), 0);
}
