/*
 * Runs a program as a child process and hands back its exit status and all it printed. RunRunner
 * puts the runner and the built plug-in folder before the given arguments and passes the command
 * to RunProgram, which sends both output streams to files in dir, waits for the exit and reads
 * them back. The two JSON functions then pick result lines out of the captured stdout. Each run
 * truncates the same two files, so runs at the same time need separate folders.
 */
#include "runner_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

// A file that cannot be opened reads as an empty string, with no error raised.
std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A line that starts like an object but does not parse is kept as a discarded value instead of
// throwing, so it still counts.
std::vector<nlohmann::json> JsonLines(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    std::vector<nlohmann::json> found;
    while (std::getline(lines, line))
        if (line.starts_with("{"))
            found.push_back(nlohmann::json::parse(line, nullptr, false));
    return found;
}

// Testing for "[{" and not just "[" passes over log lines such as those that start with
// "[console]".
std::vector<nlohmann::json> JsonArrayLines(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    std::vector<nlohmann::json> found;
    while (std::getline(lines, line))
        if (line.starts_with("[{") || line == "[]")
            found.push_back(nlohmann::json::parse(line, nullptr, false));
    return found;
}

RunnerOutput RunRunner(const std::vector<std::string>& args, const std::filesystem::path& dir)
{
    std::vector<std::string> command = {CORVELLA_RUNNER, "--plugin", CORVELLA_PLUGIN_DIR};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(std::move(command), dir);
}

// The command is taken by value because argv needs writable pointers into its strings. Its first
// entry must be a path, as posix_spawn does not search PATH.
RunnerOutput RunProgram(std::vector<std::string> command, const std::filesystem::path& dir)
{
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Absolute, because the child opens these files after it has changed into dir, where a
    // relative path would be resolved a second time.
    const std::filesystem::path outPath = std::filesystem::absolute(dir) / "stdout.txt";
    const std::filesystem::path errPath = std::filesystem::absolute(dir) / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What the program writes under a relative name stays in dir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    RunnerOutput result;
    pid_t pid = 0;
    int wait = 0;
    // The status is set only after a normal exit; a failed start or a death by signal leaves the
    // default of RunnerOutput.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &wait, 0) == pid && WIFEXITED(wait))
        result.status = WEXITSTATUS(wait);
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}
