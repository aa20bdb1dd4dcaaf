#include "options.h"

#include "host/general.h"

#include <charconv>
#include <cstring>

namespace
{

bool ParseInt32(const char* text, Int32& out)
{
    const char* end = text + std::strlen(text);
    const auto [stop, status] = std::from_chars(text, end, out);
    return status == std::errc() && stop == end && end != text;
}

// Reads the value after the option at argv[i], advancing i.
bool TakeValue(int argc, char** argv, int& i, const char*& value, std::string& error)
{
    if (i + 1 >= argc)
    {
        error = std::string(argv[i]) + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

bool TakeInt32(int argc, char** argv, int& i, Int32& out, std::string& error)
{
    const char* value = nullptr;
    if (!TakeValue(argc, argv, i, value, error))
        return false;
    if (ParseInt32(value, out))
        return true;
    error = std::string(argv[i - 1]) + " needs an integer, not \"" + value + "\"";
    return false;
}

bool TakeString(int argc, char** argv, int& i, std::string& out, std::string& error)
{
    const char* value = nullptr;
    if (!TakeValue(argc, argv, i, value, error))
        return false;
    out = value;
    return true;
}

bool TakeScene(const char* arg, RunnerOptions& options, std::string& error)
{
    if (!options.scene.empty())
    {
        error = "more than one scene file";
        return false;
    }
    options.scene = arg;
    return true;
}

} // namespace

bool ParseOptions(int argc, char** argv, RunnerOptions& options, std::string& error)
{
    options.pluginFolder = CORVELLA_DEFAULT_PLUGIN_DIR;
    options.hostVersion = HostDefaultVersion();
    options.edition = VERSIONTYPE_STUDIO;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        bool ok = true;
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--plugin")
            ok = TakeString(argc, argv, i, options.pluginFolder, error);
        else if (arg == "--host-version")
            ok = TakeInt32(argc, argv, i, options.hostVersion, error);
        else if (arg == "--edition")
            ok = TakeInt32(argc, argv, i, options.edition, error);
        else if (arg == "--obj")
            ok = TakeString(argc, argv, i, options.objFile, error);
        else if (arg == "--params")
            ok = TakeString(argc, argv, i, options.paramsNames.emplace_back(), error);
        else if (arg == "--command")
            ok = TakeInt32(argc, argv, i, options.commands.emplace_back(), error);
        else if (arg.starts_with("-"))
        {
            error = "unknown option " + arg;
            ok = false;
        }
        else
            ok = TakeScene(argv[i], options, error);
        if (!ok)
            return false;
    }
    if (options.scene.empty() && !options.help)
    {
        error = "no scene file given";
        return false;
    }
    return true;
}

const char* UsageText()
{
    return "usage: corvella-host SCENE.json [--plugin DIR] [--host-version N] [--edition N]\n"
           "                    [--obj FILE] [--params NAME]... [--command ID]...\n"
           "  --plugin DIR        the plug-in folder (default: the build's)\n"
           "  --host-version N    the version the host reports to the plug-in\n"
           "  --edition N         the host edition (0 Prime, 3 Studio, 4/5 Team Render,\n"
           "                      11 command line)\n"
           "  --obj FILE          write the generators' caches as Wavefront OBJ\n"
           "  --params NAME       print the named object's parameters as one JSON line\n"
           "  --command ID        run a command plug-in, as the user would\n"
           "Exit status: 0 success, 1 the plug-in or a command refused, 2 bad input.\n";
}
