// The update service through the runner: the start-up query, the update button's caption and
// press, the download, and the install at the last end, on a copy of the built plug-in folder.
#include "runner_fixture.h"
#include "support/test_server.h"
#include "support/update_settings.h"
#include "support/zip_maker.h"

#include "support/test_replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace
{

#if defined(CORVELLA_WINDOWS)
// The path differs by platform. The test serves the archive there and then checks that the plug-in
// asked for this very path.
const std::string kDownloadPath = "/php/download_update-cv25";
#else
const std::string kDownloadPath = "/php/download_update-cv2023";
#endif
// A run of this scene does nothing but start, load the patch and quit, for what happens without a
// press.
const std::string kPatchScene = R"({"objects": [{"type": "corvella", "name": "Patch"}]})";
// The same patch, followed by a press of its update button, the parameter 1003.
const std::string kPress = R"({"objects": [{"type": "corvella", "name": "Patch"}],
                               "actions": [{"press": "Patch", "id": 1003}]})";

// Each test has its own server and its own copy of the plug-in folder. The server's replies are
// set before a run, and the run's output, the requests and the files in the folder are looked at
// after it. Several runs in one test share the folder, so a later start finds what an earlier one
// left.
class UpdateRunTest : public RunnerFixture
{
  protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        // A fatal failure in SetUp keeps the test's body from running, so the tests can rely on
        // the certificates and a running server.
        ASSERT_FALSE(certificates.caFile.empty()) << "openssl made no test certificates";
        ASSERT_TRUE(server.Running());
        plugin = dir_ / "plugin";
        // The tests add archives to the folder and let the plug-in replace its own library, which
        // must not happen to the built folder that other tests load.
        std::filesystem::copy(CORVELLA_PLUGIN_DIR, plugin,
                              std::filesystem::copy_options::recursive);
    }

    RunnerOutput RunPlugin(const std::string& scene, std::vector<std::string> args = {})
    {
        // The command is put together here so that --plugin names the copy.
        std::vector<std::string> command = {CORVELLA_RUNNER, "--plugin", plugin.string(),
                                            WriteScene(scene).string()};
        command.insert(command.end(), args.begin(), args.end());
        return RunProgram(command, dir_);
    }

    // The update button as --describe shows it.
    static nlohmann::json UpdateButton(const RunnerOutput& run)
    {
        // Without a button the result is a null value, on which value() throws, so a test that
        // asks for its caption or state fails. The callers pass as default the opposite of what
        // they expect, so a missing key fails as well.
        for (const nlohmann::json& line : JsonArrayLines(run.out))
            for (const nlohmann::json& element : line)
                if (element.value("id", 0) == 1003)
                    return element;
        return nlohmann::json();
    }

    // The host's event lines ("[kind] text"), in order.
    static std::vector<std::string> Events(const RunnerOutput& run)
    {
        std::vector<std::string> events;
        std::istringstream lines(run.out);
        // Other output, such as the lines of --describe, is left out. The tests can therefore
        // compare the whole list, and an event they do not expect fails them.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("[pointer]", 0) == 0 || line.rfind("[message]", 0) == 0 ||
                line.rfind("[browser]", 0) == 0 || line.rfind("[log]", 0) == 0)
                events.push_back(line);
        return events;
    }

    std::string PluginFile(const std::string& name) const { return ReadWholeFile(plugin / name); }
    bool PluginHas(const std::string& name) const { return std::filesystem::exists(plugin / name); }

    // The order of these members matters, as they are built from top to bottom: the server needs
    // the certificates, and the settings need the server's address. They are destroyed in reverse,
    // so the settings go before the server does.
    const TestCertificates& certificates = TestCertificates::Get();
    TestHttpServer server{certificates.serverCert, certificates.serverKey};
    ScopedUpdateSettings settings{server.Authority(), certificates.caFile};
    std::filesystem::path plugin;
};

TEST_F(UpdateRunTest, ADownloadIsFetchedOnPressAndInstalledAtTheEnd)
{
    // The library is read before the run, because the install replaces the file.
    const std::string library = PluginFile(CORVELLA_LIBRARY_NAME);
    ASSERT_FALSE(library.empty());
    const std::string archivePath = (dir_ / "update.zip").string();
    // The new library is the built one, so the next start loads it.
    ASSERT_TRUE(MakeZip(archivePath, {{CORVELLA_LIBRARY_NAME, library},
                                      {"res/new/", "", kZipFolderAttributes},
                                      {"res/new/readme.txt", "new in 3.10.0"}}));
    const std::string archive = ReadWholeFile(archivePath);
    server.Serve(
        "/php/checkupdate.php",
        Reply(200, {"3.10.0|download size=" + std::to_string(archive.size()) + "&data=x"}));
    // The reply goes on after the archive, beyond the size that the query announced. The update
    // must install all the same.
    server.Serve(kDownloadPath, Reply(200, {archive, "and more"}));

    const RunnerOutput run = RunPlugin(kPress, {"--describe", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json button = UpdateButton(run);
    EXPECT_EQ(button.value("name", ""), "Download update 3.10.0");
    EXPECT_FALSE(button.value("hidden", true));
    // Nothing in the list tells of the install itself, only of the download and the two pointer
    // changes around it.
    EXPECT_EQ(Events(run),
              (std::vector<std::string>{"[pointer] 3",
                                        "[message] The update has been downloaded. It is "
                                        "installed when the application quits.",
                                        "[pointer] 2"}));
    // The first request is the query at the start, the second the download that the press asks
    // for.
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].target, kDownloadPath);
    // Installed at the end.
    EXPECT_FALSE(PluginHas("update.zip"));
    // The library that was in use is kept as temp.dat beside the new one. Both have the same bytes
    // here, so these two lines show that the files are there and complete; the readme, which only
    // the archive holds, shows that it was unpacked.
    EXPECT_EQ(PluginFile("temp.dat"), library);
    EXPECT_EQ(PluginFile(CORVELLA_LIBRARY_NAME), library);
    EXPECT_EQ(PluginFile("res/new/readme.txt"), "new in 3.10.0");

    // The next start runs the new library and deletes the old one.
    server.Serve("/php/checkupdate.php", Reply(404, {}));
    // This run uses the same plug-in folder, now with the installed library. The query is answered
    // with 404, so there is no update to offer and the button is hidden.
    const RunnerOutput next = RunPlugin(kPatchScene, {"--describe", "Patch"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(PluginHas("temp.dat"));
    EXPECT_TRUE(UpdateButton(next).value("hidden", false));
}

TEST_F(UpdateRunTest, AWebPageOpensInTheBrowser)
{
    // The text after the bar decides what a press does: here it is an address instead of a
    // download with its size, so the page is opened and no archive is stored.
    server.Serve("/php/checkupdate.php", Reply(200, {"3.10.0|https://example.com/news"}));
    const RunnerOutput run = RunPlugin(kPress, {"--describe", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(UpdateButton(run).value("name", ""), "Update 3.10.0 available (web page)");
    EXPECT_EQ(Events(run), std::vector<std::string>{"[browser] https://example.com/news"});
    EXPECT_FALSE(PluginHas("update.zip"));
}

TEST_F(UpdateRunTest, HostsWithoutAnInterfaceLeaveTheArchive)
{
    // The archive is in place before the first start, as if an earlier run had downloaded it.
    ASSERT_TRUE(MakeZip((plugin / "update.zip").string(), {{CORVELLA_LIBRARY_NAME, "x"}}));
    server.Serve("/php/checkupdate.php", Reply(404, {}));
    for (const char* edition : {"4", "5", "11"})
    {
        SCOPED_TRACE(edition);
        const RunnerOutput run = RunPlugin(kPatchScene, {"--edition", edition});
        ASSERT_EQ(run.status, 0) << run.err;
        // The archive also has to survive for the next round, since the three editions run on the
        // same folder.
        EXPECT_TRUE(PluginHas("update.zip"));
        EXPECT_FALSE(PluginHas("temp.dat"));
    }
}

TEST_F(UpdateRunTest, WithoutAServerThereIsNoButtonAndNoRequest)
{
    // This replaces the server setting of the fixture for the rest of the test. The fixture's
    // server itself keeps running, so its empty list of requests shows that none was sent.
    ScopedEnvironment noServer("CORVELLA_UPDATE_SERVER", std::string());
    const RunnerOutput run = RunPlugin(kPress, {"--describe", "Patch"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(UpdateButton(run).value("hidden", false));
    // The scene still presses the button, and the press has to pass without a message, a browser
    // page or a log line.
    EXPECT_TRUE(Events(run).empty());
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
