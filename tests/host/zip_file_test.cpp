// The ZIP library: opening, walking the entries in archive order, their info, and unpacking.
#include "host/io/zip_file.h"

#include "host/memory/memory.h"
#include "zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// Gives each test a temporary folder of its own and one ZipFile, so archives and unpacked files of
// different tests cannot meet.
class ZipFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/corvella-zip-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder_ = pattern;
        zip_ = ZipFile::Alloc();
        ASSERT_NE(zip_, nullptr);
    }
    void TearDown() override
    {
        // The archive is released before its folder is deleted. zip_ may still be null if SetUp
        // stopped early, which Free accepts.
        ZipFile::Free(zip_);
        fs::remove_all(folder_);
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    Filename At(const std::string& name) const { return Filename(String(Path(name))); }
    // A file that cannot be opened reads as empty text, so an expected text that is not empty also
    // proves that the file exists.
    std::string Read(const std::string& name) const
    {
        std::ostringstream text;
        text << std::ifstream(Path(name), std::ios::binary).rdbuf();
        return text.str();
    }
    // Unpacks every entry of the archive into folder "out" with these flags.
    bool ExtractAll(UInt32 flags)
    {
        fs::create_directories(Path("out"));
        bool ok = zip_->GoToFirstFile();
        // The extraction stands to the left of && so that it still runs after an earlier entry
        // failed; one failure makes the whole result false. An archive with no entries gives false
        // too.
        for (bool more = ok; more; more = zip_->GoToNextFile())
            ok = zip_->ExtractCurrentFile(At("out"), flags) && ok;
        return ok;
    }

    std::string folder_;
    ZipFile* zip_ = nullptr;
};

} // namespace

TEST_F(ZipFileTest, WalksTheEntriesInArchiveOrderWithTheirStoredInfo)
{
    ASSERT_TRUE(MakeZip(Path("a.zip"), {{"corvella.xlib", "library"},
                                        {"res/", "", kZipFolderAttributes},
                                        {"res/strings.json", "{}"},
                                        {"link", "corvella.xlib", kZipLinkAttributes},
                                        {"../x", "up"}}));
    ASSERT_TRUE(zip_->Open(At("a.zip"), true));
    ZipFileInfo info;
    // Opening selects no entry, so the info cannot be read until the walk has begun.
    EXPECT_FALSE(zip_->GetCurrentFileInfo(info)) << "no current entry before GoToFirstFile";

    struct Expected
    {
        const char* name;
        UInt32 attributes;
        Int64 size;
    };
    // The upper 16 bits of the attributes hold the Unix mode; 0100644 is a regular file with
    // rw-r--r--. A link stores its target as data, so its size is 13, the length of
    // "corvella.xlib".
    const Expected expected[] = {{"corvella.xlib", 0100644u << 16, 7},
                                 {"res/", kZipFolderAttributes, 0},
                                 {"res/strings.json", 0100644u << 16, 2},
                                 {"link", kZipLinkAttributes, 13},
                                 {"../x", 0100644u << 16, 2}};
    ASSERT_TRUE(zip_->GoToFirstFile());
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        // GoToFirstFile already stands on entry 0, so the walk moves on only from the second
        // round.
        if (i > 0)
        {
            ASSERT_TRUE(zip_->GoToNextFile()) << i;
        }
        ASSERT_TRUE(zip_->GetCurrentFileInfo(info)) << i;
        EXPECT_EQ(info.name, String(expected[i].name));
        EXPECT_EQ(info.attributes, expected[i].attributes) << expected[i].name;
        EXPECT_EQ(info.size, expected[i].size) << expected[i].name;
    }
    EXPECT_FALSE(zip_->GoToNextFile());
    // info still holds the last entry, ../x, which is a plain file.
    EXPECT_EQ(info.attributes & ZIP_FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ((kZipLinkAttributes >> 16) & ZIP_UNIX_TYPE_MASK, UInt32(ZIP_UNIX_TYPE_LINK));
}

TEST_F(ZipFileTest, OpensNoMissingBrokenOrCutArchiveAndNoneForWriting)
{
    ASSERT_TRUE(MakeZip(Path("good.zip"), {{"a.txt", std::string(4000, 'a')}, {"b.txt", "b"}}));
    const std::string good = Read("good.zip");
    // A ZIP file keeps its directory of entries at the end, so the first half has the data of an
    // entry but nothing to find it by.
    std::ofstream(Path("cut.zip"), std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream(Path("garbage.zip"), std::ios::binary) << "this is no archive at all";
    // Creates a file of 0 bytes, which unlike an archive without entries is not a ZIP file at all.
    std::ofstream(Path("empty-file.zip"), std::ios::binary);

    for (const char* name : {"missing.zip", "cut.zip", "garbage.zip", "empty-file.zip"})
        EXPECT_FALSE(zip_->Open(At(name), true)) << name;
    EXPECT_FALSE(zip_->Open(At("good.zip"), false));
    // The same object opens a good archive after five refusals, so a failed Open leaves it usable.
    EXPECT_TRUE(zip_->Open(At("good.zip"), true));
}

TEST_F(ZipFileTest, AnEmptyArchiveOpensWithoutAFirstEntry)
{
    ASSERT_TRUE(MakeZip(Path("empty.zip"), {}));
    ASSERT_TRUE(zip_->Open(At("empty.zip"), true));
    EXPECT_FALSE(zip_->GoToFirstFile());
    EXPECT_FALSE(zip_->GoToNextFile());
    // With no current entry there is nothing to unpack, and the call reports failure.
    EXPECT_FALSE(zip_->ExtractCurrentFile(At("."), ZIP_EXTRACT_CREATE_SUBDIR));
}

TEST_F(ZipFileTest, UnpacksEachEntryAtItsPathBelowTheFolder)
{
    // No entry exists for res/ or res/icons/, so unpacking the icon has to create both folders.
    ASSERT_TRUE(MakeZip(Path("a.zip"), {{"corvella.xlib", "new library"},
                                        {"empty/", "", kZipFolderAttributes},
                                        {"res/icons/icon.tif", "tiff", 0100644u << 16, false}}));
    fs::create_directories(Path("out"));
    // The old file is longer than the 11 bytes that replace it. If it were not cut to length, its
    // tail would remain and the comparison would fail.
    std::ofstream(Path("out/corvella.xlib")) << "the old library, longer than the new one";
    ASSERT_TRUE(zip_->Open(At("a.zip"), true));
    ASSERT_TRUE(ExtractAll(ZIP_EXTRACT_CREATE_SUBDIR));
    EXPECT_EQ(Read("out/corvella.xlib"), "new library");
    EXPECT_TRUE(fs::is_directory(Path("out/empty")));
    EXPECT_EQ(Read("out/res/icons/icon.tif"), "tiff");
}

TEST_F(ZipFileTest, WithoutSubfoldersEachFileLandsInTheFolderItself)
{
    ASSERT_TRUE(MakeZip(Path("a.zip"), {{"res/icons/icon.tif", "tiff"}}));
    ASSERT_TRUE(zip_->Open(At("a.zip"), true));
    // Without the flag only the last part of the stored name is used.
    ASSERT_TRUE(ExtractAll(0));
    EXPECT_EQ(Read("out/icon.tif"), "tiff");
    EXPECT_FALSE(fs::exists(Path("out/res")));
}

TEST_F(ZipFileTest, NamesAreNotChecked)
{
    // Names are used as stored. From out, ../above.txt lands in the test's own folder, which
    // TearDown removes.
    ASSERT_TRUE(MakeZip(Path("a.zip"), {{"../above.txt", "up"}, {"/rooted.txt", "root"}}));
    ASSERT_TRUE(zip_->Open(At("a.zip"), true));
    ASSERT_TRUE(ExtractAll(ZIP_EXTRACT_CREATE_SUBDIR));
    EXPECT_EQ(Read("above.txt"), "up") << "a parent component climbs out of the folder";
    EXPECT_EQ(Read("out/rooted.txt"), "root") << "a leading separator stays below the folder";
}

TEST_F(ZipFileTest, AnEntryWhoseDataIsBrokenFailsToUnpack)
{
    const std::string data(100, 'd');
    ASSERT_TRUE(MakeZip(Path("a.zip"), {{"a.txt", data, 0100644u << 16, false}}));
    std::string bytes = Read("a.zip");
    // The data can be found as plain text only because this entry is stored uncompressed.
    const std::size_t at = bytes.find(data);
    ASSERT_NE(at, std::string::npos);
    // Changes one byte in the middle of the data. Headers and sizes still agree, so only the
    // entry's checksum can reveal it.
    bytes[at + 50] = 'X';
    std::ofstream(Path("a.zip"), std::ios::binary) << bytes;
    ASSERT_TRUE(zip_->Open(At("a.zip"), true));
    EXPECT_FALSE(ExtractAll(ZIP_EXTRACT_CREATE_SUBDIR));
}

// Does not use the fixture, whose own ZipFile would count as a live block in the last check.
TEST(ZipFileAllocTest, NoMemoryNoArchive)
{
    HostResetAllocationCounters();
    // Counting starts at the reset, so 1 is the first allocation that Alloc makes.
    HostFailAllocationAt(1);
    ZipFile* zip = ZipFile::Alloc();
    HostFailAllocationAt(0);
    EXPECT_EQ(zip, nullptr);
    ZipFile::Free(zip);
    EXPECT_EQ(HostLiveBlocks(), 0);
}
