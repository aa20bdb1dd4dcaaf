/*
 * Gives each test its own copy of the plug-in's files and drives the plug-in's entry point through
 * its life. LoadedPlugin sends load, message and start in that order, the later two only after the
 * load answered 1, and keeps the answers for tests to check.
 */
#include "plugin_folder.h"

#include "main/patch_tool_settings.h"

#include <fstream>
#include <random>

namespace fs = std::filesystem;

TestPluginFolder::TestPluginFolder()
{
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("corvella-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
    // Copies, not links: tests write into these folders.
    fs::copy(fs::path(CORVELLA_SOURCE_DIR) / "res", path_ / "res", fs::copy_options::recursive);
    fs::copy(fs::path(CORVELLA_SOURCE_DIR) / "manual", path_ / "manual",
             fs::copy_options::recursive);
}

TestPluginFolder::~TestPluginFolder()
{
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

void TestPluginFolder::WriteFile(const std::string& relative, const std::string& content) const
{
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

bool TestPluginFolder::Exists(const std::string& relative) const
{
    return fs::exists(path_ / relative);
}

LoadedPlugin::LoadedPlugin(const Filename& folder, Int32 hostVersion)
    : table_{hostVersion}, folder_(folder)
{
    loadAnswer = c4d_main(C4DPL_INIT_SYS, &table_, nullptr, &folder_);
    if (loadAnswer != 1)
        return;
    // The message id travels as the pointer's value, so it must not be dereferenced.
    messageAnswer = c4d_main(C4DPL_MESSAGE,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DMSG_PRIORITY)),
                             nullptr, nullptr);
    startAnswer = c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr);
}

LoadedPlugin::~LoadedPlugin()
{
    if (loadAnswer == 1)
        c4d_main(C4DPL_END, nullptr, nullptr, nullptr);
    // Runs after a refused load too, so no registration reaches the next test.
    ClearPluginRegistry();
    g_patchToolSettings = {};
}
