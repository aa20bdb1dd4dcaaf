/*
 * Holds an image as one 32-bit ARGB value per pixel, row after row, reads it from TIFF files and
 * writes it to PNG files. Init sets the size and clears the pixels, and Load goes through it
 * before filling them in. Pixel access outside the image reads as 0 and writes nothing.
 */
#include "host/resources/bitmap.h"
#include "host/resources/resource.h"

#include "host/memory/memory.h"
#include "host/viewport/framebuffer.h"

#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <limits>

namespace
{

// Keeps libtiff quiet: a broken file is an answer, not a console message.
void SilentTiffHandler(const char*, const char*, va_list) {}

} // namespace

BaseBitmap* BaseBitmap::Alloc()
{
    return NewObjClear<BaseBitmap>();
}

void BaseBitmap::Free(BaseBitmap*& bmp)
{
    DeleteObj(bmp);
}

// The product is tested by division, so it cannot overflow: for 65536 by 32768 the limit is
// 2147483647 / 32768 = 65535, and the size is refused. A height of 0 skips the division. A refused
// size leaves the bitmap as it was.
Bool BaseBitmap::Init(Int32 width, Int32 height)
{
    if (width < 0 || height < 0 ||
        (height > 0 && width > std::numeric_limits<Int32>::max() / height))
        return false;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

UInt32 BaseBitmap::GetPixel(Int32 x, Int32 y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void BaseBitmap::SetPixel(Int32 x, Int32 y, UInt32 argb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = argb;
}

Bool BaseBitmap::Load(const Filename& file)
{
    // libtiff keeps these handlers for the whole process, not for one file.
    TIFFSetErrorHandler(SilentTiffHandler);
    TIFFSetWarningHandler(SilentTiffHandler);
    TIFF* tif = TIFFOpen(file.ToUtf8().c_str(), "r");
    if (!tif)
        return false;
    // Zero to start with, so that a file without these tags fails the size test, which comes
    // before the raster is allocated.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    const uint32_t maxSide = FrameBuffer::kMaxSide;
    bool ok = w > 0 && h > 0 && w <= maxSide && h <= maxSide;
    std::vector<uint32_t> raster;
    if (ok)
    {
        raster.resize(static_cast<size_t>(w) * h);
        ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    // Closed ahead of the test, so that failure and success both release the file.
    TIFFClose(tif);
    if (!ok || !Init(static_cast<Int32>(w), static_cast<Int32>(h)))
        return false;
    for (size_t i = 0; i < raster.size(); ++i)
    {
        const uint32_t p = raster[i]; // ABGR
        // libtiff puts red in the lowest byte: 0xFF332211 becomes 0xFF112233 here.
        pixels_[i] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    }
    return true;
}

Bool BaseBitmap::SavePng(const Filename& file) const
{
    if (width_ <= 0 || height_ <= 0)
        return false;
    FILE* out = std::fopen(file.ToUtf8().c_str(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so that a jump back does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(width_) * 4);
    bool ok = png && info;
    // libpng reports an error by jumping back here with a nonzero value, which ends the writing
    // and goes on to the clean-up.
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok)
    {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_),
                     8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (Int32 y = 0; y < height_; ++y)
        {
            for (Int32 x = 0; x < width_; ++x)
            {
                const UInt32 p = GetPixel(x, y);
                png_byte* px = &row[static_cast<size_t>(x) * 4];
                // PNG wants the bytes as R, G, B, A: 0x80112233 is written as 11 22 33 80.
                px[0] = static_cast<png_byte>(p >> 16);
                px[1] = static_cast<png_byte>(p >> 8);
                px[2] = static_cast<png_byte>(p);
                px[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the test so that it runs even after a failure; its own result counts
    // because the last buffered bytes are written there.
    return std::fclose(out) == 0 && ok;
}
