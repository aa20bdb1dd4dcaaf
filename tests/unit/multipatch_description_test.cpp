// MultiPatch's description with the run-time entries of holes and seams.
#include "host_ptrs.h"
#include "plugin_folder.h"

#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Checks the description entries that a MultiPatch adds at run time for its holes and seams. The
// fixture prepares a plug-in folder, loads the plug-in from it and inserts a MultiPatch into the
// active document. No build runs: the tests write counts, point numbers and border links straight
// into the object's container, as if a build had recorded them, then call GetDDescription and
// search the resulting elements. Hole i has id 3000 + i; seam s has a checkbox at 5000 + 8 * s and
// its two sliders on the next two ids.
constexpr Int32 kPercentUnit = 1718641524;

const Description::Element* FindElement(const Description& description, Int32 id)
{
    // Compares the first level of the id only and returns the first match, or nullptr when there
    // is none. The pointer leads into the description's own list, so it holds only while that list
    // is unchanged.
    for (const Description::Element& e : description.GetElements())
        if (e.id[0].id == id)
            return &e;
    return nullptr;
}

class MultiPatchDescriptionTest : public ::testing::Test
{
  protected:
    // With brokenSeamGroup the seams' group of the plug-in folder's description is spoilt.
    explicit MultiPatchDescriptionTest(Bool brokenSeamGroup = false)
        : folder(Folder(brokenSeamGroup)),
          plugin(std::make_unique<LoadedPlugin>(folder->AsFilename()))
    {
        SetActiveDocument(&doc);
    }
    // The active document is cleared before the member doc is destroyed, or the host would keep a
    // pointer to a dead document.
    ~MultiPatchDescriptionTest() override { SetActiveDocument(nullptr); }

    void SetUp() override
    {
        // The plug-in must have started before the next line can allocate its object type. The
        // ASSERT macros return from the function they stand in, which a constructor does not
        // allow, so these steps are in SetUp.
        ASSERT_EQ(plugin->startAnswer, 1);
        group = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
        ASSERT_NE(group, nullptr);
        doc.InsertObject(group, nullptr, nullptr);
    }

    // Static because the constructor calls it while the members are still being initialised.
    static std::unique_ptr<TestPluginFolder> Folder(Bool brokenSeamGroup)
    {
        auto folder = std::make_unique<TestPluginFolder>();
        if (!brokenSeamGroup)
            return folder;
        const std::string file = "res/description/Omultipatch.json";
        std::ifstream in(folder->Path() / file);
        std::stringstream text;
        text << in.rdbuf();
        std::string json = text.str();
        const size_t seams = json.find("\"id\": 10103");
        // Looks for the first quoted group type after the seams' id. When the id was not found,
        // npos is passed on, so one test below covers both failures.
        const size_t type = seams == std::string::npos ? seams : json.find("\"group\"", seams);
        if (type == std::string::npos)
        {
            // The function returns a value, so it records the failure without leaving and hands
            // back the folder unspoilt.
            ADD_FAILURE() << "no seams group in " << file;
            return folder;
        }
        // The 7 is the length of the word group with its two quotes. The file must be rewritten
        // before the plug-in is loaded, since loading is what reads the folder.
        json.replace(type, 7, "\"bool\"");
        folder->WriteFile(file, json);
        return folder;
    }

    BaseContainer& Settings() { return *group->GetDataInstance(); }
    // A seam record s whose border child is a new Null in doc (or none) with n welded points.
    void RecordSeam(Int32 s, Int32 n, Bool withBorder = true)
    {
        // Writes only the record. The caller sets MULTIPATCH_SEAM_COUNT itself, so a test can also
        // leave records beyond the count or gaps below it.
        Settings().SetInt32(MultiPatchSeamId(MULTIPATCH_SEAM_POINTS, s), n);
        if (!withBorder)
            return;
        BaseObject* border = BaseObject::Alloc(Onull);
        doc.InsertObject(border, nullptr, nullptr);
        Settings().SetLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, s), border);
    }
    Bool Describe(Description& description, Int32& flags)
    {
        // Calls the node data directly, so the returned answer and the flags are exactly what
        // GetDDescription left.
        return group->GetNodeData<MultiPatch>()->GetDDescription(group, &description, flags);
    }

    // The order of these members matters: the plug-in is loaded from the folder, so the folder
    // comes first. Destruction runs backwards, so doc frees its MultiPatch while the plug-in is
    // still loaded, and the folder goes last.
    std::unique_ptr<TestPluginFolder> folder;
    std::unique_ptr<LoadedPlugin> plugin;
    BaseDocument doc;
    BaseObject* group = nullptr;
};

} // namespace

TEST_F(MultiPatchDescriptionTest, OneCheckboxPerHoleOfTheLastBuild)
{
    Settings().SetInt32(MULTIPATCH_HOLE_COUNT, 12);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_EQ(flags & DESCFLAGS_DESC_LOADED, DESCFLAGS_DESC_LOADED);
    for (Int32 i = 0; i < 12; ++i)
    {
        const Description::Element* e = FindElement(description, 3000 + i);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->id, DescID(DescLevel(3000 + i, DTYPE_BOOL, 0))) << i;
        EXPECT_EQ(e->group, DescID(DescLevel(MULTIPATCH_GROUP_HOLES, 0, 0))) << i;
        EXPECT_EQ(e->settings.GetString(DESC_NAME), String::IntToString(i + 1)) << i;
        EXPECT_EQ(e->settings.GetInt32(DESC_DTYPE), DTYPE_BOOL) << i;
        EXPECT_FALSE(e->settings.GetBool(DESC_HIDE)) << i;
    }
    // With 12 holes the last id is 3011, named 12; nothing may follow it.
    EXPECT_EQ(FindElement(description, 3012), nullptr);
}

TEST_F(MultiPatchDescriptionTest, HolesPastTheCountStayHidden)
{
    Settings().SetInt32(MULTIPATCH_HOLE_COUNT, 3);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_FALSE(FindElement(description, 3002)->settings.GetBool(DESC_HIDE));
    // Id 3003 is present although only three holes are counted, but it is hidden. Testing for a
    // missing entry, as with 3012 above, would be wrong here.
    EXPECT_TRUE(FindElement(description, 3003)->settings.GetBool(DESC_HIDE));
}

TEST_F(MultiPatchDescriptionTest, SeamControlsWithTheirRangesAndStep)
{
    // The expected steps fit 0.5 divided by the point count, cut down to hundredths: 3 points give
    // 0.1666, so 0.16 and not 0.17, and 51 points give 0.0098, so 0. A count of zero or less gives
    // 0.1 in place of a division.
    const struct
    {
        Int32 points;
        Float step;
    } cases[] = {{1, 0.5}, {3, 0.16}, {50, 0.01}, {51, 0.0}, {60, 0.0}, {0, 0.1}, {-4, 0.1}};
    const Int32 count = static_cast<Int32>(std::size(cases));
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, count);
    for (Int32 s = 0; s < count; ++s)
        RecordSeam(s, cases[s].points);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    const DescID seams(DescLevel(MULTIPATCH_GROUP_SEAMS, 0, 0));
    for (Int32 s = 0; s < count; ++s)
    {
        const Description::Element* enable = FindElement(description, 5000 + 8 * s);
        ASSERT_NE(enable, nullptr) << s;
        EXPECT_EQ(enable->id, DescID(DescLevel(5000 + 8 * s, DTYPE_BOOL, 0)));
        EXPECT_EQ(enable->group, seams);
        EXPECT_EQ(enable->settings.GetString(DESC_NAME), String::IntToString(s + 1));
        EXPECT_EQ(enable->settings.GetInt32(DESC_DTYPE), DTYPE_BOOL);
        ASSERT_TRUE(enable->settings.Contains(DESC_DEFAULT));
        // Reading with true as the fallback means that a stored false is needed to pass.
        EXPECT_FALSE(enable->settings.GetBool(DESC_DEFAULT, true));

        const struct
        {
            Int32 id;
            const char* name;
            Float min, max, initial;
        } sliders[] = {{5001 + 8 * s, "Seam start", 0.0, 0.99, 0.0},
                       {5002 + 8 * s, "Seam end", 0.01, 1.0, 1.0}};
        for (const auto& slider : sliders)
        {
            const Description::Element* e = FindElement(description, slider.id);
            ASSERT_NE(e, nullptr) << slider.id;
            EXPECT_EQ(e->id, DescID(DescLevel(slider.id, DTYPE_REAL, 0)));
            EXPECT_EQ(e->group, seams);
            const BaseContainer& bc = e->settings;
            EXPECT_EQ(bc.GetString(DESC_NAME), String(slider.name)) << slider.id;
            EXPECT_EQ(bc.GetInt32(DESC_DTYPE), DTYPE_REAL);
            // The fallback of -1 keeps a missing entry from passing as the expected 0.
            EXPECT_EQ(bc.GetFloat(DESC_MIN, -1.0), slider.min) << slider.id;
            EXPECT_EQ(bc.GetFloat(DESC_MAX), slider.max) << slider.id;
            EXPECT_EQ(bc.GetFloat(DESC_DEFAULT, -1.0), slider.initial) << slider.id;
            // The step is the result of a calculation, so this comparison allows for rounding in
            // the last digits, unlike the exact ones around it.
            EXPECT_DOUBLE_EQ(bc.GetFloat(DESC_STEP, -1.0), cases[s].step) << slider.id;
            EXPECT_EQ(bc.GetInt32(DESC_UNIT), kPercentUnit);
            ASSERT_TRUE(bc.Contains(DESC_ANIMATE));
            EXPECT_EQ(bc.GetInt32(DESC_ANIMATE, -1), 0);
        }
    }
    EXPECT_EQ(FindElement(description, 5000 + 8 * count), nullptr);
}

TEST_F(MultiPatchDescriptionTest, NoControlsOnceTheBorderChildIsGone)
{
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 4);
    RecordSeam(0, 5);
    RecordSeam(1, 5);
    RecordSeam(2, 5, false);
    RecordSeam(3, 5);
    BaseObject* gone = Settings().GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, 1), &doc);
    // Freeing the child makes the stored link resolve to nothing, while the seam's other values
    // stay in the container.
    BaseObject::Free(gone);
    // A border child in a document the user does not work in counts as gone.
    BaseDocument other;
    BaseObject* elsewhere =
        Settings().GetObjectLink(MultiPatchSeamId(MULTIPATCH_SEAM_BORDER, 3), &doc);
    // The object has to leave doc before it can be inserted elsewhere. From then on the other
    // document owns it, and that one is not the active document.
    elsewhere->Remove();
    other.InsertObject(elsewhere, nullptr, nullptr);

    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    for (Int32 s = 0; s < 4; ++s)
        for (Int32 id : {5000, 5001, 5002})
            EXPECT_EQ(FindElement(description, id + 8 * s) != nullptr, s == 0) << s << " " << id;
    // The parameters stay until the next build.
    EXPECT_EQ(Settings().GetInt32(MultiPatchSeamId(MULTIPATCH_SEAM_POINTS, 1)), 5);
}

TEST_F(MultiPatchDescriptionTest, NumbersKeepTheirSeamAcrossGaps)
{
    // Seam 0 has no border and seam 1 has no record at all, so only index 2 gets controls. It
    // keeps id 5016 and the name 3; numbering the visible seams afresh would call it 1 and attach
    // the controls to another seam's values.
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 3);
    RecordSeam(0, 5, false);
    RecordSeam(2, 5);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_EQ(FindElement(description, 5000), nullptr);
    ASSERT_NE(FindElement(description, 5016), nullptr);
    EXPECT_EQ(FindElement(description, 5016)->settings.GetString(DESC_NAME), String("3"));
}

TEST_F(MultiPatchDescriptionTest, StoredCountsBeyondFiveHundredReadFiveHundred)
{
    Settings().SetInt32(MULTIPATCH_HOLE_COUNT, 1 << 30);
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 1 << 30);
    // Both records are complete, so only the limit of 500 can keep seam 500 out: 499 lands on id
    // 8992, while 9000 must be missing.
    RecordSeam(499, 5);
    RecordSeam(500, 5);
    Description description;
    Int32 flags = 0;
    ASSERT_TRUE(Describe(description, flags));
    EXPECT_NE(FindElement(description, 3499), nullptr);
    EXPECT_EQ(FindElement(description, 3500), nullptr);
    EXPECT_NE(FindElement(description, 5000 + 8 * 499), nullptr);
    EXPECT_EQ(FindElement(description, 5000 + 8 * 500), nullptr);
}

namespace
{

// A class of its own is needed because the base constructor loads the plug-in, so the description
// must be spoilt before any test body runs.
class MultiPatchBrokenDescriptionTest : public MultiPatchDescriptionTest
{
  protected:
    MultiPatchBrokenDescriptionTest() : MultiPatchDescriptionTest(true) {}
};

} // namespace

TEST_F(MultiPatchBrokenDescriptionTest, RefusedEntryAnswersFalseAndKeepsTheFlags)
{
    Settings().SetInt32(MULTIPATCH_HOLE_COUNT, 2);
    Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 1);
    RecordSeam(0, 5);
    Description description;
    Int32 flags = 0;
    EXPECT_FALSE(Describe(description, flags));
    // The loaded flag stays unset even though the hole entries were already added, so a caller
    // cannot take the partial description for a complete one.
    EXPECT_EQ(flags, 0);
    // The entries added before the refused one stay.
    EXPECT_FALSE(FindElement(description, 3001)->settings.GetBool(DESC_HIDE));
    EXPECT_EQ(FindElement(description, 5000), nullptr);
}

TEST(MultiPatchDescription, WithoutTheRegisteredDescriptionAnswersFalse)
{
    // Runs without the fixture, so no plug-in is loaded by this test. The node data is made by
    // hand and belongs to no node, which is why it is deleted at the end.
    NodeData* data = MultiPatch::Alloc();
    ASSERT_NE(data, nullptr);
    ObjectPtr node(BaseObject::Alloc(Onull));
    Description description;
    Int32 flags = 0;
    EXPECT_FALSE(data->GetDDescription(node.get(), &description, flags));
    EXPECT_EQ(flags, 0);
    DeleteObj(data);
}
