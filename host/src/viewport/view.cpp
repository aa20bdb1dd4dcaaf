/*
 * Converts between world, camera and pixel space for one perspective view or six axis-parallel
 * ones. The setters check their input before changing anything, then refresh the inverse camera
 * and pixel scale that the conversions rely on. WS goes from world to pixels and keeps the camera
 * depth in z, which SW needs for the way back; rays and picking build on these two.
 */
#include "host/viewport/view.h"

#include "host/viewport/framebuffer.h"

#include <cmath>

namespace
{

constexpr Float kPi = 3.14159265358979323846;
// Keeps the perspective division finite for points on the eye plane.
constexpr Float kTinyDepth = 1e-12;

Bool IsFinite(const Matrix& m)
{
    return IsFinite(m.off) && IsFinite(m.v1) && IsFinite(m.v2) && IsFinite(m.v3);
}

Float Determinant(const Matrix& m)
{
    return Dot(m.v1, Cross(m.v2, m.v3));
}

// The camera axes of a side view (offset zero), or false for a number that is none.
Bool SideViewAxes(Int32 projection, Matrix* axes)
{
    const Vector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // right, up, viewing direction; per projection 2 to 7
    const Matrix table[] = {
        Matrix(Vector(), -Z, Y, X),  Matrix(Vector(), Z, Y, -X), Matrix(Vector(), X, Y, Z),
        Matrix(Vector(), -X, Y, -Z), Matrix(Vector(), X, Z, -Y), Matrix(Vector(), -X, Z, Y),
    };
    // Must come before the lookup, as the number is the table index.
    if (projection < PROJECTION_LEFT || projection > PROJECTION_BOTTOM)
        return false;
    *axes = table[projection - PROJECTION_LEFT];
    return true;
}

} // namespace

Matrix HostCameraLookAt(const Vector& eye, const Vector& target)
{
    const Vector forward = (target - eye).GetNormalized();
    if (!IsFinite(forward) || forward.GetSquaredLength() == 0.0)
        return Matrix();
    // Up cross forward vanishes when looking straight up or down, so Z takes over as the
    // reference. Looking along (0, -1, 0) then gives right (1, 0, 0) and up (0, 0, 1), the same
    // axes as the side view that looks down.
    Vector right = Cross(Vector(0, 1, 0), forward);
    if (right.GetLength() < 1e-9)
        right = Cross(Vector(0, 0, 1), forward);
    right = right.GetNormalized();
    return Matrix(eye, right, Cross(forward, right), forward);
}

BaseView::BaseView(Int32 width, Int32 height)
{
    SetViewSize(width, height);
    SetPerspective(HostCameraLookAt(Vector(0, 0, -500), Vector()), kPi / 3.0);
}

Bool BaseView::SetViewSize(Int32 width, Int32 height)
{
    if (width < 1 || height < 1 || width > FrameBuffer::kMaxSide || height > FrameBuffer::kMaxSide)
        return false;
    width_ = width;
    height_ = height;
    pixelScale_ = MeasurePixelScale();
    return true;
}

Bool BaseView::SetPerspective(const Matrix& camera, Float fieldOfView)
{
    const Float det = Determinant(camera);
    // The camera must be invertible. The angle limits keep the tangent in MeasurePixelScale finite
    // and above zero, and the comparison is written so that NaN fails it.
    if (!IsFinite(camera) || !std::isfinite(det) || std::abs(det) < 1e-12 ||
        !(fieldOfView > 0.001 && fieldOfView < kPi - 0.001))
        return false;
    projection_ = PROJECTION_PERSPECTIVE;
    camera_ = camera;
    inverseCamera_ = InvertMatrix(camera);
    fieldOfView_ = fieldOfView;
    pixelScale_ = MeasurePixelScale();
    return true;
}

Bool BaseView::SetOrthographic(Int32 projection, const Vector& centre, Float scale)
{
    Matrix axes;
    if (!SideViewAxes(projection, &axes) || !IsFinite(centre) ||
        !(std::isfinite(scale) && scale > 0.0))
        return false;
    projection_ = projection;
    camera_ = axes;
    camera_.off = centre;
    inverseCamera_ = InvertMatrix(camera_);
    scale_ = scale;
    pixelScale_ = MeasurePixelScale();
    return true;
}

Float BaseView::MeasurePixelScale() const
{
    // Pixels per unit at depth 1, from the horizontal angle: 640 pixels at 90 degrees give 320 /
    // tan 45 = 320. A parallel view has the same scale at every depth. The value depends on the
    // width, so SetViewSize must measure again.
    if (projection_ == PROJECTION_PERSPECTIVE)
        return (width_ * 0.5) / std::tan(fieldOfView_ * 0.5);
    return scale_;
}

Bool BaseView::IsInFront(Float depth) const
{
    return projection_ != PROJECTION_PERSPECTIVE || depth > 0.0;
}

Vector BaseView::WS(const Vector& p) const
{
    return CameraToView(inverseCamera_ * p);
}

Vector BaseView::CameraToView(const Vector& c) const
{
    Float k = pixelScale_;
    if (projection_ == PROJECTION_PERSPECTIVE)
        k /= std::abs(c.z) < kTinyDepth ? (c.z < 0.0 ? -kTinyDepth : kTinyDepth) : c.z;
    // Pixel y grows downwards, hence the minus. In a 640 x 480 view with scale 320, camera point
    // (1, 1, 2) has k = 160 and lands on (480, 80, 2).
    return Vector(width_ * 0.5 + c.x * k, height_ * 0.5 - c.y * k, c.z);
}

Vector BaseView::SW(const Vector& v) const
{
    Float k = 1.0 / pixelScale_;
    if (projection_ == PROJECTION_PERSPECTIVE)
        k *= v.z;
    return camera_ * Vector((v.x - width_ * 0.5) * k, (height_ * 0.5 - v.y) * k, v.z);
}

// In perspective the rays fan out from the eye; in a parallel view they share one direction and
// start on the plane of depth 0.
void BaseView::GetViewRay(Float x, Float y, Vector* origin, Vector* direction) const
{
    if (projection_ == PROJECTION_PERSPECTIVE)
    {
        *origin = camera_.off;
        *direction = (SW(Vector(x, y, 1.0)) - camera_.off).GetNormalized();
    }
    else
    {
        *origin = SW(Vector(x, y, 0.0));
        *direction = camera_.v3;
    }
}

Vector BaseView::ProjectPointOnLine(const Vector& p, const Vector& v, Float mouse_x, Float mouse_y,
                                    Float* offset, Int32* err) const
{
    Vector origin, ray;
    GetViewRay(mouse_x, mouse_y, &origin, &ray);
    // Nearest points of the lines p + s v and origin + r ray.
    const Vector w = p - origin;
    const Float a = Dot(v, v), b = Dot(v, ray), c = Dot(ray, ray);
    const Float d = Dot(v, w), e = Dot(ray, w);
    // Shrinks to zero as the line turns parallel to the ray. Comparing it with a * c makes the
    // test independent of the length of v. The division may yield infinity or NaN, which found
    // then rejects. With p = (0, 0, 0), v = (1, 0, 0) and a ray along z from (3, 0, -5), s is 3.
    const Float denominator = a * c - b * b;
    const Float s = (b * e - c * d) / denominator;
    const Bool found = a > 0.0 && denominator > 1e-12 * a * c && std::isfinite(s) && IsFinite(p);
    if (offset)
        *offset = found ? s : 0.0;
    if (err)
        *err = found ? 0 : 1;
    return found ? p + v * s : p;
}

Bool BaseView::PointInRange(const Vector& p, Int32 x, Int32 y) const
{
    const Vector s = WS(p);
    // Points behind the eye project too, mirrored, and would otherwise be picked.
    if (!IsInFront(s.z))
        return false;
    const Float dx = s.x - x, dy = s.y - y;
    return dx * dx + dy * dy <= kPickRadius * kPickRadius;
}
