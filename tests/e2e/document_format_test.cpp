// Saved documents: what save writes and reload reads, a scene file that keeps every value
// exactly as the document's objects stored it.
#include "runner_fixture.h"

#include <string>
#include <vector>

namespace
{

// The exit status when a scene file cannot be read as a document.
constexpr int kExitBadInput = 2;

// Every kind of value, geometry, tag and link a document holds. The two objects named Twin
// are told apart by number; the patch builds, writing its results into its container.
constexpr const char* kRichScene = R"({
  "objects": [
    {"type": "null", "name": "Values", "position": [1, 2, 3], "enabled": false,
     "params": {"1": {"int": -7}, "2": {"int64": 9007199254740993}, "3": {"float": 0.1},
                "4": {"bool": true}, "5": {"vector": [1e300, -0.0, 5e-324]},
                "6": {"matrix": {"off": [1, 2, 3], "v2": [0, 2, 0]}}, "7": {"string": "ü and \"quotes\""},
                "8": {"container": {"10": 5, "11": {"int64": -5}, "12": {"container": {"13": 0.5}},
                                    "14": {"curve": {"knots": [{"pos": [1, 2, 0]}]}}}},
                "9": {"curve": {"range": [0, 10, 1, -5, 5, 0.5],
                                "knots": [{"pos": [8, 1, 0], "flags": 32, "interpolation": 2},
                                          {"pos": [2, 3, 0]}]}},
                "20": {"link": "Twin#2"}, "21": {"link": null}, "22": {"link": "Values"}},
     "tags": [{"type": "phong", "angle_limit": true, "angle": 40}]},
    {"type": "null", "name": "Twin"},
    {"type": "corvella", "name": "Patch", "params": {"1000": 4, "1018": {"link": "Twin#1"}},
     "children": [
       {"type": "spline", "name": "S0", "points": [[0, 0, 0], [50, 0, -10], [100, 0, 0]],
        "interpolation": "bezier",
        "tangents": [[[0, 0, 0], [10, 0, 0]], [[-10, 0, 0], [10, 0, 0]], [[-10, 0, 0], [0, 0, 0]]]},
       {"type": "spline", "name": "S1", "points": [[100, 0, 0], [100, 0, 100]], "interpolation": "cubic"},
       {"type": "instance", "name": "Twin", "link": "Rail"},
       {"type": "spline", "name": "S3", "points": [[0, 0, 100], [0, 0, 50], [0, 0, 0]],
        "segments": [3]}]},
    {"type": "spline", "name": "Rail", "points": [[100, 0, 100], [0, 0, 100], [0, 5, 0], [5, 5, 0]],
     "closed": true, "segments": [2, 2]},
    {"type": "polygon", "name": "Floor", "points": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]],
     "polygons": [[0, 1, 2, 3], [0, 1, 2]],
     "point_selection": [3, 1], "edge_selection": [0, 7], "polygon_selection": [1],
     "tags": [{"type": "uvw", "uvw": [[[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
                                      [[0, 0, 0], [1, 0, 0], [1, 1, 0], [1, 1, 0]]]},
              {"type": "phong", "params": {"1002": {"float": 0.25}}}]}
  ],
  "active": ["Floor", "Twin#2", "Patch"],
  "tool": 1011573
})";

// One entry for each object of kRichScene in tree order, children right after their parent. That
// makes the top-level null Twin#1 and the Instance inside Patch Twin#2. An object added to the
// scene needs an entry here, or its values are not compared.
constexpr const char* kObjectNames[] = {"Values", "Twin#1", "Patch", "S0",   "S1",
                                        "Twin#2", "S3",     "Rail",  "Floor"};

class DocumentFormatTest : public RunnerFixture
{
  protected:
    // The --params lines of every object of kRichScene, as the run with these args prints them.
    std::vector<nlohmann::json> AllParams(std::vector<std::string> args)
    {
        // Adds an option and its value for each name after the caller's own arguments, so the
        // lines printed follow the order of kObjectNames.
        for (const char* name : kObjectNames)
            args.insert(args.end(), {"--params", name});
        const RunnerOutput run = Run(args);
        // This has to be EXPECT, since a fatal ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(run.status, 0) << run.err;
        return JsonLines(run.out);
    }
};

TEST_F(DocumentFormatTest, SavingAReadBackDocumentGivesTheSameBytes)
{
    // The ordered type keeps the members as kRichScene lists them; the plain one would sort them
    // by key.
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(kRichScene);
    // The first file is saved from the scene as given and the second after a reload, so comparing
    // them covers writing, reading and writing once more.
    scene["actions"] = nlohmann::json::parse(R"([{"save": "first.json"}, {"reload": true},
                                                 {"save": "second.json"}])");
    // Puts the files into the test's own directory. The loop takes a reference because it changes
    // the entries in place, and the reload entry, which has no file name, is passed over.
    for (auto& action : scene["actions"])
        if (action.contains("save"))
            action["save"] = (dir_ / action["save"].get<std::string>()).string();
    // The --save option writes the document as it is after all actions, so this third file must
    // match the one saved just before.
    const std::string saved = (dir_ / "third.json").string();
    const RunnerOutput run = Run({WriteScene(scene.dump()).string(), "--save", saved});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string first = ReadWholeFile(dir_ / "first.json");
    // Empty files would compare equal to each other, so the first one must have content before the
    // comparisons mean anything.
    ASSERT_FALSE(first.empty());
    // This also fixes the layout: the format number is the first member, indented by two spaces.
    EXPECT_TRUE(first.starts_with("{\n  \"document\": 1,")) << "a saved document says so first";
    EXPECT_EQ(ReadWholeFile(dir_ / "second.json"), first);
    EXPECT_EQ(ReadWholeFile(saved), first);

    // The saved document given as a scene, saved again.
    const std::string again = (dir_ / "again.json").string();
    // Here the saved file is the scene argument itself, so it is read without the reload action
    // and without the scene it came from.
    const RunnerOutput reread = Run({(dir_ / "first.json").string(), "--save", again});
    ASSERT_EQ(reread.status, 0) << reread.err;
    EXPECT_EQ(ReadWholeFile(again), first);
}

TEST_F(DocumentFormatTest, ASavedDocumentReadsBackEveryValueAsStored)
{
    const std::string saved = (dir_ / "saved.json").string();
    // The same run prints the values and writes the file, so both describe one state of the
    // document, with the results that the patch's build left in its container.
    const std::vector<nlohmann::json> before =
        AllParams({WriteScene(kRichScene).string(), "--save", saved});
    const std::vector<nlohmann::json> after = AllParams({saved});
    // Two empty lists would be equal as well, so the number of lines is checked before the
    // contents.
    ASSERT_EQ(before.size(), std::size(kObjectNames));
    EXPECT_EQ(after, before);

    const RunnerOutput trees = Run({WriteScene(kRichScene).string(), "--tree"});
    const RunnerOutput savedTrees = Run({saved, "--tree"});
    // Guards the comparison below in the same way: without a tree line in the first run, two
    // failed runs would look alike.
    ASSERT_EQ(JsonArrayLines(trees.out).size(), 1u) << trees.err;
    EXPECT_EQ(JsonArrayLines(savedTrees.out), JsonArrayLines(trees.out))
        << "objects, matrices, switches, geometry, selections, tags, caches and the active "
           "objects";
}

TEST_F(DocumentFormatTest, APolygonObjectsUvwTagWithoutRecordsHasOneZeroRecordPerPolygon)
{
    const std::string saved = (dir_ / "saved.json").string();
    const RunnerOutput run = Run({WriteScene(R"({"objects": [
        {"type": "polygon", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
         "polygons": [[0, 1, 2, 3], [0, 2, 3]], "tags": [{"type": "uvw"}]}]})")
                                      .string(),
                                  "--save", saved});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(ReadWholeFile(saved));
    const nlohmann::json zero =
        nlohmann::json::parse("[[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]]");
    // The second polygon is a triangle, yet its record has four corners like the quad's, so the
    // same zero value is expected twice.
    EXPECT_EQ(doc["objects"][0]["tags"][0]["uvw"], nlohmann::json::array({zero, zero}));
}

TEST_F(DocumentFormatTest, SelectionsAreWrittenAfterThePolygonsWhenTheySelectSomething)
{
    const std::string saved = (dir_ / "saved.json").string();
    const RunnerOutput run = Run({WriteScene(R"({"objects": [
        {"type": "polygon", "name": "Marked", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]],
         "polygons": [[0, 1, 2]], "point_selection": [2, 0], "polygon_selection": [0]},
        {"type": "polygon", "name": "Plain", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]],
         "polygons": [[0, 1, 2]], "edge_selection": []}]})")
                                      .string(),
                                  "--save", saved});
    ASSERT_EQ(run.status, 0) << run.err;
    // The order of the members is what is tested here, so the file is read into the ordered type;
    // the plain one would return the keys in alphabetical order whatever the file says.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(ReadWholeFile(saved));
    // Lists an object's member names in file order, so that one comparison covers which members
    // are there and where they stand.
    const auto keys = [](const nlohmann::ordered_json& entry)
    {
        std::vector<std::string> names;
        for (const auto& member : entry.items())
            names.push_back(member.key());
        return names;
    };
    const nlohmann::ordered_json& marked = doc["objects"][0];
    // Marked has no edge selection, so nothing is written between its point and polygon
    // selections.
    EXPECT_EQ(keys(marked), (std::vector<std::string>{"type", "ref", "name", "matrix", "enabled",
                                                      "points", "polygons", "point_selection",
                                                      "polygon_selection", "params"}));
    EXPECT_EQ(marked["point_selection"], nlohmann::json::parse("[0, 2]")) << "in rising order";
    EXPECT_EQ(marked["polygon_selection"], nlohmann::json::parse("[0]"));
    // Plain was given an empty edge selection, which must leave no trace, not even an empty list.
    EXPECT_EQ(keys(doc["objects"][1]),
              (std::vector<std::string>{"type", "ref", "name", "matrix", "enabled", "points",
                                        "polygons", "params"}))
        << "no selection, no member";
}

TEST_F(DocumentFormatTest, LinksAndTheActiveObjectsGoByRef)
{
    const std::string saved = (dir_ / "saved.json").string();
    ASSERT_EQ(Run({WriteScene(kRichScene).string(), "--save", saved}).status, 0);
    const nlohmann::json doc = nlohmann::json::parse(ReadWholeFile(saved));
    std::vector<int> refs;
    // A working copy of the top-level objects, into which the loop below puts the children so that
    // the whole tree ends up in one flat list.
    std::vector<nlohmann::json> objects = doc["objects"];
    // The list grows while it is walked, so the size is read again on each pass. Children go in
    // directly after their parent: at Patch, index 2, its four move in at 3 to 6 and push Rail to
    // 7 and Floor to 8, which gives them refs 8 and 9.
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        // A copy, because the insert below may move the vector's elements and leave a reference to
        // this one dangling.
        const nlohmann::json op = objects[i];
        refs.push_back(op["ref"]);
        // Objects without children may lack the member, so an empty array stands in and the insert
        // adds nothing.
        const nlohmann::json children = op.value("children", nlohmann::json::array());
        objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(),
                       children.end());
    }
    EXPECT_EQ(refs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "in tree order";
    const nlohmann::json& values = doc["objects"][0]["params"];
    // The scene linked by name and number; the file holds the ref instead. In tree order Patch is
    // 3, S0 is 4 and S1 is 5, so the Instance named Twin is 6.
    EXPECT_EQ(values["20"], nlohmann::json::parse(R"({"link": {"ref": 6}})")) << "Twin#2";
    EXPECT_EQ(values["21"], nlohmann::json::parse(R"({"link": null})"));
    // An object may link to itself: this is the first object's own ref.
    EXPECT_EQ(values["22"], nlohmann::json::parse(R"({"link": {"ref": 1}})"));
    // The Instance's "link" in the scene ends up as its parameter 1001. Rail comes later in the
    // tree than the Instance, so a ref can point forward to an object that has not been read yet.
    EXPECT_EQ(doc["objects"][2]["children"][2]["params"]["1001"],
              nlohmann::json::parse(R"({"link": {"ref": 8}})"))
        << "the Instance's link";
    // The active objects keep the order in which the scene listed them, Floor, Twin#2, Patch, and
    // are not sorted into tree order.
    EXPECT_EQ(doc["active"], nlohmann::json::parse(R"([{"ref": 9}, {"ref": 6}, {"ref": 3}])"));
    EXPECT_EQ(doc["tool"], 1011573);
    // The scene gives the angle as 40 degrees and the tag stores about 0.698 under 1002. The
    // tolerance only allows for rounding in the conversion.
    EXPECT_NEAR(doc["objects"][0]["tags"][0]["params"]["1002"]["float"].get<double>(),
                40.0 * 3.14159265358979323846 / 180.0, 1e-15)
        << "the Phong angle in radians";
}

TEST_F(DocumentFormatTest, ASavedDocumentsObjectsHoldExactlyTheirParams)
{
    // Both scenes share this text, so the "document" member is the only thing that can make their
    // results differ.
    const char* objects = R"([
        {"type": "corvella", "name": "Patch", "params": {"1000": {"int": 3}}},
        {"type": "spline", "name": "Curve", "points": [[0, 0, 0], [1, 0, 0]],
         "params": {"7": {"int": 1}}}])";
    const std::string plain = std::string(R"({"objects": )") + objects + "}";
    const std::string saved = std::string(R"({"document": 1, "objects": )") + objects + "}";
    // Runs one scene and returns two lines, Patch's values first and then Curve's, as the options
    // are ordered.
    const auto params = [this](const std::string& scene)
    {
        const RunnerOutput run =
            Run({WriteScene(scene).string(), "--params", "Patch", "--params", "Curve"});
        EXPECT_EQ(run.status, 0) << run.err;
        return JsonLines(run.out);
    };
    const std::vector<nlohmann::json> fromPlain = params(plain);
    const std::vector<nlohmann::json> fromSaved = params(saved);
    // The sizes are asserted because the checks below index both lists, which would be undefined
    // behaviour on a short one.
    ASSERT_EQ(fromPlain.size(), 2u);
    ASSERT_EQ(fromSaved.size(), 2u);
    // The params lines print the bare value, without the type that the scene wraps around it.
    EXPECT_EQ(fromSaved[0]["1000"], 3);
    EXPECT_TRUE(fromPlain[0].contains("1005")) << "a new object has its initial values";
    EXPECT_FALSE(fromSaved[0].contains("1005")) << "a stored one only what it stored";
    // The plain spline starts with 1000 and 1002 at 0 and gets 7 on top; the saved one below must
    // show 7 alone, so no defaults are filled in.
    EXPECT_EQ(fromPlain[1], nlohmann::json::parse(R"({"1000": 0, "1002": 0, "7": 1})"));
    EXPECT_EQ(fromSaved[1], nlohmann::json::parse(R"({"7": 1})"));
}

TEST_F(DocumentFormatTest, TypedValuesReadBackUnderIdsNoDescriptionDeclares)
{
    // What a cage stores: its joints in a nested container, its patch count and per-patch
    // switches, and the stamp in a child spline, none of them in a description when read.
    const char* objects = R"([
        {"type": "corvella", "name": "Holder", "params": {
            "2990": {"container": {"1000": {"int": 1}, "1001": {"int": 1}, "1002": {"int": 0},
                                   "1003": {"int": -1}, "1004": {"float": 0.1},
                                   "1005": {"vector": [1, 2, 3]}}},
            "2999": {"int": 2}, "3150": {"bool": true}, "3151": {"bool": false}}},
        {"type": "spline", "name": "Edge", "points": [[0, 0, 0], [1, 0, 0]],
         "params": {"2000": {"int": -123456789}}}])";
    // Marked as a saved document, so the objects hold just these values and no initial ones.
    const std::string scene = std::string(R"({"document": 1, "objects": )") + objects + "}";
    const std::string saved = (dir_ / "saved.json").string();
    const RunnerOutput run = Run(
        {WriteScene(scene).string(), "--params", "Holder", "--params", "Edge", "--save", saved});
    // Stops here on failure, since both the printed lines and the saved file come from this one
    // run.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> read = JsonLines(run.out);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]["2990"]["1005"], nlohmann::json::parse("[1, 2, 3]"));
    // Compared exactly, without a tolerance: the float has to come through reading and printing as
    // the same number.
    EXPECT_EQ(read[0]["2990"]["1004"], 0.1);
    EXPECT_EQ(read[0]["2999"], 2);
    // A bool is held as an integer: true is printed as 1 here, and false is saved as an int of 0
    // below.
    EXPECT_EQ(read[0]["3150"], 1);
    EXPECT_EQ(read[1]["2000"], -123456789);
    const nlohmann::json doc = nlohmann::json::parse(ReadWholeFile(saved));
    // The type has to survive inside the nested container too, where -1 also shows that the sign
    // is kept.
    EXPECT_EQ(doc["objects"][0]["params"]["2990"]["container"]["1003"],
              nlohmann::json::parse(R"({"int": -1})"));
    EXPECT_EQ(doc["objects"][0]["params"]["3151"], nlohmann::json::parse(R"({"int": 0})"));
    EXPECT_EQ(doc["objects"][1]["params"]["2000"], nlohmann::json::parse(R"({"int": -123456789})"));
}

// The patch object answers message 13 by removing its one-shot hints and writing its version
// text; without borders it builds nothing that would touch them.
TEST_F(DocumentFormatTest, ObjectsGetTheLoadedMessageAfterASavedDocumentIsRead)
{
    // Both values are ones that the message changes: 3500 is a hint that it removes and 999 is the
    // version text that it overwrites. Each therefore shows whether the message arrived.
    const char* patch = R"([{"type": "corvella", "name": "P",
                            "params": {"999": {"string": "old"}, "3500": {"float": 0.25}}}])";
    struct Case
    {
        const char* label;
        std::string scene;
        bool loaded;
    };
    // The last row starts from a plain scene and still expects the message, because reload puts
    // the document through a save and a read.
    const Case cases[] = {
        {"a plain scene", std::string(R"({"objects": )") + patch + "}", false},
        {"a saved document", std::string(R"({"document": 1, "objects": )") + patch + "}", true},
        {"a reload", std::string(R"({"objects": )") + patch + R"(, "actions": [{"reload": true}]})",
         true},
    };
    for (const Case& c : cases)
    {
        // Adds the row's label to each failure reported in this pass of the loop.
        SCOPED_TRACE(c.label);
        const RunnerOutput run = Run({WriteScene(c.scene).string(), "--params", "P"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json params = JsonLines(run.out).at(0);
        // The hint must be gone exactly when the message was sent; in the plain scene it has to
        // survive the run.
        EXPECT_EQ(params.contains("3500"), !c.loaded);
        // This is the full version text the object writes, so a change of version has to be made
        // here as well.
        EXPECT_EQ(params["999"], c.loaded ? "Corvella 3.04.0" : "old");
    }
}

// A message starts with the path to the faulty value: members joined by dots and list positions in
// brackets, counted from 0. In the edge row, 3 is accepted and 8 is not, so the path ends in [1];
// two polygons have four edges each, which makes 7 the highest index, triangles included.
TEST_F(DocumentFormatTest, MalformedDocumentsAreBadInputAtTheirPlace)
{
    struct Case
    {
        const char* scene;
        const char* message;
    };
    // Some rows turn on the kind of object. A UVW tag without records is an error on a null,
    // though a polygon object fills them in with zeros, and a selection is an unknown key on a
    // spline, even an empty one.
    const Case cases[] = {
        {R"({"document": 2})", "document: unknown document format 2"},
        {R"({"objects": [{"type": "null", "ref": 0}]})",
         "objects[0].ref: expected a ref of 1 or more, found 0"},
        {R"({"objects": [{"type": "null", "ref": 1}, {"type": "null", "ref": 1}]})",
         "objects[1].ref: another object has ref 1 already"},
        {R"({"objects": [{"type": "instance", "link": {"ref": 4}}]})",
         "objects[0].link: no object has ref 4"},
        {R"({"objects": [{"type": "null", "params": {"1": {"link": {"ref": "a"}}}}]})",
         "objects[0].params.1.link.ref: expected an integer"},
        {R"({"objects": [{"type": "null", "ref": 1}], "active": [{"ref": 2}]})",
         "active[0]: no object has ref 2"},
        {R"({"objects": [], "active": [{"name": "A"}]})",
         "active[0]: expected an object's name or {\"ref\": N}"},
        {R"({"objects": [{"type": "null", "enabled": 0}]})",
         "objects[0].enabled: expected true or false"},
        {R"({"objects": [{"type": "null", "params": {"1": {"curve": {"range": [0, 1]}}}}]})",
         "objects[0].params.1.curve.range: expected [xmin, xmax, xsteps, ymin, ymax, ysteps]"},
        {R"({"objects": [{"type": "null", "params": {"1": {"curve": {"knots": [{"flags": 1}]}}}}]})",
         "objects[0].params.1.curve.knots[0]: missing \"pos\""},
        {R"({"objects": [{"type": "null", "params": {"1": {"curve": {"knots": [{"pos": [0, 0, 0], "x": 1}]}}}}]})",
         "objects[0].params.1.curve.knots[0].x: unknown key"},
        {R"({"objects": [{"type": "polygon", "points": [], "polygons": [],
                          "tags": [{"type": "uvw", "uvw": [[[0, 0, 0]]]}]}]})",
         "objects[0].tags[0].uvw[0]: expected the four corners"},
        {R"({"objects": [{"type": "null", "tags": [{"type": "uvw"}]}]})",
         "objects[0].tags[0]: missing \"uvw\""},
        {R"({"objects": [{"type": "polygon", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]],
                          "polygons": [[0, 1, 2], [2, 1, 0]], "edge_selection": [3, 8]}]})",
         "objects[0].edge_selection[1]: edge index 8 is out of range (8 edges of 2 polygons)"},
        {R"({"objects": [{"type": "polygon", "points": [], "polygons": [],
                          "polygon_selection": [0]}]})",
         "objects[0].polygon_selection[0]: polygon index 0 is out of range (0 polygons)"},
        {R"({"objects": [{"type": "polygon", "points": [[0, 0, 0], [1, 0, 0]], "polygons": [],
                          "point_selection": [-1]}]})",
         "objects[0].point_selection[0]: point index -1 is out of range (2 points)"},
        {R"({"objects": [{"type": "polygon", "points": [], "polygons": [],
                          "point_selection": {"0": true}}]})",
         "objects[0].point_selection: expected an array"},
        {R"({"objects": [{"type": "polygon", "points": [[0, 0, 0], [1, 0, 0]], "polygons": [],
                          "point_selection": [0.5]}]})",
         "objects[0].point_selection[0]: expected an integer"},
        {R"({"objects": [{"type": "spline", "points": [], "point_selection": []}]})",
         "objects[0].point_selection: unknown key"},
        {R"({"objects": [{"type": "null", "tags": [{"type": "phong", "params": {"1001": null}}]}]})",
         "objects[0].tags[0].params.1001: expected a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        // No option is given, so the error has to come from reading the scene alone.
        const RunnerOutput run = Run({WriteScene(c.scene).string()});
        EXPECT_EQ(run.status, kExitBadInput);
        // The message must follow the file's name directly, which ties the path to the start of
        // the document; text before or after it is allowed.
        EXPECT_NE(run.err.find(std::string("scene.json: ") + c.message), std::string::npos)
            << run.err;
    }
}

} // namespace
