// Bitmaps: RGBA images decoded from the resource folder's TIFF icons, written as PNG.
#pragma once

#include "host/core/filename.h"

#include <vector>

// An RGBA image.
class BaseBitmap
{
  public:
    // A new empty bitmap, or null.
    static BaseBitmap* Alloc();
    static void Free(BaseBitmap*& bmp);
    // An image file of the plug-in's resource folder at a pixel ratio; null when the file
    // is missing or cannot be decoded.
    static BaseBitmap* LoadResourceImage(const String& file, Float pixelRatio);

    // Decodes a TIFF file; false when it is missing or broken.
    Bool Load(const Filename& file);
    Bool Init(Int32 width, Int32 height);
    Int32 GetBw() const { return width_; }
    Int32 GetBh() const { return height_; }
    // Pixel (x, y) as 0xAARRGGBB; 0 outside.
    UInt32 GetPixel(Int32 x, Int32 y) const;
    void SetPixel(Int32 x, Int32 y, UInt32 argb);
    // Writes the image as PNG; false on failure.
    Bool SavePng(const Filename& file) const;

  private:
    Int32 width_ = 0, height_ = 0;
    std::vector<UInt32> pixels_;
};
