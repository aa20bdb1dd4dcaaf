// Which archive entries an update may unpack.
#include "updater/entry_path.h"

#include <gtest/gtest.h>

namespace
{

// Several names come close to a rejected one: two dots count only as a whole path component, the
// reserved names only as the complete top-level name, and a colon only after a single leading
// letter.
TEST(EntryPathTest, AcceptsPathsBelowTheFolder)
{
    for (const char* name :
         {"corvella.xlib", "res/strings_en/strings.json", "res\\icon.tif", "res/", "./res/a.txt",
          "a..b", "..a/b", "res/temp.dat", "res/update.zip", "temp.dat.old", "ab:c"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsSafeEntryPath(String(name)));
    }
}

// Both slash styles separate components, and "a/.." is refused although it ends at the folder
// itself. Reserved names match in any case, also behind "./" or before a trailing slash.
TEST(EntryPathTest, RejectsPathsLeavingTheFolderOrHittingTheInstallFiles)
{
    for (const char* name : {"../x",
                             "a/../../x",
                             "..\\x",
                             "a\\..\\x",
                             "..",
                             "a/..",
                             "/x",
                             "/etc/passwd",
                             "\\x",
                             "\\\\host\\share\\x",
                             "//host/share/x",
                             "C:x",
                             "c:\\x",
                             "Z:/x",
                             "a:b",
                             "",
                             "temp.dat",
                             "TEMP.DAT",
                             "Update.Zip",
                             "update.zip",
                             "./temp.dat",
                             "temp.dat/"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeEntryPath(String(name)));
    }
}

} // namespace
