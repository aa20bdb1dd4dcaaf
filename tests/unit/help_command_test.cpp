// The help command opens the manual at the chapter of what the user works on.
#include "plugin_folder.h"
#include "stand_in_objects.h"

#include "main/help_command.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

namespace
{

// Loads the plugin from a test folder and makes an empty document the active one. The folder is
// declared before the plugin because the plugin is loaded from it, and it outlives the plugin on
// the way down. TearDown clears the active document before the member doc is destroyed.
class HelpCommandTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetActiveDocument(&doc); }
    void TearDown() override { SetActiveDocument(nullptr); }

    BaseObject* Add(Int32 type, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(type);
        doc.InsertObject(op, parent, nullptr);
        return op;
    }

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    StandInObjects standIns{ID_SPLINECAGE_OBJECT};
    BaseDocument doc;
};

// Looks the command up afresh on each call and gives null when it is not registered. The cast is
// unchecked and relies on what was registered under this id.
DialogCommand* TheCommand()
{
    const PluginEntry* entry = FindPlugin(ID_HELP_COMMAND);
    return entry ? static_cast<DialogCommand*>(entry->data) : nullptr;
}

} // namespace

TEST_F(HelpCommandTest, OpensAnAsynchronousDialogWithTheViewer)
{
    ASSERT_NE(TheCommand(), nullptr);
    EXPECT_TRUE(RunCommand(ID_HELP_COMMAND, &doc));
    const HelpDialog& dialog = TheCommand()->dialog;
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetOpenedType(), DLG_TYPE_ASYNC);
    EXPECT_EQ(dialog.GetOpenedPluginId(), ID_HELP_COMMAND);
    EXPECT_EQ(dialog.GetOpenedWidth(), 1024);
    EXPECT_EQ(dialog.GetOpenedHeight(), 768);
    ASSERT_EQ(dialog.GetGadgets().size(), 1u);
    const GadgetRecord& viewer = dialog.GetGadgets()[0];
    EXPECT_EQ(viewer.id, IDC_HELP_VIEWER);
    EXPECT_EQ(viewer.type, 200000114);
    EXPECT_EQ(viewer.name, String("Viewer"));
    EXPECT_EQ(viewer.flags, 63);
    EXPECT_EQ(viewer.minWidth, 900);
    EXPECT_EQ(viewer.minHeight, 200);
    ASSERT_NE(dialog.viewer, nullptr);
    EXPECT_EQ(dialog.viewer->GetUrl(), HelpPageAddress(&doc));
}

TEST_F(HelpCommandTest, ChapterFollowsTheActiveObjectAndTool)
{
    const String page =
        (folder.AsFilename().Join("manual").Join("pages").Join("index_")).GetString() +
        String("en.html");
    // An object with a chapter of its own wins over the tool, as the fifth row shows. The select
    // tool counts only while some object is active: with Onull it gives "?c=pc", with nothing
    // selected no query.
    const struct
    {
        Int32 activeType; // 0: nothing selected
        Int32 tool;
        const char* query;
    } cases[] = {
        {ID_CORVELLA_OBJECT, 0, "?c=cv"},
        {ID_MULTIPATCH_OBJECT, 0, "?c=mp"},
        {ID_SPLINECAGE_OBJECT, 0, "?c=sc"},
        {Onull, ID_SELECT_TOOL, "?c=pc"},
        {ID_CORVELLA_OBJECT, ID_SELECT_TOOL, "?c=cv"},
        {Onull, 0, ""},
        {0, ID_SELECT_TOOL, ""},
        {0, 0, ""},
    };
    for (const auto& c : cases)
    {
        // Objects from earlier rows stay in the document, so a row without one has to pass null to
        // clear the selection.
        doc.SetActiveObject(c.activeType ? Add(c.activeType) : nullptr, SELECTION_NEW);
        doc.SetAction(c.tool);
        EXPECT_EQ(HelpPageAddress(&doc), page + String(c.query)) << c.activeType << " " << c.tool;
    }
}

TEST_F(HelpCommandTest, StartPageExistsForEveryLanguageOfTheResources)
{
    for (const char* lang : {"en", "de"})
    {
        HostSetLanguage(lang);
        GeResource resource;
        ASSERT_TRUE(resource.Init(folder.AsFilename().Join("res")));
        // The resources name their own language, and that code picks the start page: "de" leads to
        // index_de.html.
        const String code = resource.LoadString(10008);
        EXPECT_EQ(code, String(lang));
        EXPECT_TRUE(GeFExist(folder.AsFilename().Join("manual").Join("pages").Join(
            String("index_") + code + String(".html"))));
    }
    // The language is shared by the whole process, and the chapter test expects index_en.html.
    HostSetLanguage("en");
}

TEST_F(HelpCommandTest, RestoringTheLayoutLaysTheDialogOutAgain)
{
    doc.SetActiveObject(Add(ID_MULTIPATCH_OBJECT));
    ASSERT_NE(TheCommand(), nullptr);
    // No RunCommand comes first, so restoring must itself create the viewer that the next line
    // reads.
    EXPECT_TRUE(TheCommand()->RestoreLayout(nullptr));
    EXPECT_TRUE(TheCommand()->dialog.viewer->GetUrl().FindFirst(String("?c=mp"), nullptr));
}

TEST(RegisterHelpCommand, WithoutMemoryTheCommandIsNotRegistered)
{
    TestPluginFolder folder;
    LoadedPlugin plugin(folder.AsFilename());
    // Loading the plugin has already registered the command. Without clearing, FindPlugin would
    // still find that entry after the failed registration.
    ClearPluginRegistry();
    const Int64 live = HostLiveBlocks();
    HostFailAllocationAt(1); // the command object
    EXPECT_FALSE(RegisterHelpCommand());
    HostFailAllocationAt(0);
    EXPECT_EQ(FindPlugin(ID_HELP_COMMAND), nullptr);
    EXPECT_EQ(HostLiveBlocks(), live);
}
