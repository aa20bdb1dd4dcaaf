// The stand-in host's frame buffer: the picture written as PNG and read back.
#include "view_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>

// Draws a line and a handle into a 48 by 32 view, saves it, loads the file into a separate bitmap
// and compares the two pixel by pixel.
TEST(FrameBuffer, SavedImageReadsBack)
{
    BaseDraw bd(48, 32);
    bd.SetPen(kRed);
    bd.DrawLine2D(Vector(0, 0, 0), Vector(47, 31, 0));
    bd.DrawHandle(bd.SW(Vector(10, 20, 5)), DRAWHANDLE::BIG, 0);
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "viewport_frame.png";
    ASSERT_TRUE(bd.SaveImage(Filename(String(file.string()))));

    BaseBitmap read;
    ASSERT_TRUE(HostLoadPng(Filename(String(file.string())), &read));
    // The size has to match before the loop reads as far as (47, 31).
    ASSERT_EQ(read.GetBw(), 48);
    ASSERT_EQ(read.GetBh(), 32);
    for (Int32 y = 0; y < 32; ++y)
        for (Int32 x = 0; x < 48; ++x)
            ASSERT_EQ(read.GetPixel(x, y), bd.GetFrame().GetPixel(x, y)) << x << "," << y;
    std::filesystem::remove(file);
    // With the file gone, loading must report failure.
    EXPECT_FALSE(HostLoadPng(Filename(String(file.string())), &read));
    EXPECT_FALSE(bd.SaveImage(Filename("/nonexistent-folder/frame.png")));
}
