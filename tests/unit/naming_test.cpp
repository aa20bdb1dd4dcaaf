// The automatic name of a patch made from splines.
#include "host_ptrs.h"

#include "corvella/naming.h"
#include "main/patch_tool_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Turns lists of names into real spline objects, hands them to BuildPatchName and compares the
// joined result. The name length and separator do not travel as arguments but through the global
// tool settings, so a test changes those first and calls NameOf afterwards. The fixture sets the
// defaults before each test and puts the earlier settings back after it.
class PatchNameTest : public ::testing::Test
{
  protected:
    PatchNameTest() { WritePatchToolDefaults(); }
    ~PatchNameTest() override { g_patchToolSettings = saved; }

    String NameOf(const std::vector<const char*>& names)
    {
        // Room for four objects, so a list may hold at most four names.
        const BaseObject* objects[4] = {};
        for (size_t i = 0; i < names.size(); ++i)
        {
            ObjectPtr& op = owned.emplace_back(BaseObject::Alloc(Ospline));
            op->SetName(names[i]);
            // The raw pointer stays valid when the vector grows, because growth moves the owning
            // pointers and not the splines.
            objects[i] = op.get();
        }
        return BuildPatchName(objects, static_cast<Int32>(names.size()));
    }

    // Member initialisers run before the constructor's body, so this copy is taken before the
    // defaults overwrite the settings.
    PatchToolSettings saved = g_patchToolSettings;
    std::vector<ObjectPtr> owned;
};

} // namespace

TEST_F(PatchNameTest, JoinsTheCutNamesWithTheSeparator)
{
    struct Case
    {
        Int32 length;
        char separator;
        std::vector<const char*> names;
        const char* expected;
    };
    // The length cuts each name separately: at 6, "Border left" gives "Border". At 0 or below the
    // names vanish, but the two separators between three names remain. An empty name likewise
    // keeps its separators.
    const Case cases[] = {
        {6, '>', {"Spline.1", "Curve", "Border left"}, "Spline>Curve>Border"},
        {6, '>', {"Rim", "Top", "Side", "Base"}, "Rim>Top>Side>Base"}, // short names whole
        {0, '>', {"Spline.1", "Curve", "Border left"}, ">>"},
        {-3, '>', {"Spline.1", "Curve", "Border left"}, ">>"},
        {2, '-', {"Spline.1", "Curve", "Border left"}, "Sp-Cu-Bo"},
        {2, '\0', {"Spline.1", "Curve", "Border left"}, "SpCuBo"},
        {6, '\xe9', {"Spline.1", "Curve", "Border left"}, "Spline?Curve?Border"}, // 7-bit
        {6, '>', {"", "Curve", ""}, ">Curve>"},
    };
    for (const Case& c : cases)
    {
        g_patchToolSettings.nameLength = c.length;
        // Only the first character is replaced; the defaults leave a zero after it.
        g_patchToolSettings.nameSeparator[0] = c.separator;
        EXPECT_EQ(NameOf(c.names), String(c.expected)) << c.expected;
    }
}

TEST_F(PatchNameTest, ASeparatorFieldWithoutItsZeroIsReadWithinTheField)
{
    g_patchToolSettings.nameSeparator[0] = '<';
    // This overwrites the zero that ended the one-character separator. Both characters must
    // appear, with nothing read from beyond them.
    g_patchToolSettings.nameSeparator[1] = '>';
    EXPECT_EQ(NameOf({"Rim", "Top", "Side"}), String("Rim<>Top<>Side"));
}
