// The "camera" member of a scene file: how the runner's view looks at the scene, and the
// view aimed by it.
#pragma once

#include "json_values.h"
#include "scene_bounds.h"

#include "host/viewport/viewport.h"

#include <optional>

// The camera as the file gives it; what it leaves out is chosen when the view is aimed, from
// the scene as evaluated then.
struct CameraSpec
{
    Int32 projection = PROJECTION_PERSPECTIVE;
    std::optional<Vector> eye;    // perspective
    std::optional<Vector> target; // perspective
    Float fieldOfView = 45.0;     // perspective: horizontal, in degrees
    std::optional<Vector> centre; // side views
    std::optional<Float> scale;   // side views: pixels per unit
    Int32 width = 1280;
    Int32 height = 720;
    JsonPath at; // where the file gives the camera, for the problems found when aiming
};

// Reads {"projection", "eye", "target", "fov", "centre", "scale", "size"} (all optional) into
// camera. False with the place for an unknown member or projection name, a member of the
// other kind of projection, a field of view outside [1, 179] degrees, a scale that is not a
// number > 0, a size side outside [1, FrameBuffer::kMaxSide], or an eye on the target.
bool ReadCameraSpec(const Json& value, const JsonPath& at, CameraSpec& camera, SceneError& error);

// Sets view to the camera's projection; a missing member frames bounds (an empty box: the
// origin) with a margin: the target or centre is the box's centre, the perspective eye lies
// above, to the right of and in front of it at the distance where the box's bounding sphere
// fits the view, and a side view's scale fits the box. The view keeps its size. False with the
// camera's place when the view cannot take the result (an eye on the target, or an extent
// too large to frame).
bool AimView(const CameraSpec& camera, const SceneBounds& bounds, BaseView& view,
             SceneError& error);
