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

    std::filesystem::path dir_;
};
