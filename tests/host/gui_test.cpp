// Dialog gadgets: a layout from a dialog resource, what each gadget shows and keeps within its
// range, and the user's changes that reach the dialog's Command.
#include "plugin_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Lays a dialog out from a resource and drives its gadgets from both sides: through the setters
// and getters a plug-in calls, and through HostChangeGadget, which plays the user. The fixture
// loads the resources from a plug-in folder first and lays out the panel second, because the
// layout is looked up by id in those resources. An accepted user change is fitted to the gadget's
// range and then handed to Command, where the dialog records it for the tests to compare. The last
// test writes faulty resources of its own.
constexpr Int32 kSelectToolDialog = 10300;

// Loads a dialog resource and records each Command.
class PanelDialog : public SubDialog
{
  public:
    explicit PanelDialog(Int32 resource) : resource_(resource) {}
    // Passes the loader's result on, so a resource that can't be loaded makes the whole layout
    // fail.
    Bool CreateLayout() override { return LoadDialogResource(resource_, nullptr, 0); }
    Bool Command(Int32 id, const BaseContainer& msg) override
    {
        // Copies the fields out of the message, because the tests look at them long after this
        // call has returned.
        commands.push_back(
            {id, msg.GetId(), msg.GetInt32(BFM_ACTION_ID), msg.GetData(BFM_ACTION_VALUE)});
        return true;
    }

    struct Received
    {
        Int32 id, msgId, actionId;
        GeData value;
    };
    std::vector<Received> commands;

  private:
    Int32 resource_;
};

class DialogGadgetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
        ASSERT_TRUE(dialog.HostLayOutPanel());
    }
    // Runs before the members are destroyed, so the resource is freed while the dialog and the
    // folder still exist.
    void TearDown() override { resource.Free(); }

    TestPluginFolder folder{};
    GeResource resource;
    PanelDialog dialog{kSelectToolDialog};
};

} // namespace

TEST_F(DialogGadgetTest, TheSelectToolPanelHasItsSixGadgets)
{
    struct Expected
    {
        Int32 id, type;
    };
    // The order is part of the check: 10208 stands before 10205, so a list sorted by id would not
    // match.
    const std::vector<Expected> expected = {{10200, DTYPE_LONG}, {10202, DTYPE_LONG},
                                            {10208, DTYPE_BOOL}, {10205, DTYPE_BOOL},
                                            {10206, DTYPE_LONG}, {10207, DTYPE_STRING}};
    const std::vector<GadgetRecord>& gadgets = dialog.GetGadgets();
    ASSERT_EQ(gadgets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(gadgets[i].id, expected[i].id);
        EXPECT_EQ(gadgets[i].type, expected[i].type);
        EXPECT_TRUE(gadgets[i].name.IsPopulated());
    }
    // Each variable starts with something other than the expected value, so a getter that reports
    // success without writing is caught.
    Int32 number = -1;
    String text = "x";
    Bool on = true;
    EXPECT_TRUE(dialog.GetInt32(10200, number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(dialog.GetString(10207, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(dialog.GetBool(10205, on));
    EXPECT_FALSE(on);
}

TEST_F(DialogGadgetTest, SettersAndGettersKeepToTheGadgetsKind)
{
    EXPECT_TRUE(dialog.SetBool(10205, true));
    EXPECT_TRUE(dialog.SetString(10207, ">"));
    Bool on = false;
    String text;
    Int32 number = 7;
    EXPECT_TRUE(dialog.GetBool(10205, on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(dialog.GetString(10207, text));
    EXPECT_EQ(text, String(">"));

    EXPECT_FALSE(dialog.SetInt32(10205, 1));
    EXPECT_FALSE(dialog.SetBool(10200, true));
    EXPECT_FALSE(dialog.SetString(10200, "1"));
    EXPECT_FALSE(dialog.SetInt32(99, 1));
    EXPECT_FALSE(dialog.GetInt32(10207, number));
    EXPECT_FALSE(dialog.GetBool(99, on));
    // Still the 7 from above: a refused getter leaves the caller's variable as it was.
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(dialog.SetInt32(10200, 5, 10, 1)); // no range
}

TEST_F(DialogGadgetTest, AnInt32GadgetKeepsEveryValueWithinItsRange)
{
    struct Case
    {
        Int32 set, typed, shown;
    };
    // The range is 1 to 128 in each row. Setting 200 shows 128 and setting -3 shows 1; typing 129
    // then gives 128, and typing 0 or -5 gives 1.
    const Case cases[] = {{8, 12, 12},   {8, 0, 1},       {8, -5, 1},
                          {8, 129, 128}, {200, 128, 128}, {-3, 1, 1}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(dialog.SetInt32(10200, c.set, 1, 128, 1, false, kInt32Min, kInt32Max));
        Int32 shown = 0;
        dialog.GetInt32(10200, shown);
        EXPECT_EQ(shown, std::clamp(c.set, 1, 128)) << c.set;
        ASSERT_TRUE(dialog.HostChangeGadget(10200, GeData(c.typed)));
        dialog.GetInt32(10200, shown);
        EXPECT_EQ(shown, c.shown) << c.typed;
    }
    // Without a range set, any Int32 is kept.
    for (const Int32 typed : {kInt32Min, -1, 0, kInt32Max})
    {
        ASSERT_TRUE(dialog.HostChangeGadget(10206, GeData(typed)));
        Int32 shown = 0;
        dialog.GetInt32(10206, shown);
        EXPECT_EQ(shown, typed);
    }
}

TEST_F(DialogGadgetTest, EachChangeReachesCommandWithWhatTheGadgetShows)
{
    dialog.SetInt32(10202, 8, 1, 128);
    ASSERT_TRUE(dialog.HostChangeGadget(10202, GeData(Int32{500})));
    ASSERT_TRUE(dialog.HostChangeGadget(10208, GeData(true)));
    ASSERT_TRUE(dialog.HostChangeGadget(10207, GeData(String("ab"))));
    ASSERT_EQ(dialog.commands.size(), 3u);
    EXPECT_EQ(dialog.commands[0].id, 10202);
    EXPECT_EQ(dialog.commands[0].msgId, BFM_ACTION);
    EXPECT_EQ(dialog.commands[0].actionId, 10202);
    // The typed 500 was cut to the maximum of 128 before Command was called.
    EXPECT_EQ(dialog.commands[0].value.GetInt32(), 128);
    // The change of a bool gadget reads as the integer 1.
    EXPECT_EQ(dialog.commands[1].value.GetInt32(), 1);
    EXPECT_EQ(dialog.commands[2].value.GetString(), String("ab"));
}

TEST_F(DialogGadgetTest, AChangeOfTheWrongTypeOrAnUnknownGadgetIsRefused)
{
    EXPECT_FALSE(dialog.HostChangeGadget(10200, GeData(String("12"))));
    // Even a float with a whole value is refused; it is not converted to an integer.
    EXPECT_FALSE(dialog.HostChangeGadget(10200, GeData(12.0)));
    EXPECT_FALSE(dialog.HostChangeGadget(10205, GeData(String("true"))));
    EXPECT_FALSE(dialog.HostChangeGadget(10207, GeData(Int32{1})));
    // The panel has no gadget 10201, although its neighbours 10200 and 10202 exist.
    EXPECT_FALSE(dialog.HostChangeGadget(10201, GeData(Int32{1})));
    EXPECT_TRUE(dialog.commands.empty());
}

TEST(DialogResourceTest, AMissingOrBrokenResourceLoadsNothing)
{
    TestPluginFolder folder;
    // Three ways to fail: 500 has a gadget type the loader refuses, 501 carries an id that differs
    // from its file name, and 502 has no file at all.
    folder.WriteFile("res/dialogs/500.json",
                     R"({"id": 500, "gadgets": [{"id": 1, "type": "float"}]})");
    folder.WriteFile("res/dialogs/501.json", R"({"id": 9, "gadgets": []})");
    GeResource resource;
    ASSERT_TRUE(resource.Init(Filename(String((folder.Path() / "res").string()))));
    // Drops earlier output, so the line count below covers these three loads alone.
    HostClearConsole();
    for (const Int32 id : {500, 501, 502})
    {
        PanelDialog dialog(id);
        EXPECT_FALSE(dialog.HostLayOutPanel()) << id;
        EXPECT_TRUE(dialog.GetGadgets().empty());
    }
    const std::vector<String> lines = HostConsoleLines();
    // Three failures but two lines: the missing 502 is refused without a message.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].ToUtf8().find("500.json: gadget 0:"), std::string::npos)
        << lines[0].ToUtf8();
    EXPECT_NE(lines[1].ToUtf8().find("501.json: needs the \"id\" 501"), std::string::npos);
    resource.Free();
}
