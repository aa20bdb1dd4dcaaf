// The runner's command line.
#pragma once

#include "handle_drags.h"

#include "host/core/types.h"

#include <string>
#include <vector>

struct RunnerOptions
{
    std::string scene;
    std::string pluginFolder;
    Int32 hostVersion = 0;
    Int32 edition = 0;
    std::string objFile;                    // empty: no OBJ output
    std::vector<std::string> paramsNames;   // objects whose containers are printed
    std::vector<std::string> describeNames; // objects whose attribute manager view is printed
    bool tree = false;                      // print the object tree
    std::string saveFile;                   // empty: the document is not saved
    std::vector<Int32> commands;            // command plug-ins run in order
    std::string pngFile;                    // empty: no PNG output
    std::vector<HandleDrag> drags;          // after the scene file's own drags
    Int32 viewWidth = 0;                    // --size; 0: the scene camera's size
    Int32 viewHeight = 0;
    bool help = false;
};

// Reads the arguments over the defaults (the build's plug-in folder, the default host version,
// the Studio edition). A --drag works on the active object with no qualifier in
// HandleDrag::kDefaultSteps moves. False with the reason for an unknown option, a missing or
// malformed value (a --drag that is not X0,Y0:X1,Y1, a --size that is not WIDTHxHEIGHT with
// sides from 1 to FrameBuffer::kMaxSide), or a missing or second scene file.
bool ParseOptions(int argc, char** argv, RunnerOptions& options, std::string& error);

const char* UsageText();
