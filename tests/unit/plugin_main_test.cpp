// Loading, starting and ending the plug-in through its entry, as the host does.
#include "plugin_folder.h"

#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/plugin_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kFirstRefusedLoad = 25003;
constexpr Int32 kFirstAcceptedLoad = 25004;
constexpr Int32 kLastRefusedStart = 24999; // major number 249
constexpr Int32 kFirstAcceptedStart = 25000;
#else
constexpr Int32 kFirstRefusedLoad = 2022999;
constexpr Int32 kFirstAcceptedLoad = 2023000;
constexpr Int32 kLastRefusedStart = 2022999; // major number 20229
constexpr Int32 kFirstAcceptedStart = 2023000;
#endif

// The registrations in their fixed order, as far as the plug-ins exist.
const Int32 kRegistrationOrder[] = {ID_SELECT_TOOL, ID_CORVELLA_OBJECT, ID_MULTIPATCH_OBJECT,
                                    ID_HELP_COMMAND};

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Int32 Message(Int32 id)
{
    return c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), nullptr,
                    nullptr);
}

} // namespace

TEST(PluginEntry, LoadGateRefusesHostsBelowTheFlavoursMinimum)
{
    TestPluginFolder folder;
    const struct
    {
        Int32 version;
        Int32 loadAnswer;
    } cases[] = {{kFirstRefusedLoad, -3}, {kFirstAcceptedLoad, 1}};
    for (const auto& c : cases)
    {
        LoadedPlugin plugin(folder.AsFilename(), c.version);
        EXPECT_EQ(plugin.loadAnswer, c.loadAnswer) << c.version;
        if (c.loadAnswer == 1)
            EXPECT_EQ(plugin.startAnswer, 1) << c.version;
        else
            EXPECT_EQ(FindPlugin(ID_CORVELLA_OBJECT), nullptr);
    }
}

TEST(PluginEntry, LoadWithoutAFolderIsRefused)
{
    HostFunctionTable table{HostDefaultVersion()};
    const Filename empty;
    EXPECT_EQ(c4d_main(C4DPL_INIT_SYS, &table, nullptr, nullptr), -3);
    EXPECT_EQ(c4d_main(C4DPL_INIT_SYS, &table, nullptr, const_cast<Filename*>(&empty)), -3);
    EXPECT_EQ(c4d_main(C4DPL_INIT_SYS, nullptr, nullptr, nullptr), -3);
}

TEST(PluginEntry, StartGateComparesTheMajorVersion)
{
    EXPECT_FALSE(IsSupportedHostVersion(kLastRefusedStart));
    EXPECT_TRUE(IsSupportedHostVersion(kFirstAcceptedStart));
    EXPECT_TRUE(IsSupportedHostVersion(kFirstAcceptedLoad));
}

TEST(PluginEntry, OtherActionsAnswerFixedValues)
{
    EXPECT_EQ(c4d_main(4, nullptr, nullptr, nullptr), 5);
    EXPECT_EQ(c4d_main(5, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(c4d_main(99, nullptr, nullptr, nullptr), -1);
}

TEST(PluginEntry, MessagesAnswerByTheirId)
{
    TestPluginFolder folder;
    LoadedPlugin plugin(folder.AsFilename());
    EXPECT_EQ(plugin.messageAnswer, 1);
    EXPECT_EQ(Message(0), 1);
    EXPECT_EQ(Message(1), 1);
    EXPECT_EQ(Message(2), -1);
}

TEST(PluginEntry, ResourceMessageFailsWithoutAResourceFolder)
{
    TestPluginFolder folder;
    std::filesystem::remove_all(folder.Path() / "res");
    LoadedPlugin plugin(folder.AsFilename());
    EXPECT_EQ(plugin.loadAnswer, 1);
    EXPECT_EQ(plugin.messageAnswer, -1);
}

TEST(PluginEntry, TheLastEndFreesTheResource)
{
    TestPluginFolder folder;
    LoadedPlugin plugin(folder.AsFilename());
    HostFunctionTable table{HostDefaultVersion()};
    Filename path = folder.AsFilename();
    ASSERT_EQ(c4d_main(C4DPL_INIT_SYS, &table, nullptr, &path), 1); // a second load
    EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(GeLoadString(10000).IsPopulated());
    EXPECT_TRUE(GeGetPluginPath().IsPopulated());
    EXPECT_EQ(c4d_main(C4DPL_END, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(GeLoadString(10000).IsEmpty());
    EXPECT_FALSE(GeGetPluginPath().IsPopulated());
    plugin.loadAnswer = 0; // already ended
}

TEST(PluginStart, RegistersEveryPluginAndWritesTheDefaults)
{
    TestPluginFolder folder;
    LoadedPlugin plugin(folder.AsFilename());
    ASSERT_EQ(plugin.startAnswer, 1);
    for (Int32 id : kRegistrationOrder)
        EXPECT_NE(FindPlugin(id), nullptr) << id;

    const PluginEntry* tool = FindPlugin(ID_SELECT_TOOL);
    EXPECT_EQ(tool->kind, PLUGINTYPE_TOOL);
    EXPECT_EQ(tool->name, String("#$2 Patch Select Tool"));
    EXPECT_EQ(tool->help, tool->name);
    EXPECT_EQ(tool->info, 0);
    EXPECT_NE(tool->data, nullptr);
    EXPECT_TRUE(tool->hasIcon);
    const PluginEntry* patch = FindPlugin(ID_CORVELLA_OBJECT);
    EXPECT_EQ(patch->name, String("#$3 Corvella Patch"));
    EXPECT_EQ(patch->info, 12);
    EXPECT_EQ(patch->descriptionName, String("Ocorvella"));
    EXPECT_TRUE(patch->hasIcon);
    const PluginEntry* group = FindPlugin(ID_MULTIPATCH_OBJECT);
    EXPECT_EQ(group->name, String("#$4 MultiPatch"));
    EXPECT_EQ(group->info, 12);
    EXPECT_EQ(group->disklevel, 0);
    EXPECT_EQ(group->descriptionName, String("Omultipatch"));
    EXPECT_TRUE(group->hasIcon);
    const PluginEntry* help = FindPlugin(ID_HELP_COMMAND);
    EXPECT_EQ(help->name, String("Corvella Help"));
    EXPECT_EQ(help->help, String("Corvella Help"));
    EXPECT_EQ(help->info, 0x8000000);
    EXPECT_TRUE(help->hasIcon);

    EXPECT_EQ(g_patchToolSettings.subdivU, 8);
    EXPECT_EQ(g_patchToolSettings.subdivV, 8);
    EXPECT_TRUE(g_patchToolSettings.triangleQuads);
    EXPECT_TRUE(g_patchToolSettings.autoRename);
    EXPECT_EQ(g_patchToolSettings.nameLength, 6);
    EXPECT_STREQ(g_patchToolSettings.nameSeparator, ">");
}

TEST(PluginStart, AFailedRegistrationKeepsTheEarlierOnesAndSkipsTheRest)
{
    const size_t count = std::size(kRegistrationOrder);
    for (size_t failing = 0; failing < count; ++failing)
    {
        TestPluginFolder folder;
        RefusePluginRegistration(kRegistrationOrder[failing]);
        LoadedPlugin plugin(folder.AsFilename());
        EXPECT_EQ(plugin.startAnswer, 0);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(FindPlugin(kRegistrationOrder[i]) != nullptr, i < failing)
                << failing << " " << i;
        const PatchToolSettings zero = {};
        EXPECT_EQ(std::memcmp(&g_patchToolSettings, &zero, sizeof zero), 0);
    }
}

TEST(PluginStart, RemovesTheLeftoverLibraryEvenWhenARegistrationFails)
{
    for (bool refuse : {false, true})
    {
        TestPluginFolder folder;
        folder.WriteFile("temp.dat", "old library");
        if (refuse)
            RefusePluginRegistration(ID_CORVELLA_OBJECT);
        LoadedPlugin plugin(folder.AsFilename());
        EXPECT_EQ(plugin.startAnswer, refuse ? 0 : 1);
        EXPECT_FALSE(folder.Exists("temp.dat"));
    }
}

TEST(PluginStart, TouchesNoFileWithoutALeftover)
{
    TestPluginFolder folder;
    const auto before = FolderEntries(folder.Path());
    LoadedPlugin plugin(folder.AsFilename());
    ASSERT_EQ(plugin.startAnswer, 1);
    EXPECT_EQ(FolderEntries(folder.Path()), before);
}

TEST(PluginStart, AMissingIconLeavesTheRegistrationWithoutIcon)
{
    TestPluginFolder folder;
    std::filesystem::remove(folder.Path() / "res" / "icon_selector.tif");
    std::filesystem::remove(folder.Path() / "res" / "icon_corvella.tif");
    std::filesystem::remove(folder.Path() / "res" / "icon_multipatch.tif");
    folder.WriteFile("res/icon_help.tif", "not a tiff");
    LoadedPlugin plugin(folder.AsFilename());
    ASSERT_EQ(plugin.startAnswer, 1);
    EXPECT_FALSE(FindPlugin(ID_SELECT_TOOL)->hasIcon);
    EXPECT_FALSE(FindPlugin(ID_CORVELLA_OBJECT)->hasIcon);
    EXPECT_FALSE(FindPlugin(ID_MULTIPATCH_OBJECT)->hasIcon);
    EXPECT_FALSE(FindPlugin(ID_HELP_COMMAND)->hasIcon);
}

TEST(PluginStart, HelpCommandWithoutMemoryFailsTheStart)
{
    // Fails the allocations of a load and start one at a time until one of them leaves the
    // patch object registered and the help command not.
    Bool hit = false;
    for (Int64 failAt = 1; failAt < 100000 && !hit; ++failAt)
    {
        TestPluginFolder folder;
        HostFailAllocationAt(failAt);
        LoadedPlugin plugin(folder.AsFilename());
        HostFailAllocationAt(0);
        if (!FindPlugin(ID_CORVELLA_OBJECT) || FindPlugin(ID_HELP_COMMAND))
            continue;
        hit = true;
        EXPECT_EQ(plugin.startAnswer, 0);
        const PatchToolSettings zero = {};
        EXPECT_EQ(std::memcmp(&g_patchToolSettings, &zero, sizeof zero), 0);
    }
    EXPECT_TRUE(hit);
}
