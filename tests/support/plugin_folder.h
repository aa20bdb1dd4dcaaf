// A plug-in folder for tests: a fresh temporary directory with copies of the project's
// res/ and manual/, so tests may add, change and remove files in it.
#pragma once

#include "host/host.h"

#include <filesystem>
#include <string>

class TestPluginFolder
{
  public:
    TestPluginFolder();
    ~TestPluginFolder();
    TestPluginFolder(const TestPluginFolder&) = delete;
    TestPluginFolder& operator=(const TestPluginFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    Filename AsFilename() const { return Filename(String(path_.string())); }
    // Writes a file (with its folders) below the folder.
    void WriteFile(const std::string& relative, const std::string& content) const;
    bool Exists(const std::string& relative) const;

  private:
    std::filesystem::path path_;
};

// Loads the plug-in as the host does (load, resource message, start) from a folder and
// ends it again on destruction, clearing the registry and the patch tool settings.
class LoadedPlugin
{
  public:
    explicit LoadedPlugin(const Filename& folder, Int32 hostVersion = HostDefaultVersion());
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    Int32 loadAnswer;
    Int32 messageAnswer = 0;
    Int32 startAnswer = 0;

  private:
    HostFunctionTable table_;
    Filename folder_;
};
