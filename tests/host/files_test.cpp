// Files: existence, deletion and moves that replace their target.
#include "host/io/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Takes two small files and a folder in a fresh temporary directory through existence checks, a
// replacing move and a deletion, each step relying on the state the one before left.
TEST(FilesTest, MoveReplacesAnExistingTargetAndFailsWithoutASource)
{
    char pattern[] = "/tmp/corvella-files-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string folder = pattern;
    const auto at = [&](const char* name) { return Filename(String(folder + "/" + name)); };
    std::ofstream(folder + "/corvella.xlib") << "library";
    std::ofstream(folder + "/temp.dat") << "an older, longer file";
    fs::create_directory(folder + "/res");

    EXPECT_TRUE(GeFExist(at("corvella.xlib")));
    // A folder counts as existing only when the second argument is true.
    EXPECT_FALSE(GeFExist(at("res")));
    EXPECT_TRUE(GeFExist(at("res"), true));
    EXPECT_TRUE(GeFMove(at("corvella.xlib"), at("temp.dat")));
    EXPECT_FALSE(GeFExist(at("corvella.xlib")));
    std::ostringstream moved;
    moved << std::ifstream(folder + "/temp.dat").rdbuf();
    // The old content was longer, so a move that overwrote without truncating would leave its tail
    // here.
    EXPECT_EQ(moved.str(), "library");
    // The source went with the first move.
    EXPECT_FALSE(GeFMove(at("corvella.xlib"), at("temp.dat")));
    EXPECT_TRUE(GeFExist(at("temp.dat")));

    EXPECT_TRUE(GeFKill(at("temp.dat")));
    EXPECT_FALSE(GeFKill(at("temp.dat")));
    fs::remove_all(folder);
}
