/*
 * Turns the command line into a RunnerOptions in one pass from left to right. ParseOptions
 * compares each argument with the option names and hands an option that takes a value to one of
 * the Take functions. These share the index i: TakeValue moves it onto the value, so the loop's
 * own increment then lands on the next option. The first bad argument ends the pass with false and
 * a reason in error, and options keeps what was read up to there.
 */
#include "options.h"

#include "int_text.h"

#include "host/core/system.h"
#include "host/viewport/framebuffer.h"

#include <string_view>

namespace
{

// "A<separator>B" as two integers.
bool ParseIntPair(std::string_view text, char separator, Int32& a, Int32& b)
{
    // Splits at the first separator, so "640x480" gives "640" and "480", and a second separator
    // stays in the right half for ParseInt32 to judge. When only the right half is bad, a has
    // already been written.
    const std::size_t split = text.find(separator);
    return split != std::string_view::npos && ParseInt32(text.substr(0, split), a) &&
           ParseInt32(text.substr(split + 1), b);
}

// Reads the value after the option at argv[i], advancing i.
bool TakeValue(int argc, char** argv, int& i, const char*& value, std::string& error)
{
    // The next argument is the value whatever it looks like: "--obj --tree" names a file "--tree".
    // Only running out of arguments fails, and i has not moved then, so argv[i] is still the
    // option.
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
    // TakeValue has moved i onto the value, so the option's own name is one place back.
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

// X0,Y0:X1,Y1: a drag from (X0, Y0) to (X1, Y1) in view pixels.
bool TakeDrag(int argc, char** argv, int& i, std::vector<HandleDrag>& drags, std::string& error)
{
    const char* value = nullptr;
    if (!TakeValue(argc, argv, i, value, error))
        return false;
    const std::string_view text = value;
    const std::size_t split = text.find(':');
    HandleDrag drag;
    drag.origin = std::string("--drag ") + value;
    // "10,20:30,40" splits at index 5 into "10,20" and "30,40", which gives x0 10, y0 20, x1 30
    // and y1 40. The drag is built in a local and joins the list only once all four numbers are
    // read.
    if (split != std::string_view::npos &&
        ParseIntPair(text.substr(0, split), ',', drag.x0, drag.y0) &&
        ParseIntPair(text.substr(split + 1), ',', drag.x1, drag.y1))
    {
        drags.push_back(std::move(drag));
        return true;
    }
    error = std::string("--drag needs X0,Y0:X1,Y1 (view pixels), not \"") + value + "\"";
    return false;
}

bool TakeSize(int argc, char** argv, int& i, Int32& width, Int32& height, std::string& error)
{
    const char* value = nullptr;
    if (!TakeValue(argc, argv, i, value, error))
        return false;
    // A side of 0 is refused here because 0 in the options means that no size was given. A refused
    // size may already have overwritten width and height, so the caller has to stop on false.
    const auto fits = [](Int32 side) { return side >= 1 && side <= FrameBuffer::kMaxSide; };
    if (ParseIntPair(value, 'x', width, height) && fits(width) && fits(height))
        return true;
    error = std::string("--size needs WIDTHxHEIGHT, each from 1 to ") +
            std::to_string(FrameBuffer::kMaxSide) + ", not \"" + value + "\"";
    return false;
}

bool TakeScene(const char* arg, RunnerOptions& options, std::string& error)
{
    // An empty scene string is the mark for "none seen yet", here and in the final check of
    // ParseOptions.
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
    // These three defaults go in before the loop so that an option can replace them. The other
    // fields are not reset: the lists are appended to and a scene already set counts as the first
    // one, so the caller passes a fresh RunnerOptions.
    options.pluginFolder = CORVELLA_DEFAULT_PLUGIN_DIR;
    options.hostVersion = HostDefaultVersion();
    options.edition = VERSIONTYPE_STUDIO;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        bool ok = true;
        // Whole arguments are compared, so "--size=640x480" is an unknown option. Help does not
        // end the pass, and a bad argument after it still fails. The options --params, --describe
        // and --command append an element first and read into it, so a failed read leaves a
        // default element at the end of the list.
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
        else if (arg == "--describe")
            ok = TakeString(argc, argv, i, options.describeNames.emplace_back(), error);
        else if (arg == "--tree")
            options.tree = true;
        else if (arg == "--save")
            ok = TakeString(argc, argv, i, options.saveFile, error);
        else if (arg == "--command")
            ok = TakeInt32(argc, argv, i, options.commands.emplace_back(), error);
        else if (arg == "--png")
            ok = TakeString(argc, argv, i, options.pngFile, error);
        else if (arg == "--drag")
            ok = TakeDrag(argc, argv, i, options.drags, error);
        else if (arg == "--size")
            ok = TakeSize(argc, argv, i, options.viewWidth, options.viewHeight, error);
        else if (arg.starts_with("-"))
        {
            // A negative number given as a value, as in "--edition -1", does not get here, since
            // TakeValue has already consumed it.
            error = "unknown option " + arg;
            ok = false;
        }
        else
            ok = TakeScene(argv[i], options, error);
        if (!ok)
            return false;
    }
    // Help is the one request that works without a scene file.
    if (options.scene.empty() && !options.help)
    {
        error = "no scene file given";
        return false;
    }
    return true;
}

// The text is written by hand, so an option added to ParseOptions needs its lines here too. It is
// a string literal, which the caller must not free.
const char* UsageText()
{
    return "usage: corvella-host SCENE.json [--plugin DIR] [--host-version N] [--edition N]\n"
           "                    [--obj FILE] [--png FILE] [--size WxH] [--params NAME]...\n"
           "                    [--describe NAME]... [--tree] [--save FILE]\n"
           "                    [--command ID]... [--drag X0,Y0:X1,Y1]...\n"
           "  --plugin DIR        the plug-in folder (default: the build's)\n"
           "  --host-version N    the version the host reports to the plug-in\n"
           "  --edition N         the host edition (0 Prime, 3 Studio, 4/5 Team Render,\n"
           "                      11 command line)\n"
           "  --obj FILE          write the generators' caches as Wavefront OBJ\n"
           "  --png FILE          write the viewport as PNG, seen from the scene's camera\n"
           "  --size WxH          the viewport's size in pixels (default: the camera's,\n"
           "                      1280x720)\n"
           "  --params NAME       print the named object's parameters as one JSON line\n"
           "  --describe NAME     print the named object's attribute manager view as one\n"
           "                      JSON line\n"
           "  --tree              print the document's object tree as one JSON line\n"
           "  --save FILE         save the document after the run, as the save action does\n"
           "  --command ID        run a command plug-in, as the user would\n"
           "  --drag X0,Y0:X1,Y1  drag the active object's handle under X0,Y0 to X1,Y1 in\n"
           "                      view pixels, after the scene's own drags\n"
           "Exit status: 0 success (a drag that hits no handle is only noted),\n"
           "1 the plug-in, a command or an action refused, an output failed, 2 bad input.\n";
}
