// The built runner run as a user runs it, against the built plug-in folder.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

struct RunnerOutput
{
    int status = -1; // the exit status; -1 when the runner did not exit normally
    std::string out;
    std::string err;
};

// Runs corvella-host with "--plugin <the built folder>" and then args in dir as its working
// directory, its stdout and stderr kept in files of dir.
RunnerOutput RunRunner(const std::vector<std::string>& args, const std::filesystem::path& dir);
// Runs the program command[0] with the arguments that follow in dir as its working directory,
// its stdout and stderr kept in files of dir.
RunnerOutput RunProgram(std::vector<std::string> command, const std::filesystem::path& dir);

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Each line of out that holds a JSON object (a --params line), parsed, in order.
std::vector<nlohmann::json> JsonLines(const std::string& out);
// Each line of out that holds a JSON array (a --describe or --tree line; host events such as
// "[html] ..." are not), parsed, in order.
std::vector<nlohmann::json> JsonArrayLines(const std::string& out);
