// The stand-in host's bitmaps: images that load and images that do not.
#include "plugin_folder.h"

#include <gtest/gtest.h>

TEST(HostFiles, BrokenOrMissingImagesGiveNoBitmap)
{
    TestPluginFolder folder;
    folder.WriteFile("broken.tif", "II*\0garbage");
    BaseBitmap bmp;
    EXPECT_FALSE(bmp.Load(Filename(String((folder.Path() / "broken.tif").string()))));
    EXPECT_FALSE(bmp.Load(Filename(String((folder.Path() / "missing.tif").string()))));
    EXPECT_TRUE(bmp.Load(Filename(CORVELLA_SOURCE_DIR "/res/icon_corvella.tif")));
    EXPECT_EQ(bmp.GetBw(), 32);
    EXPECT_EQ(bmp.GetBh(), 32);
    EXPECT_EQ(bmp.GetPixel(0, 0) >> 24, 0u);    // transparent corner
    EXPECT_EQ(bmp.GetPixel(3, 3) >> 24, 0xFFu); // opaque tile
}
