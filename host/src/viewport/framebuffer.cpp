/*
 * Keeps a picture as two arrays of equal size, packed ARGB colours and Float32 depths, and
 * rasterises triangles, lines and squares against the stored depths. Smaller depth means nearer,
 * so Resize and Clear fill the depths with infinity. Lines are clipped and walked pixel by pixel,
 * while triangles scan their bounding box. Overlay drawing skips the test and stores minus
 * infinity, which keeps later triangles and lines off those pixels until the next Clear. The
 * colours leave through CopyTo, and HostLoadPng fills a bitmap with the same ARGB layout from a
 * PNG.
 */
#include "host/viewport/framebuffer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

constexpr Float kInfinity = std::numeric_limits<Float>::infinity();

// Adding 0.5 before the cast rounds to the nearest step instead of down: 0.5 gives 127.5 + 0.5 =
// 128. Clamping comes first, so an overbright channel can't spill into its neighbour in PackColor.
Int32 ToByte(Float channel)
{
    if (!(channel > 0.0)) // NaN as well
        return 0;
    if (channel >= 1.0)
        return 255;
    return static_cast<Int32>(channel * 255.0 + 0.5);
}

// The pixel whose centre is nearest to v (pixel centres lie on integers).
Float PixelOf(Float v)
{
    // Halves go up on both sides of zero, 2.5 to 3 and -0.5 to 0, so pixels stay evenly spaced
    // across the origin.
    return std::floor(v + 0.5);
}

Bool IsFinite(const FrameBuffer::Vertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.depth);
}

// The part [t0, t1] of the segment a + t (b - a), t in [0, 1], inside the rectangle
// [lo, hi] on both axes (Liang-Barsky); false when nothing is inside.
Bool ClipSegment(Float ax, Float ay, Float bx, Float by, Float loX, Float loY, Float hiX, Float hiY,
                 Float* t0, Float* t1)
{
    const Float dx = bx - ax, dy = by - ay;
    // Edge i is crossed at t = q[i] / p[i]. With a negative p the segment enters there and can
    // only raise t0; with a positive p it leaves and can only lower t1. For x from -3 to 7 and
    // bounds -1 to 5, t0 = -2 / -10 = 0.2 and t1 = 8 / 10 = 0.8, which are x = -1 and x = 5.
    const Float p[4] = {-dx, dx, -dy, dy};
    const Float q[4] = {ax - loX, hiX - ax, ay - loY, hiY - ay};
    *t0 = 0.0;
    *t1 = 1.0;
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0)
        {
            // The segment runs parallel to this edge, so it is wholly inside or wholly outside of
            // it. A single point has p = 0 four times and passes with [0, 1] when it lies inside.
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const Float r = q[i] / p[i];
        if (p[i] < 0.0)
            *t0 = std::max(*t0, r);
        else
            *t1 = std::min(*t1, r);
        if (*t0 > *t1)
            return false;
    }
    return true;
}

// Visits the pixels of the line from (x0, y0) to (x1, y1), both end pixels included, after
// clipping it to the buffer (with a one-pixel margin); visit(x, y, t) gets the parameter t
// of the pixel along the original segment.
template <typename Visit>
void WalkLine(Float x0, Float y0, Float x1, Float y1, Int32 width, Int32 height, Visit visit)
{
    // A segment whose extent overflows a Float has no pixel walk to trust; it draws nothing.
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return;
    Float t0, t1;
    // Clipping must precede the casts to Int32 below: it bounds the step count by the buffer's
    // size, however far away the ends lie.
    if (!ClipSegment(x0, y0, x1, y1, -1.0, -1.0, width, height, &t0, &t1))
        return;
    const Float ax = x0 + (x1 - x0) * t0, ay = y0 + (y1 - y0) * t0;
    const Float bx = x0 + (x1 - x0) * t1, by = y0 + (y1 - y0) * t1;
    const Float pax = PixelOf(ax), pay = PixelOf(ay), pbx = PixelOf(bx), pby = PixelOf(by);
    // One step per pixel of the longer axis leaves no gaps. From (0, 0) to (4, 2) there are 4
    // steps and y runs 0, 1, 1, 2, 2.
    const Int32 steps = static_cast<Int32>(std::max(std::abs(pbx - pax), std::abs(pby - pay)));
    for (Int32 i = 0; i <= steps; ++i)
    {
        const Float s = steps > 0 ? static_cast<Float>(i) / steps : 0.0;
        const Int32 px = static_cast<Int32>(PixelOf(pax + (pbx - pax) * s));
        const Int32 py = static_cast<Int32>(PixelOf(pay + (pby - pay) * s));
        // The clip margin admits pixels at -1 and at width or height. They are dropped here
        // because the visitors index the arrays unchecked.
        if (px >= 0 && py >= 0 && px < width && py < height)
            visit(px, py, t0 + (t1 - t0) * s);
    }
}

// Twice the signed area of the triangle a, b, (px, py): zero on the line through a and b, with
// opposite signs on its two sides.
Float EdgeFunction(const FrameBuffer::Vertex& a, const FrameBuffer::Vertex& b, Float px, Float py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The pixel range [lo, hi] that covers [minV, maxV], clamped to [0, size - 1]; false when
// empty.
Bool PixelRange(Float minV, Float maxV, Int32 size, Int32* lo, Int32* hi)
{
    // Clamping while still in Float keeps distant coordinates from overflowing the casts. A span
    // from 2.3 to 2.7 holds no pixel centre: first is 3, last is 2.
    const Float first = std::max(std::ceil(minV), 0.0);
    const Float last = std::min(std::floor(maxV), static_cast<Float>(size - 1));
    if (first > last)
        return false;
    *lo = static_cast<Int32>(first);
    *hi = static_cast<Int32>(last);
    return true;
}

} // namespace

UInt32 PackColor(const Vector& rgb)
{
    // Alpha is fixed at 255, so (1, 0.5, 0) becomes 0xffff8000.
    return 0xff000000u | (static_cast<UInt32>(ToByte(rgb.x)) << 16) |
           (static_cast<UInt32>(ToByte(rgb.y)) << 8) | static_cast<UInt32>(ToByte(rgb.z));
}

Vector UnpackColor(UInt32 argb)
{
    return Vector(((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0,
                  (argb & 0xff) / 255.0);
}

Bool FrameBuffer::Resize(Int32 width, Int32 height)
{
    // A refused size leaves the old picture untouched; an accepted one replaces it with opaque
    // black.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    width_ = width;
    height_ = height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    color_.assign(count, 0xff000000u);
    depth_.assign(count, std::numeric_limits<Float32>::infinity());
    return true;
}

void FrameBuffer::Clear(const Vector& rgb)
{
    std::fill(color_.begin(), color_.end(), PackColor(rgb));
    std::fill(depth_.begin(), depth_.end(), std::numeric_limits<Float32>::infinity());
}

UInt32 FrameBuffer::GetPixel(Int32 x, Int32 y) const
{
    // PackColor can't return 0, as its alpha is 255, so 0 stands apart from packed colours.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return color_[Index(x, y)];
}

Float FrameBuffer::GetDepth(Int32 x, Int32 y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kInfinity;
    return depth_[Index(x, y)];
}

// The pixel must lie inside the buffer. The bias lets a line win against the surface it lies on,
// and keeping the smaller depth stops the bias from adding up: with 10 stored and a bias of 0.5, a
// line at 10.3 is drawn but 10 stays, so one at 10.7 still fails.
void FrameBuffer::WriteIfNearer(Int32 x, Int32 y, Float depth, Float bias, UInt32 argb)
{
    const size_t i = Index(x, y);
    if (depth <= static_cast<Float>(depth_[i]) + bias)
    {
        color_[i] = argb;
        depth_[i] = std::min(depth_[i], static_cast<Float32>(depth));
    }
}

void FrameBuffer::FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, UInt32 argb)
{
    if (width_ == 0 || !IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return;
    // The sign depends on the winding. Dividing the edge functions by this signed area makes the
    // weights positive inside for either winding, so back faces must be culled by the caller.
    const Float area = EdgeFunction(a, b, c.x, c.y);
    if (area == 0.0 || !std::isfinite(area))
        return;
    Int32 x0, x1, y0, y1;
    if (!PixelRange(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), width_, &x0, &x1) ||
        !PixelRange(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), height_, &y0, &y1))
        return;

    // Edge functions are linear in x: step them along each row.
    const Float inv = 1.0 / area;
    const Float stepA = -(c.y - b.y) * inv, stepB = -(a.y - c.y) * inv, stepC = -(b.y - a.y) * inv;
    for (Int32 y = y0; y <= y1; ++y)
    {
        // Each weight belongs to the corner opposite its edge, and the three add up to 1. For (0,
        // 0), (4, 0), (0, 4) the area is 16; at (1, 1) the weights are 0.5, 0.25, 0.25, and one
        // pixel to the right wa has fallen by 0.25. Starting afresh on each row keeps rounding
        // errors from building up over the triangle.
        Float wa = EdgeFunction(b, c, x0, y) * inv;
        Float wb = EdgeFunction(c, a, x0, y) * inv;
        Float wc = EdgeFunction(a, b, x0, y) * inv;
        for (Int32 x = x0; x <= x1; ++x, wa += stepA, wb += stepB, wc += stepC)
        {
            if (wa < 0.0 || wb < 0.0 || wc < 0.0)
                continue;
            const Float depth = wa * a.depth + wb * b.depth + wc * c.depth;
            const size_t i = Index(x, y);
            // The comparison is strict, so at equal depth the triangle drawn first stays, for
            // instance on a shared edge, where zero weights let both cover the pixel.
            if (depth < static_cast<Float>(depth_[i]))
            {
                color_[i] = argb;
                depth_[i] = static_cast<Float32>(depth);
            }
        }
    }
}

void FrameBuffer::DrawLine(const Vertex& a, const Vertex& b, const Vector& ca, const Vector& cb,
                           Float bias)
{
    if (width_ == 0 || !IsFinite(a) || !IsFinite(b))
        return;
    const Bool oneColor = ca == cb;
    const UInt32 packed = PackColor(ca);
    WalkLine(a.x, a.y, b.x, b.y, width_, height_,
             [&](Int32 x, Int32 y, Float t)
             {
                 const Float depth = a.depth + (b.depth - a.depth) * t;
                 WriteIfNearer(x, y, depth, bias,
                               oneColor ? packed : PackColor(ca + (cb - ca) * t));
             });
}

void FrameBuffer::FillSquare(Float x, Float y, Float depth, Int32 side, UInt32 argb, Float bias)
{
    if (width_ == 0 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth) || side < 1)
        return;
    const Float cx = PixelOf(x), cy = PixelOf(y);
    // Integer division: side 5 gives 2 and spans cx - 2 to cx + 2.
    const Float half = (side - 1) / 2;
    if (cx + half < 0.0 || cy + half < 0.0 || cx - half >= width_ || cy - half >= height_)
        return;
    const Int32 icx = static_cast<Int32>(cx), icy = static_cast<Int32>(cy);
    // The centre pixel alone decides, so a square appears whole or not at all instead of being cut
    // by nearby surfaces. With its centre off the buffer there is no depth to test and the visible
    // part is drawn.
    if (icx >= 0 && icy >= 0 && icx < width_ && icy < height_ &&
        depth > static_cast<Float>(depth_[Index(icx, icy)]) + bias)
        return;
    const Int32 left = std::max(0, static_cast<Int32>(cx - half));
    const Int32 top = std::max(0, static_cast<Int32>(cy - half));
    const Int32 right = std::min(width_ - 1, static_cast<Int32>(cx - half) + side - 1);
    const Int32 bottom = std::min(height_ - 1, static_cast<Int32>(cy - half) + side - 1);
    for (Int32 py = top; py <= bottom; ++py)
        for (Int32 px = left; px <= right; ++px)
        {
            const size_t i = Index(px, py);
            color_[i] = argb;
            depth_[i] = std::min(depth_[i], static_cast<Float32>(depth));
        }
}

void FrameBuffer::PlotOverlay(Float x, Float y, UInt32 argb)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const Float px = PixelOf(x), py = PixelOf(y);
    if (px < 0.0 || py < 0.0 || px >= width_ || py >= height_)
        return;
    const size_t i = Index(static_cast<Int32>(px), static_cast<Int32>(py));
    color_[i] = argb;
    // No finite depth plus bias can pass the test against minus infinity.
    depth_[i] = -std::numeric_limits<Float32>::infinity();
}

void FrameBuffer::DrawOverlayLine(Float x0, Float y0, Float x1, Float y1, UInt32 argb)
{
    if (width_ == 0 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1))
        return;
    WalkLine(x0, y0, x1, y1, width_, height_,
             [&](Int32 x, Int32 y, Float)
             {
                 const size_t i = Index(x, y);
                 color_[i] = argb;
                 depth_[i] = -std::numeric_limits<Float32>::infinity();
             });
}

Bool FrameBuffer::CopyTo(BaseBitmap& out) const
{
    if (width_ == 0 || !out.Init(width_, height_))
        return false;
    for (Int32 y = 0; y < height_; ++y)
        for (Int32 x = 0; x < width_; ++x)
            out.SetPixel(x, y, color_[Index(x, y)]);
    return true;
}

Bool FrameBuffer::SavePng(const Filename& file) const
{
    BaseBitmap bitmap;
    return CopyTo(bitmap) && bitmap.SavePng(file);
}

Bool HostLoadPng(const Filename& file, BaseBitmap* out)
{
    if (!out)
        return false;
    png_image image;
    // libpng's simplified API needs a zeroed structure with its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.ToUtf8().c_str()))
        return false;
    // Checked from the header alone, before the pixel buffer is allocated and the sizes are cast
    // to Int32.
    if (image.width < 1 || image.height < 1 || image.width > FrameBuffer::kMaxSide ||
        image.height > FrameBuffer::kMaxSide)
    {
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes libpng convert grey, palette or 16-bit files, so four bytes per pixel
    // hold below.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    const Int32 width = static_cast<Int32>(image.width), height = static_cast<Int32>(image.height);
    // Set up only after decoding succeeded, so a broken file leaves the caller's bitmap as it was.
    if (!out->Init(width, height))
        return false;
    for (Int32 y = 0; y < height; ++y)
        for (Int32 x = 0; x < width; ++x)
        {
            // Bytes 10 20 30 ff (hex) become 0xff102030.
            const png_byte* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            out->SetPixel(x, y,
                          (static_cast<UInt32>(p[3]) << 24) | (static_cast<UInt32>(p[0]) << 16) |
                              (static_cast<UInt32>(p[1]) << 8) | p[2]);
        }
    return true;
}
