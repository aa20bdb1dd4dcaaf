// The runner as a user runs it: the built corvella-host on scene files, against the built
// plug-in folder.
#include "runner_fixture.h"

#include "host/viewport/framebuffer.h"
#include "host/viewport/viewport.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

#if defined(CORVELLA_WINDOWS)
// Kept as text rather than a number because AnOlderHostIsRefused uses it twice: as the argument of
// --host-version and as part of the message it looks for in stderr.
constexpr const char* kTooOldHostVersion = "25003";
#else
constexpr const char* kTooOldHostVersion = "2022999";
#endif

// The two failure statuses keep apart what went wrong. 1 is for a run that could not do its work:
// an unregistered command, a refused plug-in, a PNG that cannot be written. 2 is for a scene or
// command line that is itself wrong. A runner that did not exit normally reports -1 and so matches
// neither.
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

// The border splines of a 100 x 100 square in the xz plane, as scene entries.
std::string SquareBorders()
{
    // The entries carry no enclosing brackets and no trailing comma, so a caller splices them
    // between the "[" and "]" of a "children" list. Each spline starts where the one before it
    // ends, and S3 returns to the start of S0, so the four close a loop at y = 0.
    return R"({"type": "spline", "name": "S0", "points": [[0, 0, 0], [100, 0, 0]]},
              {"type": "spline", "name": "S1", "points": [[100, 0, 0], [100, 0, 100]]},
              {"type": "spline", "name": "S2", "points": [[100, 0, 100], [0, 0, 100]]},
              {"type": "spline", "name": "S3", "points": [[0, 0, 100], [0, 0, 0]]})";
}

// The one line of stdout that holds a JSON object, parsed; discarded when there is none.
nlohmann::json ParamsLine(const std::string& out)
{
    // Two or more object lines also give the discarded value, so a runner that printed its
    // parameters twice would fail these tests instead of having its first line taken.
    const std::vector<nlohmann::json> found = JsonLines(out);
    return found.size() == 1 ? found.front() : nlohmann::json(nlohmann::json::value_t::discarded);
}

using RunnerTest = RunnerFixture;

TEST_F(RunnerTest, TheExampleSceneRuns)
{
    const RunnerOutput run =
        Run({std::string(CORVELLA_SOURCE_DIR) + "/examples/empty_patch.json", "--params", "Patch"});
    EXPECT_EQ(run.status, 0) << run.err;
    // An exit status of 0 is not enough here: the runner also writes notes to stderr on successful
    // runs, as for a drag that hits no handle, and the example must cause none.
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(ParamsLine(run.out).is_discarded()) << run.out;
}

TEST_F(RunnerTest, ParamsShowAPatchObjectsInitialValues)
{
    const fs::path scene = WriteScene(R"({"objects": [{"type": "corvella", "name": "Patch"}]})");
    const RunnerOutput run = Run({scene.string(), "--params", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json params = ParamsLine(run.out);
    // Indexing a discarded value with a key throws, so the test stops here with the runner's
    // output in the message.
    ASSERT_FALSE(params.is_discarded()) << run.out;
    EXPECT_EQ(params["1000"], 8);
    EXPECT_EQ(params["999"], "Corvella 3.04.0");
    // nlohmann::json never holds a number equal to a boolean, so a printed 1 would fail here. The
    // undeclared bool in BuiltInParamsAreSetByTheirShapeAndLinksByName is the opposite case and
    // does print as 1.
    EXPECT_EQ(params["1004"], true) << "a declared bool prints as a bool";
    // This is an exact comparison of doubles, so the printed text must have enough digits to read
    // back as the same 0.1.
    EXPECT_EQ(params["1005"], 0.1);
    EXPECT_EQ(params["1055"]["knots"], nlohmann::json::parse("[[0.0, 50.0], [100.0, 50.0]]"));
}

TEST_F(RunnerTest, DescribedParamsAreSetAsDeclared)
{
    // Each value differs from the initial one that ParamsShowAPatchObjectsInitialValues expects,
    // so a parameter that was silently left alone shows up. 1005 is given as the integer 1 on
    // purpose.
    const fs::path scene = WriteScene(R"({"objects": [{"type": "corvella", "name": "Patch",
        "params": {"1000": 5, "1005": 1, "1004": false, "999": "mine",
                   "1055": {"knots": [[0, 10], [50, 90], [100, 10]]}}}]})");
    const RunnerOutput run = Run({scene.string(), "--params", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json params = ParamsLine(run.out);
    EXPECT_EQ(params["1000"], 5);
    // The type needs its own check, since nlohmann::json compares 1 and 1.0 as equal and the value
    // check that follows would accept an integer.
    EXPECT_TRUE(params["1005"].is_number_float()) << "an integer given for a float is a float";
    EXPECT_EQ(params["1005"], 1.0);
    EXPECT_EQ(params["1004"], false);
    EXPECT_EQ(params["999"], "mine");
    EXPECT_EQ(params["1055"]["knots"],
              nlohmann::json::parse("[[0.0, 10.0], [50.0, 90.0], [100.0, 10.0]]"));
}

TEST_F(RunnerTest, BuiltInParamsAreSetByTheirShapeAndLinksByName)
{
    // For the null object the JSON value's own shape picks the type: integer, float, bool, three
    // numbers for a vector, string, or an object with "link". Both a link to a named object and an
    // empty link are covered.
    const fs::path scene = WriteScene(R"({"objects": [
        {"type": "spline", "name": "Rail", "points": []},
        {"type": "null", "name": "Holder",
         "params": {"2000": 3, "2001": 0.1, "2002": true, "2003": [1, 2.5, -3], "2004": "text",
                    "2005": {"link": "Rail"}, "2006": {"link": null}}},
        {"type": "instance", "name": "Copy", "link": "Rail"}]})");
    const RunnerOutput run = Run({scene.string(), "--params", "Holder"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json expected = nlohmann::json::parse(R"({"2000": 3, "2001": 0.1, "2002": 1,
        "2003": [1.0, 2.5, -3.0], "2004": "text", "2005": {"link": "Rail"}, "2006": {"link": null}})");
    // The whole object is compared, so an extra parameter printed for Holder fails as well as a
    // missing or changed one. The bool given as true must come back as the number 1.
    EXPECT_EQ(ParamsLine(run.out), expected);

    // An instance's "link" member is a shorthand: it must end up as the link parameter 1001,
    // printed by the target's name like the links above.
    const RunnerOutput instance = Run({scene.string(), "--params", "Copy"});
    ASSERT_EQ(instance.status, 0) << instance.err;
    EXPECT_EQ(ParamsLine(instance.out)["1001"], nlohmann::json::parse(R"({"link": "Rail"})"));
}

TEST_F(RunnerTest, SplineMembersBecomeTheSplinesSettings)
{
    // The counts have to agree or the scene is rejected: four points, four tangent pairs, and
    // segments of 2 + 2 = 4 points. The cases TangentCountDiffers and SegmentsDoNotCoverThePoints
    // below show the errors otherwise.
    const fs::path scene = WriteScene(R"({"objects": [{"type": "spline", "name": "Curve",
        "points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]], "interpolation": "bezier",
        "closed": true, "segments": [2, 2],
        "tangents": [[[0, 0, 0], [0, 1, 0]], [[0, 0, 0], [0, 0, 0]],
                     [[0, 0, 0], [0, 0, 0]], [[0, 0, 0], [0, 0, 0]]]}]})");
    const RunnerOutput run = Run({scene.string(), "--params", "Curve"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json params = ParamsLine(run.out);
    EXPECT_EQ(params["1000"], 4) << "Bezier";
    EXPECT_EQ(params["1002"], 1) << "closed";
}

// One scene that must be rejected. The members point at string literals, which live as long as the
// program, so the copies GoogleTest makes of a case stay valid.
struct MalformedCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* label;
    // The whole text of the scene file, which need not be valid JSON and may be empty.
    const char* scene;
    const char* message; // what stderr must hold
};

// WithParamInterface adds GetParam() to the runner fixture without bringing in a second
// ::testing::Test base, which TestWithParam would do.
class MalformedSceneTest : public RunnerTest, public ::testing::WithParamInterface<MalformedCase>
{
};

// Runs once for each MalformedCase. The scene is given with no other option, so the error has to
// come from reading or preparing the scene alone.
TEST_P(MalformedSceneTest, FailsWithTheBadPlace)
{
    const fs::path scene = WriteScene(GetParam().scene);
    const RunnerOutput run = Run({scene.string()});
    EXPECT_EQ(run.status, kExitBadInput);
    // A substring search, so the message may have text before and after the part given in the
    // case, such as the rest of the JSON parser's explanation.
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// Messages name the bad place by a path with indices from 0: objects[1].type is the type of the
// second object. A key that is not a plain word is quoted in brackets, as in objects[0]["my key"].
// Parse errors count bytes from 1: {"objects": [ is 13 bytes long, so its missing rest is reported
// at byte 14, and an empty file at byte 1. Limits are tried just outside the range: 2147483648 is
// one above the largest 32-bit integer, and a field of view of 180 is one above 179.
INSTANTIATE_TEST_SUITE_P(
    Runner, MalformedSceneTest,
    ::testing::Values(
        MalformedCase{"BadJson", R"({"objects": [)", "byte 14: parse error"},
        MalformedCase{"EmptyFile", "", "byte 1: parse error"},
        MalformedCase{"NumberBeyondDouble",
                      R"({"objects": [{"type": "null", "position": [1e999, 0, 0]}]})",
                      "number overflow"},
        MalformedCase{"NotAnObject", "[]", "expected an object"},
        MalformedCase{"UnknownTopLevelKey", R"({"object": []})", "object: unknown key"},
        MalformedCase{"UnknownType", R"({"objects": [{"type": "null"}, {"type": "cube"}]})",
                      "objects[1].type: unknown object type \"cube\""},
        MalformedCase{"MissingType", R"({"objects": [{"name": "A"}]})",
                      "objects[0]: missing \"type\""},
        MalformedCase{"UnknownKey", R"({"objects": [{"type": "null", "points": []}]})",
                      "objects[0].points: unknown key"},
        MalformedCase{"FloatForDeclaredInt32",
                      R"({"objects": [{"type": "corvella", "params": {"1000": 2.5}}]})",
                      "objects[0].params.1000: expected an integer, found 2.5"},
        MalformedCase{"Int32OutOfRange",
                      R"({"objects": [{"type": "corvella", "params": {"1000": 2147483648}}]})",
                      "objects[0].params.1000: integer 2147483648 is out of the 32-bit range"},
        MalformedCase{"NumberForDeclaredBool",
                      R"({"objects": [{"type": "corvella", "params": {"1004": 1}}]})",
                      "objects[0].params.1004: expected true or false"},
        MalformedCase{"UndeclaredParam",
                      R"({"objects": [{"type": "corvella", "params": {"4242": 1}}]})",
                      "objects[0].params.4242: Ocorvella declares no parameter 4242"},
        MalformedCase{"ButtonParam",
                      R"({"objects": [{"type": "corvella", "params": {"1003": 1}}]})",
                      "objects[0].params.1003: parameter 1003 of Ocorvella holds no value"},
        MalformedCase{"ParamIdNotANumber", R"({"objects": [{"type": "null", "params": {"x": 1}}]})",
                      "objects[0].params.x: \"x\" is not a parameter id"},
        MalformedCase{"NullParam", R"({"objects": [{"type": "null", "params": {"5": null}}]})",
                      "objects[0].params.5: expected a number"},
        MalformedCase{"LinkToMissingName",
                      R"({"objects": [{"type": "null", "params": {"7": {"link": "Ghost"}}}]})",
                      "objects[0].params.7.link: no object is named \"Ghost\""},
        MalformedCase{"InstanceLinkToMissingName",
                      R"({"objects": [{"type": "instance", "link": "Ghost"}]})",
                      "objects[0].link: no object is named \"Ghost\""},
        MalformedCase{"LinkToRepeatedName",
                      R"({"objects": [{"type": "null", "name": "A"}, {"type": "null", "name": "A"},
                                      {"type": "instance", "link": "A"}]})",
                      "objects[2].link: 2 objects are named \"A\""},
        MalformedCase{"ActiveMissingName", R"({"objects": [], "active": ["Ghost"]})",
                      "active[0]: no object is named \"Ghost\""},
        MalformedCase{"SplineWithoutPoints", R"({"objects": [{"type": "spline"}]})",
                      "objects[0]: missing \"points\""},
        MalformedCase{"PointNotAVector", R"({"objects": [{"type": "spline", "points": [[0, 0]]}]})",
                      "objects[0].points[0]: expected a vector"},
        MalformedCase{"TangentCountDiffers",
                      R"({"objects": [{"type": "spline", "points": [[0, 0, 0]], "tangents": []}]})",
                      "objects[0].tangents: 0 tangents for 1 points"},
        MalformedCase{
            "SegmentsDoNotCoverThePoints",
            R"({"objects": [{"type": "spline", "points": [[0, 0, 0]], "segments": [2]}]})",
            "objects[0].segments: the segments hold 2 points"},
        MalformedCase{
            "UnknownInterpolation",
            R"({"objects": [{"type": "spline", "points": [], "interpolation": "hermite"}]})",
            "objects[0].interpolation: unknown interpolation \"hermite\""},
        MalformedCase{
            "PolygonIndexOutOfRange",
            R"({"objects": [{"type": "polygon", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                       "polygons": [[0, 1, 2], [0, 1, 3]]}]})",
            "objects[0].polygons[1][2]: point index 3 is out of range (3 points)"},
        MalformedCase{
            "PolygonWithTwoCorners",
            R"({"objects": [{"type": "polygon", "points": [[0, 0, 0]], "polygons": [[0, 0]]}]})",
            "objects[0].polygons[0]: expected [a, b, c, d] or [a, b, c]"},
        MalformedCase{"MatrixAndPosition",
                      R"({"objects": [{"type": "null", "matrix": {}, "position": [0, 0, 0]}]})",
                      "objects[0]: give either \"matrix\" or \"position\""},
        MalformedCase{"UnknownTagType",
                      R"({"objects": [{"type": "null", "tags": [{"type": "texture"}]}]})",
                      "objects[0].tags[0].type: unknown tag type \"texture\""},
        MalformedCase{
            "PhongAngleOutOfRange",
            R"({"objects": [{"type": "null", "tags": [{"type": "phong", "angle": 270}]}]})",
            "objects[0].tags[0].angle: the angle lies outside 0 to 180"},
        MalformedCase{"ToolNotAnId", R"({"tool": "select"})", "tool: expected an integer"},
        MalformedCase{"KeyThatIsNotAWord", R"({"objects": [{"type": "null", "my key": 1}]})",
                      "objects[0][\"my key\"]: unknown key"},
        MalformedCase{"UnknownProjection", R"({"camera": {"projection": "side"}})",
                      "camera.projection: unknown projection \"side\""},
        MalformedCase{"FieldOfViewOutOfRange", R"({"camera": {"fov": 180}})",
                      "camera.fov: expected a field of view from 1 to 179 degrees, found 180"},
        MalformedCase{"CameraValueNotANumber", R"({"camera": {"eye": [0, "up", 0]}})",
                      "camera.eye[1]: expected a number, found \"up\""},
        MalformedCase{"SideViewMemberInPerspective", R"({"camera": {"scale": 2}})",
                      "camera.scale: only for the side views"},
        MalformedCase{"PerspectiveMemberInSideView",
                      R"({"camera": {"projection": "top", "fov": 30}})",
                      "camera.fov: only for the perspective projection"},
        MalformedCase{"ScaleNotPositive", R"({"camera": {"projection": "top", "scale": 0}})",
                      "camera.scale: expected pixels per unit > 0"},
        MalformedCase{"ViewSizeOutOfRange", R"({"camera": {"size": [640, 0]}})",
                      "camera.size[1]: expected pixels from 1 to 16384, found 0"},
        MalformedCase{"EyeOnTarget", R"({"camera": {"eye": [1, 2, 3], "target": [1, 2, 3]}})",
                      "camera.eye: the eye lies on the target"},
        MalformedCase{
            "SceneTooLargeToFrame",
            R"({"objects": [{"type": "spline", "points": [[1e308, 0, 0], [-1e308, 0, 0]]}]})",
            "the scene's extent is too large to frame"},
        MalformedCase{"DragWithoutEnd", R"({"drags": [{"from": [1, 2]}]})",
                      "drags[0]: missing \"to\""},
        MalformedCase{"DragPositionNotInteger", R"({"drags": [{"from": [1, 2], "to": [3.5, 4]}]})",
                      "drags[0].to[0]: expected an integer, found 3.5"},
        MalformedCase{"DragStepsOutOfRange",
                      R"({"drags": [{"from": [1, 2], "to": [3, 4], "steps": 0}]})",
                      "drags[0].steps: expected 1 to 10000, found 0"},
        MalformedCase{"DragOnMissingObject",
                      R"({"drags": [{"from": [1, 2], "to": [3, 4], "object": "Ghost"}]})",
                      "drags[0].object: no object is named \"Ghost\""}),
    [](const ::testing::TestParamInfo<MalformedCase>& testCase) { return testCase.param.label; });

TEST_F(RunnerTest, ErrorsDeepInTheTreeNameTheFullPath)
{
    // The scene is a stored file instead of one made by WriteScene. The expected path leads from
    // the first object to its second child, to that child's second point and to the y of that
    // point, so each level must add its own part.
    const RunnerOutput run =
        Run({std::string(CORVELLA_SOURCE_DIR) + "/tests/e2e/data/bad_nested_point.json"});
    EXPECT_EQ(run.status, kExitBadInput);
    EXPECT_NE(run.err.find("objects[0].children[1].points[1][1]: expected a number, found \"up\""),
              std::string::npos)
        << run.err;
}

TEST_F(RunnerTest, AMissingSceneFileIsBadInput)
{
    // Nothing writes absent.json, so the path leads to no file. The message differs from that of
    // an empty file, which can be read and then fails to parse.
    const RunnerOutput run = Run({(dir_ / "absent.json").string()});
    EXPECT_EQ(run.status, kExitBadInput);
    EXPECT_NE(run.err.find("cannot read the file"), std::string::npos) << run.err;
}

TEST_F(RunnerTest, TheHelpCommandShowsTheManualPageForTheActiveObject)
{
    struct Case
    {
        // The inside of the "active" list as JSON text, quotes included and brackets left out, so
        // that an empty string gives an empty list.
        const char* active;
        const char* tool;
        // The newline at the end is part of what is searched for. Without it, "index_en.html"
        // would also be found in "index_en.html?c=cv", and the cases that expect the plain index
        // could not fail on a wrong page.
        const char* page;
    };
    // The patch's page needs the patch to be the one active object: adding Group to it gives the
    // index again. With tool 1011573 the tool's page comes up while Group is active, but with
    // nothing active the index does.
    for (const Case c :
         {Case{"", "0", "index_en.html\n"}, Case{R"("Patch")", "0", "index_en.html?c=cv\n"},
          Case{R"("Group", "Patch")", "0", "index_en.html\n"},
          Case{R"("Group")", "1011573", "index_en.html?c=pc\n"},
          Case{"", "1011573", "index_en.html\n"}})
    {
        const fs::path scene =
            WriteScene(std::string(R"({"objects": [{"type": "null", "name": "Group"},
            {"type": "corvella", "name": "Patch"}], "active": [)") +
                       c.active + R"(], "tool": )" + c.tool + "}");
        const RunnerOutput run = Run({scene.string(), "--command", "1033538"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The host prints an absolute path, while the build may define the plug-in folder with
        // ".." or "." in it. lexically_normal resolves those by text alone, so both sides have the
        // same form.
        const std::string expected =
            "[html] " +
            (fs::absolute(CORVELLA_PLUGIN_DIR).lexically_normal() / "manual" / "pages" / c.page)
                .string();
        EXPECT_NE(run.out.find(expected), std::string::npos) << c.active << "\n" << run.out;
    }
}

TEST_F(RunnerTest, AnUnknownCommandFails)
{
    const fs::path scene = WriteScene(R"({"objects": []})");
    const RunnerOutput run = Run({scene.string(), "--command", "42"});
    // The command line is well formed and 42 is a valid integer. Only the lookup among registered
    // commands fails, hence status 1 and not 2.
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("no command 42 is registered"), std::string::npos) << run.err;
}

TEST_F(RunnerTest, AnOlderHostIsRefused)
{
    // An empty scene is enough, because the refusal happens when the plug-in loads and does not
    // depend on any object.
    const fs::path scene = WriteScene(R"({"objects": []})");
    const RunnerOutput run = Run({scene.string(), "--host-version", kTooOldHostVersion});
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find(std::string("refused to load into host version ") + kTooOldHostVersion),
              std::string::npos)
        << run.err;
}

TEST_F(RunnerTest, AnIncompletePluginFolderIsRefused)
{
    const fs::path scene = WriteScene(R"({"objects": []})");
    // The folders get further step by step: one that does not exist, one without a library, and
    // one with the real library but no resources. Each must stop at its own message.
    const fs::path empty = dir_ / "empty";
    const fs::path libraryOnly = dir_ / "library-only";
    fs::create_directory(empty);
    fs::create_directory(libraryOnly);
    // The real library is copied so that the search for it succeeds and the run gets as far as the
    // resource folder. copy_file does not create directories, so libraryOnly has to exist by now.
    fs::copy_file(fs::path(CORVELLA_PLUGIN_DIR) / CORVELLA_LIBRARY_NAME,
                  libraryOnly / CORVELLA_LIBRARY_NAME);
    struct Case
    {
        fs::path folder;
        const char* message;
    };
    const Case cases[] = {
        {dir_ / "absent", "no plug-in folder at"},
        {empty, "holds no corvella.xlib or corvella.xdl64"},
        {libraryOnly, "could not set up its resource folder"},
    };
    for (const Case& c : cases)
    {
        // RunProgram starts the bare runner, so the case's folder is the only --plugin on the
        // command line. RunRunner would put the built folder there.
        const RunnerOutput run =
            RunProgram({CORVELLA_RUNNER, scene.string(), "--plugin", c.folder.string()}, dir_);
        EXPECT_EQ(run.status, kExitFailure) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(RunnerTest, CommandLineMistakesAreBadInput)
{
    // One scene serves all the cases: its two objects named "A" make that name ambiguous, no
    // object is named "B", and none is active, which the drag case relies on.
    const std::string scene =
        WriteScene(R"({"objects": [{"type": "null", "name": "A"}, {"type": "null", "name": "A"}]})")
            .string();
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // "1,2-3,4" and "1,2:3" do not have the form of a drag. "1,2:3,4" does, so it gets further and
    // fails only because the scene has no active object. An empty argument list leaves out the
    // scene, and --command as the last word has no value after it.
    const Case cases[] = {
        {{scene, "--pgn", "out.png"}, "unknown option --pgn"},
        {{scene, "--drag", "1,2-3,4"}, "--drag needs X0,Y0:X1,Y1 (view pixels), not \"1,2-3,4\""},
        {{scene, "--drag", "1,2:3"}, "--drag needs X0,Y0:X1,Y1"},
        {{scene, "--drag", "1,2:3,4"}, "--drag 1,2:3,4: no object is active to drag on"},
        {{scene, "--size", "640x0"}, "--size needs WIDTHxHEIGHT, each from 1 to 16384"},
        {{}, "no scene file given"},
        {{scene, scene}, "more than one scene file"},
        {{scene, "--host-version", "new"}, "--host-version needs an integer, not \"new\""},
        {{scene, "--command"}, "--command needs a value"},
        {{scene, "--params", "B"}, "--params: no object is named \"B\""},
        {{scene, "--params", "A"}, "--params: 2 objects are named \"A\""},
    };
    for (const Case& c : cases)
    {
        const RunnerOutput run = Run(c.args);
        EXPECT_EQ(run.status, kExitBadInput) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The OBJ file's records, by kind.
struct ObjFile
{
    // The names on the "o" lines, in file order.
    std::vector<std::string> objects;
    // All objects' vertices in one list counted from 0, whereas the indices in faces are the
    // file's own and count from 1: corner index 1 means vertices[0].
    std::vector<std::vector<double>> vertices;
    std::size_t uvCount = 0;
    // One entry for each face in file order; the entry of faceObject at the same index tells which
    // object it belongs to. A corner without a texture coordinate has vt 0, which no valid index
    // can be, as OBJ counts from 1.
    std::vector<std::vector<std::pair<long, long>>> faces; // per object: (v, vt) per corner
    std::vector<std::size_t> faceObject;                   // the object index of each face
};

// Reads the text line by line and sorts each line by its first word. Kinds other than o, v, vt and
// f are skipped, and an empty text gives an empty ObjFile.
ObjFile ParseObj(const std::string& text)
{
    ObjFile obj;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        // The name is cut from the whole line and not read with >>, which would stop at the space:
        // "o Patch A" has to give "Patch A".
        if (kind == "o")
            obj.objects.push_back(line.substr(2));
        else if (kind == "v")
        {
            double x = 0, y = 0, z = 0;
            fields >> x >> y >> z;
            obj.vertices.push_back({x, y, z});
        }
        else if (kind == "vt")
            ++obj.uvCount;
        else if (kind == "f")
        {
            std::vector<std::pair<long, long>> corners;
            std::string corner;
            while (fields >> corner)
            {
                const std::size_t slash = corner.find('/');
                // stol stops at the first character that is no digit, so the corner "5/7" gives 5
                // from the whole text and 7 from the part after the slash. A plain "5" gives 5 and
                // 0.
                corners.emplace_back(std::stol(corner), slash == std::string::npos
                                                            ? 0
                                                            : std::stol(corner.substr(slash + 1)));
            }
            obj.faces.push_back(corners);
            // A face belongs to the latest "o" line, so the file must name an object before its
            // first face.
            obj.faceObject.push_back(obj.objects.size() - 1);
        }
    }
    return obj;
}

TEST_F(RunnerTest, ObjHoldsEachGeneratorsCacheInGlobalSpace)
{
    // The same square stands under both patches. Patch A gets its offset of 1000 in x only from
    // its parent, Patch B gets 50 in y from itself, so vertices written in local space would miss
    // the expected ranges in either case.
    const fs::path scene = WriteScene(R"({"objects": [
        {"type": "null", "name": "Left", "position": [1000, 0, 0], "children": [
            {"type": "corvella", "name": "Patch A", "children": [)" +
                                      SquareBorders() + R"(]}]},
        {"type": "corvella", "name": "Patch B", "position": [0, 50, 0], "children": [)" +
                                      SquareBorders() + "]}]}");
    const fs::path objPath = dir_ / "out.obj";
    const RunnerOutput run = Run({scene.string(), "--obj", objPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const ObjFile obj = ParseObj(ReadWholeFile(objPath));

    // Only the generators become OBJ objects, in scene order; the null and the border splines are
    // left out.
    ASSERT_EQ(obj.objects, (std::vector<std::string>{"Patch A", "Patch B"}));
    // Zero vertices would pass the check for an even count and leave the loops with nothing to
    // test.
    ASSERT_FALSE(obj.vertices.empty());
    ASSERT_EQ(obj.vertices.size() % 2, 0u) << "two equal patches";
    const std::size_t perPatch = obj.vertices.size() / 2;
    for (std::size_t i = 0; i < obj.vertices.size(); ++i)
    {
        const bool first = i < perPatch;
        const std::vector<double>& v = obj.vertices[i];
        // The centre and half the width of the square state a range: 1050 with a tolerance of 50
        // accepts x from 1000 to 1100 for Patch A, and 50 accepts 0 to 100 for Patch B. The 1e-9
        // allows for rounding on the border itself.
        EXPECT_NEAR(v[0], first ? 1050.0 : 50.0, 50.0 + 1e-9) << i;
        EXPECT_NEAR(v[1], first ? 0.0 : 50.0, 1e-9) << i;
        EXPECT_NEAR(v[2], 50.0, 50.0 + 1e-9) << i;
    }
    for (std::size_t f = 0; f < obj.faces.size(); ++f)
    {
        ASSERT_TRUE(obj.faces[f].size() == 3 || obj.faces[f].size() == 4);
        // OBJ indices count from 1 through the whole file. With 81 vertices per patch, the first
        // patch's faces may use 1 to 81 and the second's 82 to 162; starting again at 1 for the
        // second object would point into the first.
        const long lowest = obj.faceObject[f] == 0 ? 1 : static_cast<long>(perPatch) + 1;
        const long highest = obj.faceObject[f] == 0 ? static_cast<long>(perPatch)
                                                    : static_cast<long>(obj.vertices.size());
        for (const auto& [v, vt] : obj.faces[f])
        {
            EXPECT_GE(v, lowest) << "indices continue across objects";
            EXPECT_LE(v, highest);
            // Texture coordinates are optional, but once the file has some, each corner must name
            // one: ParseObj gives 0 for a corner without, which fails the lower limit.
            if (obj.uvCount > 0)
            {
                EXPECT_GE(vt, 1);
                EXPECT_LE(vt, static_cast<long>(obj.uvCount));
            }
        }
    }
}

TEST_F(RunnerTest, ObjIsEmptyWithoutGenerators)
{
    const fs::path scene =
        WriteScene(R"({"objects": [{"type": "spline", "points": [[0, 0, 0]]}]})");
    const fs::path objPath = dir_ / "out.obj";
    const RunnerOutput run = Run({scene.string(), "--obj", objPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // ReadWholeFile also returns an empty string for a file it cannot read, so the comparison that
    // follows would pass without any file. This line proves that one was written.
    EXPECT_TRUE(fs::exists(objPath));
    EXPECT_EQ(ReadWholeFile(objPath), "");
}

// A PNG file read back; empty when it cannot be read.
struct Image
{
    int width = 0;
    int height = 0;
    // Holds width * height entries, the order that At() relies on.
    std::vector<UInt32> pixels; // 0xAARRGGBB, row after row

    // The cast comes before the multiplication so that the product is worked out in size_t and not
    // in int. There is no range check: x and y must lie inside the image.
    UInt32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads the file with the host's own PNG loader. When that fails, the image stays 0 x 0 without
// pixels, which callers can tell by pixels.empty().
Image LoadPng(const fs::path& path)
{
    Image image;
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    if (bitmap && HostLoadPng(Filename(path.string().c_str()), bitmap))
    {
        image.width = bitmap->GetBw();
        image.height = bitmap->GetBh();
        // Rows in the outer loop, so that push_back fills the pixels in the order At() computes.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.pixels.push_back(bitmap->GetPixel(x, y));
    }
    // The pixels have been copied out by now, so the image does not depend on the bitmap.
    BaseBitmap::Free(bitmap);
    return image;
}

// Counts exact matches only, alpha included; a pixel blended with its neighbours does not count.
std::size_t CountPixels(const Image& image, UInt32 argb)
{
    return static_cast<std::size_t>(std::count(image.pixels.begin(), image.pixels.end(), argb));
}

// Whether every pixel of the outermost rows and columns shows the background: nothing of the
// scene is cut off by the frame.
bool FrameEdgesAreBackground(const Image& image, UInt32 background)
{
    // The two loops cover the top and bottom rows, then the left and right columns. An image
    // without pixels gives true, as neither loop runs, so the caller has to rule that out first.
    for (int x = 0; x < image.width; ++x)
        if (image.At(x, 0) != background || image.At(x, image.height - 1) != background)
            return false;
    for (int y = 0; y < image.height; ++y)
        if (image.At(0, y) != background || image.At(image.width - 1, y) != background)
            return false;
    return true;
}

// The colour of the patch object's border ranges and range handles.
const UInt32 kRangeColor = PackColor(Vector(117.0 / 255.0, 218.0 / 255.0, 169.0 / 255.0));

TEST_F(RunnerTest, PngShowsTheWholeSceneAndTheActivePatchsOverlay)
{
    struct Case
    {
        const char* label;
        // When given, it ends in its own comma, because it is placed directly before "objects" in
        // the scene text; an empty string then still leaves valid JSON.
        const char* camera; // the scene's "camera" member, or empty
        std::vector<std::string> args;
        int width, height;
    };
    // The cases settle which size wins: 1280 x 720 when nothing is given, the camera's size over
    // that, and --size over the camera's.
    const Case cases[] = {
        {"default camera", "", {}, 1280, 720},
        {"camera size", R"("camera": {"size": [400, 300]},)", {}, 400, 300},
        {"--size over the camera's",
         R"("camera": {"size": [400, 300]},)",
         {"--size", "320x200"},
         320,
         200},
        {"top view", R"("camera": {"projection": "top"},)", {"--size", "320x200"}, 320, 200},
    };
    // Taken from the host's view colours instead of being written out, so the test still holds
    // when the background colour changes.
    const UInt32 background = PackColor(GetViewColor(VIEWCOLOR_BACKGROUND));
    for (const Case& c : cases)
    {
        // Far from the origin, so that only framing the bounds finds it.
        const fs::path scene = WriteScene(std::string("{") + c.camera + R"(
            "objects": [{"type": "corvella", "name": "Patch", "position": [5000, -300, 800],
                         "children": [)" + SquareBorders() +
                                          R"(]}], "active": ["Patch"]})");
        const fs::path png = dir_ / "view.png";
        // The cases share one file name. Without this, a run that wrote nothing would be judged by
        // the picture of the case before.
        fs::remove(png);
        std::vector<std::string> args = {scene.string(), "--png", png.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunnerOutput run = Run(args);
        ASSERT_EQ(run.status, 0) << c.label << "\n" << run.err;

        const Image image = LoadPng(png);
        EXPECT_EQ(image.width, c.width) << c.label;
        EXPECT_EQ(image.height, c.height) << c.label;
        // The failed load has been reported by the size checks already, and the checks below say
        // nothing about an image without pixels.
        if (image.pixels.empty())
            continue;
        const std::size_t shown = image.pixels.size() - CountPixels(image, background);
        // At least a twentieth of the view must differ from the background: for 320 x 200 that is
        // more than 3200 of 64000 pixels. A scene framed far too small or missed altogether falls
        // below it.
        EXPECT_GT(shown, image.pixels.size() / 20) << c.label << ": the patch fills some of it";
        EXPECT_GT(CountPixels(image, kRangeColor), 0u) << c.label << ": the ranges and handles";
        // Together with the share of filled pixels this bounds the framing from both sides: the
        // patch is neither tiny nor cut off.
        EXPECT_TRUE(FrameEdgesAreBackground(image, background)) << c.label;
    }
}

TEST_F(RunnerTest, AnUnwritablePngFails)
{
    const fs::path scene = WriteScene(R"({"objects": []})");
    // The parent folder does not exist, so writing fails whatever rights the user running the
    // tests has.
    const std::string png = (dir_ / "absent" / "view.png").string();
    const RunnerOutput run = Run({scene.string(), "--png", png});
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("cannot write " + png), std::string::npos) << run.err;
}

// The range parameters 1160 to 1167 of the patch in the example the arguments run.
std::vector<double> RangesAfter(const RunnerOutput& run)
{
    const nlohmann::json params = ParamsLine(run.out);
    std::vector<double> ranges;
    // Entry i of the result is parameter 1160 + i. Without a parameter line the loop does not run
    // and the result is empty, which the callers' comparisons with eight values then report.
    for (int id = 1160; id <= 1167 && !params.is_discarded(); ++id)
        ranges.push_back(params[std::to_string(id)].get<double>());
    return ranges;
}

TEST_F(RunnerTest, DragsMoveARangeHandleAsTheMouseDoes)
{
    const std::string examples = std::string(CORVELLA_SOURCE_DIR) + "/examples/";
    // The example's scripted drag pulls the end handle of border West (range end 1161) a
    // little along its spline toward corner B; the command line can give the same drag.
    const RunnerOutput still = Run({examples + "active_patch.json", "--params", "Sail"});
    const RunnerOutput scripted = Run({examples + "handle_drag.json", "--params", "Sail"});
    // Gives on the command line the drag that the other example holds in its scene. It names no
    // object, so it acts on the active one.
    const RunnerOutput typed =
        Run({examples + "active_patch.json", "--params", "Sail", "--drag", "343,328:357,338"});
    for (const RunnerOutput* run : {&still, &scripted, &typed})
        ASSERT_EQ(run->status, 0) << run->err;

    const std::vector<double> before = RangesAfter(still);
    const std::vector<double> after = RangesAfter(scripted);
    // The even entries are range starts at 0 and the odd ones range ends at 1, so all four borders
    // begin at their full length.
    ASSERT_EQ(before, (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(after.size(), before.size()) << scripted.out;
    // Entry 1 is parameter 1161. The upper limit proves that the handle has really left 1, and the
    // lower one that it moved only a little; the exact value is left open.
    EXPECT_GT(after[1], 0.8);
    EXPECT_LT(after[1], 0.99);
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        if (i == 1)
            continue;
        EXPECT_EQ(after[i], before[i]) << "range " << 1160 + i;
    }
    // An exact match, so a typed drag must give the very same values as a scripted one, not just
    // close ones.
    EXPECT_EQ(RangesAfter(typed), after);
}

TEST_F(RunnerTest, ADragThatHitsNoHandleIsOnlyNoted)
{
    const fs::path example = fs::path(CORVELLA_SOURCE_DIR) / "examples" / "active_patch.json";
    // The example's handle, held with Ctrl: the patch detects no range handle then.
    nlohmann::json withCtrl = nlohmann::json::parse(ReadWholeFile(example));
    // The positions are those of the drag that moves the handle in the test above, and the scene
    // is the same, so the qualifier is what makes this one miss.
    withCtrl["drags"] = nlohmann::json::parse(
        R"([{"from": [343, 328], "to": [357, 338], "qualifier": 2, "object": "Sail"}])");
    // The changed scene gets a file of its own and leaves the example untouched.
    const fs::path ctrlScene = WriteScene(withCtrl.dump(), "ctrl.json");
    struct Case
    {
        std::vector<std::string> args;
        const char* note;
    };
    // Covers both ways to give a drag: typed on a spot without a handle, and scripted with Ctrl
    // held.
    const Case cases[] = {
        {{example.string(), "--drag", "5,5:60,60"}, "note: drag from 5,5 hit no handle"},
        {{ctrlScene.string()}, "note: drag from 343,328 hit no handle"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--params", "Sail"});
        const RunnerOutput run = Run(args);
        // A miss is no failure: the status stays 0 and stderr carries only a note.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
        // The ranges must still be the initial ones, so the missed drag has changed nothing on the
        // patch.
        EXPECT_EQ(RangesAfter(run), (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1}));
    }
}

} // namespace
