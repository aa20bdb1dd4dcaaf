// A test of the runner in a scratch folder of its own, where it writes its scene files and
// the runner's output is kept.
#pragma once

#include "runner_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class RunnerFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "corvella-runner-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes text into the scratch folder as name.
    std::filesystem::path WriteScene(const std::string& text,
                                     const std::string& name = "scene.json") const
    {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The runner with the built plug-in folder and args.
    RunnerOutput Run(const std::vector<std::string>& args) const { return RunRunner(args, dir_); }
    // The runner on a scene whose text ends in an open actions list, closed after actions,
    // with args after the scene.
    RunnerOutput RunSceneActions(const std::string& sceneHead, const std::string& actions,
                                 std::vector<std::string> args) const
    {
        args.insert(args.begin(), WriteScene(sceneHead + actions + "]}").string());
        return Run(args);
    }

    std::filesystem::path dir_;
};

// The element of id in a --describe listing, or null.
inline const nlohmann::json* DescribedElement(const nlohmann::json& describe, int id)
{
    for (const nlohmann::json& e : describe)
        if (e["id"] == id)
            return &e;
    return nullptr;
}
