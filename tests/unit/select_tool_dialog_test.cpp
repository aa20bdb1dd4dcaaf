// The select tool's settings panel: what it shows and what each gadget change stores.
#include "pick_scene.h"

#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "tool/select_tool.h"
#include "tool/select_tool_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{

class SelectToolDialogTest : public PickSceneTest
{
  protected:
    // The dialog looks for its tool data in the active document, so this one has to be active
    // before a panel is opened.
    SelectToolDialogTest() { SetActiveDocument(&doc); }
    ~SelectToolDialogTest() override
    {
        // The panel goes first, while the document it was opened for is still active. The global
        // pointer is cleared here because a derived destructor runs before the base members are
        // destroyed.
        HostFreeToolPanel(panel);
        SetActiveDocument(nullptr);
    }

    // The panel as the attribute manager shows it while the tool is active.
    SelectToolDialog& Panel()
    {
        if (!panel)
        {
            EXPECT_TRUE(HostActivateTool(&doc, ID_SELECT_TOOL));
            panel = HostOpenToolPanel(&doc, ID_SELECT_TOOL);
        }
        EXPECT_NE(panel, nullptr);
        return *static_cast<SelectToolDialog*>(panel);
    }
    Int32 ShownInt(Int32 id)
    {
        // An unlikely starting value, so a read that stores nothing does not pass for a real
        // setting.
        Int32 value = -12345;
        EXPECT_TRUE(Panel().GetInt32(id, value));
        return value;
    }
    String ShownString(Int32 id)
    {
        String value;
        EXPECT_TRUE(Panel().GetString(id, value));
        return value;
    }
    // A click in the triangle around the cursor, through the registered tool.
    BaseObject* ClickPatch()
    {
        // Activated here as well, so a click works in a test that has not opened the panel.
        EXPECT_TRUE(HostActivateTool(&doc, ID_SELECT_TOOL));
        EXPECT_TRUE(HostMouseClick(&doc, &view, kPickCursor, kPickCursor, QUALIFIER_NONE));
        return doc.GetActiveObject();
    }

    SubDialog* panel = nullptr;
};

} // namespace

TEST_F(SelectToolDialogTest, ShowsTheSettingsWithTheirRanges)
{
    // In order: the two subdivisions, triangle quads, automatic naming, name length and separator.
    g_patchToolSettings = {5, 7, false, true, 3, "+"};
    SelectToolDialog& dialog = Panel();
    EXPECT_EQ(ShownInt(IDC_SUBDIV_U), 5);
    EXPECT_EQ(ShownInt(IDC_SUBDIV_V), 7);
    EXPECT_EQ(ShownInt(IDC_NAME_LENGTH), 3);
    EXPECT_EQ(ShownString(IDC_NAME_SEPARATOR), String("+"));
    // Both start as the opposite of what is expected, so the reads must really store something.
    Bool quads = true, naming = false;
    EXPECT_TRUE(dialog.GetBool(IDC_TRIANGLE_QUADS, quads));
    EXPECT_TRUE(dialog.GetBool(IDC_AUTONAME, naming));
    EXPECT_FALSE(quads);
    EXPECT_TRUE(naming);
    for (const GadgetRecord& gadget : dialog.GetGadgets())
    {
        if (gadget.id == IDC_SUBDIV_U || gadget.id == IDC_SUBDIV_V)
        {
            EXPECT_EQ(gadget.min, 1);
            EXPECT_EQ(gadget.max, 128);
        }
        // The name length has no limits of its own: the gadget spans the whole Int32 range,
        // negative numbers included.
        if (gadget.id == IDC_NAME_LENGTH)
        {
            EXPECT_EQ(gadget.min, std::numeric_limits<Int32>::min());
            EXPECT_EQ(gadget.max, std::numeric_limits<Int32>::max());
        }
    }
}

TEST_F(SelectToolDialogTest, InitValuesAnswersWhetherTheDocumentHoldsToolData)
{
    g_patchToolSettings.subdivU = 9;
    SelectToolDialog dialog;
    // The gadgets must exist before InitValues can fill them.
    ASSERT_TRUE(dialog.CreateLayout());
    // The tool has never been active in the active document.
    EXPECT_FALSE(dialog.InitValues());
    Int32 u = 0;
    EXPECT_TRUE(dialog.GetInt32(IDC_SUBDIV_U, u));
    EXPECT_EQ(u, 9);
    // Activating the tool is what gives the document its tool data, so the same dialog now answers
    // true.
    ASSERT_TRUE(HostActivateTool(&doc, ID_SELECT_TOOL));
    EXPECT_TRUE(dialog.InitValues());
    EXPECT_TRUE(dialog.HasToolData());
}

TEST_F(SelectToolDialogTest, EachGadgetStoresItsSettingWithinItsLimits)
{
    const struct
    {
        Int32 id;
        GeData typed;
        Int32 stored; // of the Int32 settings
    } cases[] = {
        {IDC_SUBDIV_U, GeData(12), 12},
        {IDC_SUBDIV_U, GeData(0), 1},
        {IDC_SUBDIV_U, GeData(500), 128},
        {IDC_SUBDIV_V, GeData(5), 5},
        {IDC_SUBDIV_V, GeData(-3), 1},
        {IDC_SUBDIV_V, GeData(129), 128},
        {IDC_NAME_LENGTH, GeData(-7), -7},
        {IDC_NAME_LENGTH, GeData(std::numeric_limits<Int32>::max()),
         std::numeric_limits<Int32>::max()},
    };
    // The subdivisions are tried inside, below and above 1 to 128: 0 becomes 1 and 500 becomes
    // 128. The name length takes a negative number and the largest Int32 unchanged.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Panel().HostChangeGadget(c.id, c.typed));
        const Int32 stored = c.id == IDC_SUBDIV_U   ? g_patchToolSettings.subdivU
                             : c.id == IDC_SUBDIV_V ? g_patchToolSettings.subdivV
                                                    : g_patchToolSettings.nameLength;
        EXPECT_EQ(stored, c.stored) << c.id << " " << c.typed.GetInt32();
        // The corrected value must also go back into the gadget, or the panel would show 500 while
        // 128 is in use.
        EXPECT_EQ(ShownInt(c.id), c.stored);
    }
    ASSERT_TRUE(Panel().HostChangeGadget(IDC_AUTONAME, GeData(false)));
    EXPECT_FALSE(g_patchToolSettings.autoRename);
    ASSERT_TRUE(Panel().HostChangeGadget(IDC_TRIANGLE_QUADS, GeData(false)));
    EXPECT_FALSE(g_patchToolSettings.triangleQuads);
}

TEST_F(SelectToolDialogTest, TheSeparatorKeepsOneSevenBitCharacter)
{
    const struct
    {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"-+", "-"},
        {"", ""},
        {"_", "_"},
        {"\xc3\xa9x", "?"},
    };
    // Only the first character is kept. In the last case that is one outside seven bits, which
    // turns into a question mark, and the x behind it is dropped.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Panel().HostChangeGadget(IDC_NAME_SEPARATOR, GeData(String(c.typed))));
        EXPECT_STREQ(g_patchToolSettings.nameSeparator, c.stored) << c.typed;
        EXPECT_EQ(ShownString(IDC_NAME_SEPARATOR), String(c.stored)) << c.typed;
    }
}

TEST_F(SelectToolDialogTest, AnEmptySeparatorJoinsTheNames)
{
    AddTriangle();
    ASSERT_TRUE(Panel().HostChangeGadget(IDC_NAME_SEPARATOR, GeData(String(""))));
    BaseObject* patch = ClickPatch();
    ASSERT_NE(patch, nullptr);
    // With the default settings the same three picks give top>right>left.
    EXPECT_EQ(patch->GetName(), String("toprightleft"));
}

TEST_F(SelectToolDialogTest, NewSubdivisionsReachTheNextPatchOnly)
{
    AddTriangle();
    BaseObject* before = ClickPatch();
    ASSERT_NE(before, nullptr);
    // A patch copies the subdivisions when it is made. The first one therefore keeps the default
    // of 8, and the change shows only in the second.
    ASSERT_TRUE(Panel().HostChangeGadget(IDC_SUBDIV_U, GeData(12)));
    BaseObject* after = ClickPatch();
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after, before);
    EXPECT_EQ(before->GetDataInstance()->GetInt32(PATCH_SUBDIV_U), 8);
    EXPECT_EQ(after->GetDataInstance()->GetInt32(PATCH_SUBDIV_U), 12);
}

TEST_F(SelectToolDialogTest, AnUnknownGadgetChangesNothing)
{
    // Copied before the panel opens, so opening it must not alter the settings either.
    const PatchToolSettings before = g_patchToolSettings;
    BaseContainer msg(BFM_ACTION);
    EXPECT_TRUE(Panel().Command(4711, msg));
    // Compares the struct as a whole, so a field added later is covered as well.
    EXPECT_EQ(std::memcmp(&before, &g_patchToolSettings, sizeof before), 0);
}
