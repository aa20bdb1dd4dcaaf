// The camera of an editor view: projection between global space and view pixels.
//
// View positions are (x, y, depth): x in pixels to the right, y in pixels downward, from the
// top left corner; the pixel (i, j) is centred on (i, j). The camera's axis meets the view at
// (width / 2, height / 2). Depth is the distance in front of the camera along its viewing
// direction, in global units; points behind a perspective camera have a depth <= 0 and no
// meaningful x and y.
//
// Camera space is left-handed like global space: x right, y up, z the viewing direction.
//
// Projections (GetProjection):
//   0 perspective: a camera matrix (its offset the eye, v1 right, v2 up, v3 the viewing
//     direction) and a horizontal field of view.
//   2 to 7 orthographic side views, each a fixed set of axes, a centre (the global point shown
//     at the middle of the view; depth 0 passes through it) and a scale in pixels per unit:
//
//     | projection | looks along | right | up | depth grows with |
//     |---|---|---|---|---|
//     | 2 left   | +X | -Z | +Y | x  |
//     | 3 right  | -X | +Z | +Y | -x |
//     | 4 front  | +Z | +X | +Y | z  |
//     | 5 back   | -Z | -X | +Y | -z |
//     | 6 top    | -Y | +X | +Z | -y |
//     | 7 bottom | +Y | -X | +Z | y  |
//
//     An orthographic view shows every depth; depth only orders what is in front.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    PROJECTION_PERSPECTIVE = 0,
    PROJECTION_LEFT = 2,
    PROJECTION_RIGHT = 3,
    PROJECTION_FRONT = 4,
    PROJECTION_BACK = 5,
    PROJECTION_TOP = 6,
    PROJECTION_BOTTOM = 7,
};

// A camera matrix at eye looking at target, with its up axis toward global +Y (toward +Z
// when looking straight up or down). The identity when eye and target coincide or are not
// finite.
Matrix HostCameraLookAt(const Vector& eye, const Vector& target);

class BaseView
{
  public:
    static constexpr Int32 kDefaultWidth = 640;
    static constexpr Int32 kDefaultHeight = 480;
    // The radius PointInRange tests, in pixels.
    static constexpr Float kPickRadius = 10.0;

    // A perspective view of that size (sizes out of range give the default size) looking at
    // the origin from (0, 0, -500) with a 60 degree field of view.
    explicit BaseView(Int32 width = kDefaultWidth, Int32 height = kDefaultHeight);
    virtual ~BaseView() = default;

    Int32 GetWidth() const { return width_; }
    Int32 GetHeight() const { return height_; }
    // Changes the view size; false (nothing changed) for a side below 1 or above
    // FrameBuffer::kMaxSide.
    virtual Bool SetViewSize(Int32 width, Int32 height);

    // Switches to perspective. False (nothing changed) for a singular or non-finite camera
    // matrix, or a field of view (radians, horizontal) that is not within (0.001, pi - 0.001).
    Bool SetPerspective(const Matrix& camera, Float fieldOfView);
    // Switches to orthographic side view projection (2 to 7). False (nothing changed) for
    // another number, a non-finite centre, or a scale that is not a finite number > 0.
    Bool SetOrthographic(Int32 projection, const Vector& centre, Float scale);

    Int32 GetProjection() const { return projection_; }
    // The camera: for a side view its axes with the centre as offset.
    const Matrix& GetCameraMatrix() const { return camera_; }
    Float GetFieldOfView() const { return fieldOfView_; }
    Float GetScale() const { return scale_; }

    // Global point to view position (x, y, depth).
    Vector WS(const Vector& p) const;
    // View position (x, y, depth) to global point; WS(SW(v)) == v up to rounding.
    Vector SW(const Vector& v) const;

    // The view ray under pixel position (x, y): its origin (the eye, or for a side view the
    // point at depth 0) and its unit direction.
    void GetViewRay(Float x, Float y, Vector* origin, Vector* direction) const;

    // The point of the global line p + s * v that lies under the view position (mouse_x,
    // mouse_y): the point of the line nearest to the view ray. *offset gets s, *err 0. When
    // v is zero or runs along the view ray (or an input is not finite) there is no single
    // such point: the answer is p, *offset 0 and *err 1.
    Vector ProjectPointOnLine(const Vector& p, const Vector& v, Float mouse_x, Float mouse_y,
                              Float* offset = nullptr, Int32* err = nullptr) const;
    // Whether the global point shows within kPickRadius pixels of (x, y), the edge included;
    // false for a point behind a perspective camera.
    Bool PointInRange(const Vector& p, Int32 x, Int32 y) const;

  protected:
    // Whether depth lies in front of the camera (every depth does in a side view).
    Bool IsInFront(Float depth) const;
    // Global space to camera space.
    const Matrix& GetInverseCamera() const { return inverseCamera_; }
    // A camera-space point to view position (x, y, depth).
    Vector CameraToView(const Vector& c) const;

  private:
    // Pixels per camera-space unit at depth 1 (perspective) or at any depth (side view), for
    // the current size and projection.
    Float MeasurePixelScale() const;

    Int32 width_ = kDefaultWidth, height_ = kDefaultHeight;
    Int32 projection_ = PROJECTION_PERSPECTIVE;
    Matrix camera_;
    Matrix inverseCamera_;
    Float fieldOfView_ = 0.0;
    Float scale_ = 1.0;
    Float pixelScale_ = 1.0; // MeasurePixelScale() of the current settings
};
