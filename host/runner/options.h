// The runner's command line.
#pragma once

#include "host/types.h"

#include <string>
#include <vector>

struct RunnerOptions
{
    std::string scene;
    std::string pluginFolder;
    Int32 hostVersion = 0;
    Int32 edition = 0;
    std::string objFile;                  // empty: no OBJ output
    std::vector<std::string> paramsNames; // objects whose containers are printed
    std::vector<Int32> commands;          // command plug-ins run in order
    bool help = false;
};

// Reads the arguments over the defaults (the build's plug-in folder, the default host version,
// the Studio edition). False with the reason for an unknown option, a missing or malformed
// value, or a missing or second scene file.
bool ParseOptions(int argc, char** argv, RunnerOptions& options, std::string& error);

const char* UsageText();
