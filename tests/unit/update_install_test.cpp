// The install of a downloaded archive at the host's last end.
#include "updater/update_install.h"

#include "main/plugin_start.h"
#include "update_fixture.h"
#include "zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

#if defined(CORVELLA_WINDOWS)
// The library's file name differs by platform. The installer looks for this exact name both in the
// folder and in the archive.
const std::string kLibrary = "corvella.xdl64";
#else
const std::string kLibrary = "corvella.xlib";
#endif

// Puts an old library and an old resource file into the plug-in's folder. Their contents differ
// from those in the archives, so each test can tell which version is on disk.
class UpdateInstallTest : public UpdateFixture
{
  protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        folder.WriteFile(kLibrary, "old library");
        folder.WriteFile("res/old.txt", "old resource");
    }

    // Writes the archive under the name a download gets, and replaces one left by an earlier pass.
    void WriteArchive(const std::vector<ZipEntry>& entries)
    {
        ASSERT_TRUE(MakeZip((folder.Path() / "update.zip").string(), entries));
    }

    // Expects the folder as it was before an install: the old library, no "temp.dat", the
    // archive still there.
    void ExpectUntouched(const std::vector<std::string>& notWritten)
    {
        EXPECT_EQ(ReadFile(kLibrary), "old library");
        EXPECT_EQ(ReadFile("res/old.txt"), "old resource");
        EXPECT_FALSE(folder.Exists("temp.dat"));
        EXPECT_TRUE(folder.Exists("update.zip"));
        // Lists names from the archive that would exist if unpacking had started before the
        // archive was refused.
        for (const std::string& name : notWritten)
            EXPECT_FALSE(folder.Exists(name)) << name;
    }
};

// Covers the cases an unpack has to handle: a folder that exists, files to replace, a new folder
// with its own entry, and a file whose parent folders "manual/pages" have no entry and must be
// created.
const std::vector<ZipEntry> kValidArchive = {
    {"res/", "", kZipFolderAttributes},
    {kLibrary, "new library"},
    {"res/old.txt", "new resource"},
    {"res/strings_fr/", "", kZipFolderAttributes},
    {"res/strings_fr/strings.json", R"({"strings": {}})"},
    {"manual/pages/new.html", "<p>new</p>", 0100644u << 16, false},
};

TEST_F(UpdateInstallTest, AValidArchiveReplacesTheLibraryAndItsFiles)
{
    WriteArchive(kValidArchive);
    InstallDownloadedUpdate();
    EXPECT_EQ(ReadFile(kLibrary), "new library");
    // The old library is moved aside and not deleted.
    EXPECT_EQ(ReadFile("temp.dat"), "old library");
    EXPECT_EQ(ReadFile("res/old.txt"), "new resource");
    EXPECT_EQ(ReadFile("res/strings_fr/strings.json"), R"({"strings": {}})");
    EXPECT_EQ(ReadFile("manual/pages/new.html"), "<p>new</p>");
    // The archive is removed after the install, or the next end would install it again.
    EXPECT_FALSE(folder.Exists("update.zip"));
    EXPECT_TRUE(HostLoggerLines().empty());
}

TEST_F(UpdateInstallTest, TheNextStartDeletesTheFormerLibrary)
{
    WriteArchive(kValidArchive);
    // Unloading the plug-in runs its end step, which installs the archive without a direct call.
    plugin.reset();
    EXPECT_EQ(ReadFile("temp.dat"), "old library");
    plugin.emplace(folder.AsFilename());
    // The next start removes the library that was moved aside, and the new one stays in place.
    EXPECT_FALSE(folder.Exists("temp.dat"));
    EXPECT_EQ(ReadFile(kLibrary), "new library");
}

TEST_F(UpdateInstallTest, AnArchiveWithoutTheLibraryPutsTheOldOneBack)
{
    WriteArchive(
        {{"res/old.txt", "new resource"}, {"corvella.other", "a library of another name"}});
    InstallDownloadedUpdate();
    // The library is moved away before unpacking. When the archive brings no replacement it has to
    // come back, or the plug-in would be gone at the next start. The archive is still used up.
    EXPECT_EQ(ReadFile(kLibrary), "old library");
    EXPECT_FALSE(folder.Exists("temp.dat"));
    EXPECT_FALSE(folder.Exists("update.zip"));
}

TEST_F(UpdateInstallTest, AFailingUnpackPutsTheOldLibraryBack)
{
    // "res" is a folder there, so a file of that name cannot be written.
    WriteArchive({{kLibrary, "new library"}, {"res", "not a folder"}, {"late.txt", "late"}});
    InstallDownloadedUpdate();
    // The archive lists the new library before the entry that fails, so putting the old one back
    // must also win over a copy that was already unpacked.
    EXPECT_EQ(ReadFile(kLibrary), "old library");
    EXPECT_FALSE(folder.Exists("temp.dat"));
    // This entry follows the failing one, so its absence shows that unpacking stops at the first
    // failure.
    EXPECT_FALSE(folder.Exists("late.txt"));
}

TEST_F(UpdateInstallTest, ABadEntryRejectsTheWholeArchive)
{
    // Names that leave the folder with "..", absolute paths, backslashes, a drive letter, an empty
    // name, a link, and the two files the installer itself uses. "Update.ZIP" shows that this last
    // check ignores case.
    const std::vector<ZipEntry> bad = {
        {"../x", "x"},
        {"a/../../x", "x"},
        {"/tmp/corvella-absolute-x", "x"},
        {"\\x", "x"},
        {"\\\\host\\share\\x", "x"},
        {"C:x", "x"},
        {"..\\x", "x"},
        {"", "x"},
        {"link", "/etc/passwd", kZipLinkAttributes},
        {"temp.dat", "x"},
        {"Update.ZIP", "x"},
    };
    for (const ZipEntry& entry : bad)
    {
        SCOPED_TRACE(entry.name);
        // The bad entry comes last, behind two good ones. That "res/new.txt" is never written
        // shows that all entries are checked before the first one is unpacked and before the
        // library is moved.
        WriteArchive({{kLibrary, "new library"}, {"res/new.txt", "new"}, entry});
        InstallDownloadedUpdate();
        ExpectUntouched({"res/new.txt", "link", "x"});
    }
    // This path lies outside the plug-in's folder, so ExpectUntouched cannot see it.
    EXPECT_FALSE(std::filesystem::exists("/tmp/corvella-absolute-x"));
}

TEST_F(UpdateInstallTest, AnEmptyArchiveIsLoggedAndLeft)
{
    WriteArchive({});
    InstallDownloadedUpdate();
    ExpectUntouched({});
    // An archive without entries is the one case here that leaves a line in the log.
    EXPECT_EQ(HostLoggerLines(), std::vector<String>{String("No files in ZIP archive.")});
}

TEST_F(UpdateInstallTest, ABrokenOrCutArchiveIsLeft)
{
    WriteArchive(kValidArchive);
    // Read once before the loop, because each pass overwrites the file with a broken version.
    const std::string whole = *ReadFile("update.zip");
    // A ZIP keeps its directory at the end, so a cut of only 10 bytes already makes it unreadable,
    // even though the entries in front are whole.
    for (const std::string& broken :
         {std::string("not an archive"), whole.substr(0, whole.size() / 2),
          whole.substr(0, whole.size() - 10), std::string()})
    {
        SCOPED_TRACE(broken.size());
        folder.WriteFile("update.zip", broken);
        InstallDownloadedUpdate();
        ExpectUntouched({"res/strings_fr", "manual/pages/new.html"});
    }
}

TEST_F(UpdateInstallTest, NoArchiveTouchesNothing)
{
    InstallDownloadedUpdate();
    EXPECT_EQ(ReadFile(kLibrary), "old library");
    EXPECT_FALSE(folder.Exists("temp.dat"));
    // No archive is the usual case at the host's end, so it must not be logged.
    EXPECT_TRUE(HostLoggerLines().empty());
}

TEST_F(UpdateInstallTest, AFailingMoveKeepsTheArchive)
{
    // With no library there is nothing to move to "temp.dat". The install has to stop there,
    // before it unpacks, so the old resource stays and the archive is kept for a later try.
    std::filesystem::remove(folder.Path() / kLibrary);
    WriteArchive(kValidArchive);
    InstallDownloadedUpdate();
    EXPECT_TRUE(folder.Exists("update.zip"));
    EXPECT_FALSE(folder.Exists("temp.dat"));
    EXPECT_FALSE(folder.Exists(kLibrary));
    EXPECT_EQ(ReadFile("res/old.txt"), "old resource");
}

TEST_F(UpdateInstallTest, HostsWithoutAnInterfaceKeepTheArchive)
{
    WriteArchive(kValidArchive);
    // The archive has to survive each of these ends, so one written before the loop serves all
    // passes.
    for (Int32 edition :
         {VERSIONTYPE_TEAMRENDER_CLIENT, VERSIONTYPE_TEAMRENDER_SERVER, VERSIONTYPE_COMMANDLINE})
    {
        SCOPED_TRACE(edition);
        HostSetVersionType(edition);
        PluginEnd();
        ExpectUntouched({"manual/pages/new.html"});
    }
    // The same archive installs once the edition changes, which shows that only the edition held
    // it back.
    HostSetVersionType(VERSIONTYPE_STUDIO);
    PluginEnd();
    EXPECT_EQ(ReadFile(kLibrary), "new library");
}

} // namespace
