// The raster a view draws into: an opaque RGBA colour buffer with a depth buffer.
//
// Positions are view pixels: x to the right, y downward, the pixel (i, j) centred on the
// integer position (i, j). Depth is a key that grows away from the viewer and is linear in
// view space (BaseDraw hands perspective depth in as -1/z), so it can be interpolated along
// a line or across a triangle. Every write is clipped to the buffer; a primitive with a
// non-finite coordinate draws nothing.
#pragma once

#include "host/resources/bitmap.h"

#include <vector>

// A colour (0..1 per channel, clamped) as opaque 0xAARRGGBB.
UInt32 PackColor(const Vector& rgb);
// The RGB part of 0xAARRGGBB as 0..1 channels.
Vector UnpackColor(UInt32 argb);

class FrameBuffer
{
  public:
    // The largest side a buffer, a view or a loaded image may have.
    static constexpr Int32 kMaxSide = 16384;

    // A screen-space corner: view pixel position and depth key.
    struct Vertex
    {
        Float x = 0.0, y = 0.0, depth = 0.0;
    };

    // Resizes to width by height, cleared to black and empty depth. False (nothing changed)
    // for a side below 1 or above kMaxSide.
    Bool Resize(Int32 width, Int32 height);
    Int32 GetWidth() const { return width_; }
    Int32 GetHeight() const { return height_; }

    // Fills every pixel with the colour and empties the depth buffer.
    void Clear(const Vector& rgb);
    // Pixel (x, y) as 0xAARRGGBB; 0 outside.
    UInt32 GetPixel(Int32 x, Int32 y) const;
    // The depth key stored at (x, y): +infinity where no 3D primitive was drawn, -infinity
    // under a 2D overlay; +infinity outside.
    Float GetDepth(Int32 x, Int32 y) const;

    // A filled triangle in one colour. A pixel is covered when its centre lies inside or on
    // an edge, and written when its interpolated depth is nearer than the stored one.
    void FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, UInt32 argb);
    // A line with both end pixels, its colour blended from ca to cb. A pixel is written when
    // its depth is at most the stored depth plus bias (lines lie on the faces they edge).
    void DrawLine(const Vertex& a, const Vertex& b, const Vector& ca, const Vector& cb, Float bias);
    // A filled square of side pixels centred on the pixel nearest (x, y), at one depth,
    // written when that depth passes the test at its centre pixel (within bias).
    void FillSquare(Float x, Float y, Float depth, Int32 side, UInt32 argb, Float bias);

    // Overlay: the pixel nearest (x, y), or a line with both end pixels, on top of all 3D
    // drawing; later 3D primitives never cover it.
    void PlotOverlay(Float x, Float y, UInt32 argb);
    void DrawOverlayLine(Float x0, Float y0, Float x1, Float y1, UInt32 argb);

    // The colour buffer as a bitmap; false when the buffer is empty or the bitmap cannot be
    // sized.
    Bool CopyTo(BaseBitmap& out) const;
    // Writes the colour buffer as PNG; false when the buffer is empty or the file cannot be
    // written.
    Bool SavePng(const Filename& file) const;

  private:
    size_t Index(Int32 x, Int32 y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    void WriteIfNearer(Int32 x, Int32 y, Float depth, Float bias, UInt32 argb);

    Int32 width_ = 0, height_ = 0;
    std::vector<UInt32> color_;
    std::vector<Float32> depth_;
};

// Reads a PNG file (as SavePng writes it, or any 8-bit PNG) into out; false when the file
// is missing, is no PNG or has a side above FrameBuffer::kMaxSide.
Bool HostLoadPng(const Filename& file, BaseBitmap* out);
