// Hostile inputs to the runner: broken plug-in libraries and resource files, scene paths that
// are no files, scene text with a NUL byte, and scenes whose output would not be finite. Each
// is refused with a clear error and its exit status, and nothing crashes, hangs or is written.
#include "runner_fixture.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace
{

namespace fs = std::filesystem;

// A failing plug-in and a scene whose result is not finite exit with 1; a scene file that cannot
// be read or holds invalid data exits with 2.
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

using Ehdr = ElfW(Ehdr);

// The border splines of a 100 x 100 square in the xz plane, as scene entries.
constexpr const char* kSquareBorders =
    R"({"type": "spline", "points": [[0, 0, 0], [100, 0, 0]]},
       {"type": "spline", "points": [[100, 0, 0], [100, 0, 100]]},
       {"type": "spline", "points": [[100, 0, 100], [0, 0, 100]]},
       {"type": "spline", "points": [[0, 0, 100], [0, 0, 0]]})";

// Builds damaged copies of the plug-in folder and the command lines that load them. The damage is
// done inside the scratch folder, so the built plug-in that other tests load stays intact.
class RunnerHardeningTest : public RunnerFixture
{
  protected:
    // A copy of the built plug-in folder, named after the case, to be broken.
    fs::path CopyPlugin(const std::string& name) const
    {
        const fs::path folder = dir_ / name;
        // The copy creates the target folder itself. Each case needs a name of its own, since
        // fs::copy reports an error for files that already exist there.
        fs::copy(CORVELLA_PLUGIN_DIR, folder, fs::copy_options::recursive);
        return folder;
    }

    // A plug-in folder whose library is what edit makes of the built one.
    fs::path PluginWithLibrary(const std::string& name,
                               const std::function<void(std::string&)>& edit) const
    {
        const fs::path folder = CopyPlugin(name);
        const fs::path library = folder / CORVELLA_LIBRARY_NAME;
        std::string bytes = ReadWholeFile(library);
        // The edit works on the whole file in memory and may shorten or empty it; the truncating
        // write below then leaves no old bytes behind the new end.
        edit(bytes);
        std::ofstream(library, std::ios::binary | std::ios::trunc) << bytes;
        return folder;
    }

    // A plug-in folder whose resource file res/relative is a folder (text null) or holds text.
    fs::path PluginWithResource(const std::string& name, const std::string& relative,
                                const char* text) const
    {
        const fs::path folder = CopyPlugin(name);
        const fs::path file = folder / "res" / relative;
        // The original has to go first, because a folder cannot be created where a file of that
        // name still stands.
        fs::remove(file);
        if (text)
            std::ofstream(file, std::ios::binary) << text;
        else
            fs::create_directory(file);
        return folder;
    }

    // A scene without objects gives the runner nothing to object to, so the failure must come from
    // the plug-in folder. The command is spelled out here because Run would put the built plug-in
    // in front.
    std::vector<std::string> EmptySceneWith(const fs::path& plugin) const
    {
        return {CORVELLA_RUNNER, WriteScene(R"({"objects": []})").string(), "--plugin",
                plugin.string()};
    }
};

// The ELF header of a library's bytes, changed by edit.
void EditElfHeader(std::string& bytes, const std::function<void(Ehdr&)>& edit)
{
    // The header is copied out and back with memcpy, since a string's bytes need not be aligned
    // for an Ehdr. The bytes must hold at least one whole header, or the copies run past their
    // end.
    Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    edit(header);
    std::memcpy(bytes.data(), &header, sizeof(header));
}

// One row of the table: a command line and what the run must show. The command is a function, so
// its files are made only when the row's turn comes.
struct HardeningCase
{
    const char* label;
    // The runner's command line, made in the test's scratch folder.
    std::function<std::vector<std::string>()> args;
    int status;
    std::string err;      // what stderr must hold
    // An empty text is found at position 0 of any output, so rows that leave this out pass the
    // stdout check.
    std::string out = {}; // what stdout must hold, or empty
};

TEST_F(RunnerHardeningTest, BadInputIsRefusedWithAClearError)
{
    const std::string library = std::string(CORVELLA_LIBRARY_NAME) + ": ";
    const fs::path obj = dir_ / "out.obj";
    // These commands ask for an OBJ file, so for them the last check of the loop shows that the
    // refusal came before any output was written.
    const auto scene = [this, obj](const std::string& text)
    {
        return std::vector<std::string>{CORVELLA_RUNNER, WriteScene(text).string(),
                                        "--plugin",      CORVELLA_PLUGIN_DIR,
                                        "--obj",         obj.string()};
    };
    // Takes a path as it is and writes nothing to it, which lets a case name a folder, a device or
    // a FIFO as the scene.
    const auto Args = [](const fs::path& path)
    {
        return std::vector<std::string>{CORVELLA_RUNNER, path.string(), "--plugin",
                                        CORVELLA_PLUGIN_DIR};
    };
    const auto brokenLibrary = [this](const char* name, std::function<void(std::string&)> edit)
    { return EmptySceneWith(PluginWithLibrary(name, edit)); };
    // A null text puts a folder in the file's place. In the malformed strings case the text is 12
    // characters long, counting the space at its end, so the parse error is expected at column 13.
    const auto brokenResource = [this](const char* name, const char* file, const char* text)
    { return EmptySceneWith(PluginWithResource(name, file, text)); };

    const HardeningCase cases[] = {
        {"library empty", [&] { return brokenLibrary("empty", [](auto& b) { b.clear(); }); },
         kExitFailure, library + "the file is empty"},
        {"library not ELF",
         [&] { return brokenLibrary("text", [](auto& b) { b = "#!/bin/sh\n"; }); }, kExitFailure,
         library + "the file is not an ELF file (no ELF magic)"},
        {"library cut short",
         [&] { return brokenLibrary("cut", [](auto& b) { b.resize(b.size() / 2); }); },
         kExitFailure,
         library + "the file is cut short or damaged: its section header table lies outside"},
        {"library segment past its end",
         [&]
         {
             return brokenLibrary("segment",
                                  [](auto& b)
                                  {
                                      EditElfHeader(b,
                                                    [](Ehdr& h)
                                                    {
                                                        // Declaring that there is no section header table
                                                        // keeps the error of the previous case from coming
                                                        // first, so the run gets as far as the segment
                                                        // check.
                                                        h.e_shoff = 0;
                                                        h.e_shnum = 0;
                                                    });
                                      // The first 4096 bytes keep the ELF header, while the
                                      // loadable segments it leads to still claim bytes beyond the
                                      // cut.
                                      b.resize(4096);
                                  });
         },
         kExitFailure, library + "the file is cut short or damaged: loadable segment "},
        {"library of another class",
         [&]
         {
             // Class 1 is ELFCLASS32. Only this byte changes; the rest of the header keeps its
             // 64-bit layout.
             return brokenLibrary("class", [](auto& b)
                                  { EditElfHeader(b, [](Ehdr& h) { h.e_ident[EI_CLASS] = 1; }); });
         },
         kExitFailure, library + "the file is a 32-bit ELF file; this host loads 64-bit ones"},
        {"library for another machine",
         [&]
         {
             // EM_SPARCV9 is 43, the number the message must show.
             return brokenLibrary("machine", [](auto& b)
                                  { EditElfHeader(b, [](Ehdr& h) { h.e_machine = EM_SPARCV9; }); });
         },
         kExitFailure, library + "the file is built for ELF machine 43"},
        {"library not a shared object",
         [&]
         {
             return brokenLibrary("executable", [](auto& b)
                                  { EditElfHeader(b, [](Ehdr& h) { h.e_type = ET_EXEC; }); });
         },
         kExitFailure, library + "the file is not a shared object (ELF type 2)"},
        {"strings file a folder",
         [&] { return brokenResource("strings-folder", "strings_en/strings.json", nullptr); },
         kExitFailure, "could not set up its resource folder",
         "[console] cannot use the resource file " + (dir_ / "strings-folder").string() +
             "/res/strings_en/strings.json: it is a folder, not a file"},
        {"strings file malformed",
         [&]
         { return brokenResource("strings-bad", "strings_en/strings.json", R"({"strings": )"); },
         kExitFailure, "could not set up its resource folder",
         "strings_en/strings.json: malformed JSON: parse error at line 1, column 13"},
        {"description a folder",
         [&] { return brokenResource("desc-folder", "description/Ocorvella.json", nullptr); },
         kExitFailure, "the plug-in refused to start",
         "res/description/Ocorvella.json: it is a folder, not a file"},
        {"description malformed",
         [&]
         {
             // Element 0 is well formed, so the error must name element 1, counted from zero,
             // whose id is a string and whose type is absent.
             return brokenResource("desc-bad", "description/Ocorvella.json",
                                   R"({"elements": [{"id": 1000, "type": "int32"}, {"id": "x"}]})");
         },
         kExitFailure, "the plug-in refused to start",
         "res/description/Ocorvella.json: element 1: needs an integer \"id\" and a string "
         "\"type\""},
        {"scene a folder", [&] { return Args(dir_); }, kExitBadInput,
         "cannot read the file: it is a folder, not a file"},
        {"scene a device", [&] { return Args("/dev/zero"); }, kExitBadInput,
         "/dev/zero: cannot read the file: it is a device, not a file"},
        {"scene a FIFO",
         [&]
         {
             // Nothing ever opens this FIFO for writing, so a plain blocking open for reading
             // would wait forever, and RunProgram waits without a time limit. The runner has to
             // refuse it by its kind.
             const fs::path fifo = dir_ / "fifo.json";
             EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             return Args(fifo);
         },
         kExitBadInput, "cannot read the file: it is a FIFO, not a file"},
        {"scene beyond the size cap",
         [&]
         {
             const fs::path large = WriteScene(R"({"objects": []})", "large.json");
             // 64 shifted left by 20 is 67108864 bytes, and one more makes 67108865, the smallest
             // size over the cap. Growing the file fills it with zero bytes without the test
             // having to write them.
             fs::resize_file(large, (std::uintmax_t{64} << 20) + 1);
             return Args(large);
         },
         kExitBadInput, "cannot read the file: it is larger than 64 MiB"},
        {"NUL byte in the scene",
         [&] {
             // The first text is 15 bytes long, which makes the NUL byte 16. It is appended as a
             // char because a C string literal would end there, and the second text shows whether
             // anything after the NUL is silently dropped.
             return scene(std::string(R"({"objects": []})") + '\0' +
                          R"({"objects": [{"type": "cube"}]})");
         },
         kExitBadInput, "byte 16: parse error at line 1, column 16: a NUL byte is not allowed"},
        {"a selection index beyond the points",
         [&]
         {
             // Index 0 is valid for four points, so the error must point at entry 1, which holds
             // the largest 32-bit signed integer.
             return scene(R"({"objects": [{"type": "polygon", "name": "Floor",
                 "points": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]], "polygons": [[0, 1, 2, 3]],
                 "point_selection": [0, 2147483647]}]})");
         },
         kExitBadInput,
         "objects[0].point_selection[1]: point index 2147483647 is out of range (4 points)"},
        {"UVs beyond the Float limit",
         [&]
         {
             // Each number fits a double, whose largest value is about 1.8e308, so the scene
             // parses. The difference between the two extremes is 3.4e308, which overflows to
             // infinity, so the fault shows up only in the computed UVs.
             return scene(std::string(R"({"objects": [{"type": "corvella", "name": "Patch",
                 "params": {"1000": 1, "1001": 1, "1070": -1.7e308, "1072": 1.7e308,
                            "1074": 1.7e308, "1076": -1.7e308},
                 "children": [)") +
                          kSquareBorders + "]}]}");
         },
         kExitFailure, "the cache of \"Patch\" has a non-finite UV at polygon 0"},
        {"matrix product beyond the Float limit",
         [&]
         {
             // Each matrix is finite alone, but parent times child gives 1e200 * 1e200 = 1e400,
             // which overflows to infinity. A coordinate of 0 is not spared, as infinity times 0
             // is NaN.
             return scene(std::string(R"({"objects": [{"type": "null",
                 "matrix": {"v1": [1e200, 0, 0]}, "children": [{"type": "corvella",
                 "name": "Patch", "matrix": {"v1": [1e200, 0, 0]}, "children": [)") +
                          kSquareBorders + "]}]}]}");
         },
         kExitFailure, "the cache of \"Patch\" has point 0 at a non-finite place in global space"},
    };
    for (const HardeningCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The command is built here, one row at a time, because the scene cases share the name
        // scene.json and would overwrite each other if all were built first. RunProgram is used
        // directly since each command already names its plug-in folder.
        const RunnerOutput run = RunProgram(c.args(), dir_);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(obj)) << "no OBJ is written";
    }
}

} // namespace
