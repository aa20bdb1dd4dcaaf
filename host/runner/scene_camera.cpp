/*
 * Reads a scene file's camera member into a CameraSpec and later aims a view by it. Reading checks
 * what the JSON alone can show and leaves members that were not given as empty optionals. Aiming
 * takes the bounds of the scene and fills those gaps, with one path for the perspective projection
 * and one for the six side views. Both stages stop at the first problem and report it through
 * SceneError, the aiming stage with the place that reading stored in the spec.
 */
#include "scene_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string_view>

namespace
{

struct ProjectionName
{
    std::string_view name;
    Int32 projection;
};

// ReadProjection compares names exactly, so case matters. Its error text lists the same names by
// hand and has to follow a change here.
constexpr ProjectionName kProjections[] = {
    {"perspective", PROJECTION_PERSPECTIVE},
    {"left", PROJECTION_LEFT},
    {"right", PROJECTION_RIGHT},
    {"front", PROJECTION_FRONT},
    {"back", PROJECTION_BACK},
    {"top", PROJECTION_TOP},
    {"bottom", PROJECTION_BOTTOM},
};

// Both limits are allowed. They keep half the angle between 0.5 and 89.5 degrees, where the
// tangent is finite and positive, so the sine that AimPerspective divides by is not zero.
constexpr Float kMinFieldOfView = 1.0;
constexpr Float kMaxFieldOfView = 179.0;
// The view a default camera takes: from the front right, above.
constexpr Vector kFramingDirection{0.6, 0.7, -1.0};
// How much room a framed scene leaves around its bounds: a perspective view fits the bounds'
// sphere, which already leaves room around the box; a side view fits the box itself.
constexpr Float kSphereMargin = 1.05;
constexpr Float kBoxMargin = 1.2;
// The radius framed for a scene without extent.
constexpr Float kEmptySceneRadius = 100.0;

// Each list holds the members refused for the other kind of projection. "projection" and "size"
// fit both kinds and so stand in neither.
constexpr const char* kPerspectiveMembers[] = {"eye", "target", "fov"};
constexpr const char* kSideViewMembers[] = {"centre", "scale"};

bool ReadProjection(const Json& value, const JsonPath& at, Int32& out, SceneError& error)
{
    std::string name;
    if (!ReadString(value, at, name, error))
        return false;
    for (const ProjectionName& known : kProjections)
        if (known.name == name)
        {
            out = known.projection;
            return true;
        }
    return error.Fail(at, "unknown projection \"" + name +
                              "\" (perspective, left, right, front, back, top or bottom)");
}

// The members that belong to the other kind of projection are mistakes, not silent no-ops.
bool CheckMembersFitProjection(const Json& value, const JsonPath& at, Int32 projection,
                               SceneError& error)
{
    const bool perspective = projection == PROJECTION_PERSPECTIVE;
    // The two lists differ in length, so a span gives both branches one type to loop over.
    const std::span<const char* const> foreign =
        perspective ? std::span<const char* const>(kSideViewMembers) : kPerspectiveMembers;
    for (const char* key : foreign)
        if (FindMember(value, key))
            return error.Fail(at.Key(key),
                              perspective ? "only for the side views (left, right, front, back, "
                                            "top, bottom)"
                                          : "only for the perspective projection");
    return true;
}

bool ReadFieldOfView(const Json& value, const JsonPath& at, Float& out, SceneError& error)
{
    if (!ReadFloat(value, at, out, error))
        return false;
    // Written as a range that must hold, so a NaN would fail as well. On failure out already holds
    // the refused number.
    return (out >= kMinFieldOfView && out <= kMaxFieldOfView) ||
           error.Fail(at, "expected a field of view from 1 to 179 degrees, found " + value.dump());
}

bool ReadScale(const Json& value, const JsonPath& at, std::optional<Float>& out, SceneError& error)
{
    Float scale = 0.0;
    if (!ReadFloat(value, at, scale, error))
        return false;
    // The negated comparison also refuses a NaN, which scale <= 0.0 would let through.
    if (!(scale > 0.0))
        return error.Fail(at, "expected pixels per unit > 0, found " + value.dump());
    out = scale;
    return true;
}

bool ReadSide(const Json& value, const JsonPath& at, Int32& out, SceneError& error)
{
    if (!ReadInt32(value, at, out, error))
        return false;
    return (out >= 1 && out <= FrameBuffer::kMaxSide) ||
           error.Fail(at, "expected pixels from 1 to " + std::to_string(FrameBuffer::kMaxSide) +
                              ", found " + value.dump());
}

bool ReadSize(const Json& value, const JsonPath& at, Int32& width, Int32& height, SceneError& error)
{
    if (!value.is_array() || value.size() != 2)
        return error.Fail(at, "expected [width, height]");
    return ReadSide(value[0], at.Index(0), width, error) &&
           ReadSide(value[1], at.Index(1), height, error);
}

// A missing member is a success that leaves out untouched, which is how the aiming code later
// knows to choose a value itself.
bool ReadOptionalVector(const Json& object, const char* key, const JsonPath& at,
                        std::optional<Vector>& out, SceneError& error)
{
    const Json* member = FindMember(object, key);
    if (!member)
        return true;
    Vector v;
    if (!ReadVector(*member, at.Key(key), v, error))
        return false;
    out = v;
    return true;
}

// The largest angle from the view's axis, horizontally or vertically, that the view shows.
Float HalfViewAngle(const BaseView& view, Float fieldOfView)
{
    // Half the width seen at distance 1; the height follows from the view's proportions, and the
    // tighter side decides. With 45 degrees at 1280 x 720, the halves are 0.414 and 0.233, giving
    // about 13.1 degrees.
    const Float halfWidth = std::tan(fieldOfView * 0.5);
    const Float halfHeight = halfWidth * view.GetHeight() / view.GetWidth();
    return std::atan(std::min(halfWidth, halfHeight));
}

Float Radians(Float degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

bool AimPerspective(const CameraSpec& camera, const SceneBounds& bounds, BaseView& view,
                    SceneError& error)
{
    const Vector centre = bounds.empty ? Vector() : bounds.Centre();
    // The floor of 1 keeps the eye off the target when the scene is a single point, whose radius
    // is 0.
    const Float radius = bounds.empty ? kEmptySceneRadius : std::max(bounds.Radius(), 1.0);
    const Vector target = camera.target.value_or(centre);
    const Float fieldOfView = Radians(camera.fieldOfView);
    // A target off the centre still keeps the whole sphere in view.
    const Float reach = radius + (target - centre).GetLength();
    // A sphere touches a cone of half angle a when its centre is radius / sin(a) from the tip;
    // dividing by the tangent would cut the sphere's edge. For radius 100 around the target and
    // the 13.1 degrees above, the eye stands about 463 units away.
    const Float distance = reach * kSphereMargin / std::sin(HalfViewAngle(view, fieldOfView));
    const Vector eye = camera.eye.value_or(target + kFramingDirection.GetNormalized() * distance);
    // ReadCameraSpec can compare only two given points. A given eye may still coincide with the
    // centre computed from the bounds, or a given target with the eye, and neither leaves a
    // direction to look in.
    if (eye == target)
        return error.Fail(camera.at.Key(camera.eye ? "eye" : "target"),
                          "the eye lies on the target");
    // HostCameraLookAt answers the identity for a non-finite eye, which would be a view.
    return (IsFinite(eye) && view.SetPerspective(HostCameraLookAt(eye, target), fieldOfView)) ||
           error.Fail(camera.at, "the scene's extent is too large to frame");
}

// The pixels per unit at which the bounds' corners fit a side view of that size and centre.
Float FittingScale(const BaseView& view, Int32 projection, const Vector& centre,
                   const SceneBounds& bounds)
{
    // A scratch view at one pixel per unit makes the projected offsets below read as scene units,
    // and leaves the mapping of axes for each side to WS.
    BaseView unit(view.GetWidth(), view.GetHeight());
    unit.SetOrthographic(projection, centre, 1.0);
    Float halfWidth = 0.0, halfHeight = 0.0;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner pick the minimum or maximum for each axis: corner 5 is binary
        // 101, so maximum x, minimum y, maximum z.
        const Vector p{corner & 1 ? bounds.max.x : bounds.min.x,
                       corner & 2 ? bounds.max.y : bounds.min.y,
                       corner & 4 ? bounds.max.z : bounds.min.z};
        const Vector s = unit.WS(p);
        // Offsets are measured from the middle of the view, so with a given centre away from the
        // box the farther side sets the scale.
        halfWidth = std::max(halfWidth, std::abs(s.x - view.GetWidth() * 0.5));
        halfHeight = std::max(halfHeight, std::abs(s.y - view.GetHeight() * 0.5));
    }
    // A box without extent across the view is framed as if it were one unit wide.
    const Float fit = std::min(view.GetWidth() / std::max(halfWidth, 1.0),
                               view.GetHeight() / std::max(halfHeight, 1.0));
    // Halved because the fit divides whole view sides by half extents. For 1280 x 720 and half
    // extents 200 and 100, the fit is min(6.4, 7.2) = 6.4 and the scale 2.67, which puts the edge
    // 533 pixels from the middle, out of 640.
    return fit * 0.5 / kBoxMargin;
}

bool AimSideView(const CameraSpec& camera, const SceneBounds& bounds, BaseView& view,
                 SceneError& error)
{
    const Vector centre = camera.centre.value_or(bounds.empty ? Vector() : bounds.Centre());
    // Without bounds the tighter side spans the empty scene's radius plus margin: at 1280 x 720
    // that is 360 / 120 = 3 pixels per unit.
    const Float fitted = bounds.empty ? std::min(view.GetWidth(), view.GetHeight()) * 0.5 /
                                            (kEmptySceneRadius * kBoxMargin)
                                      : FittingScale(view, camera.projection, centre, bounds);
    return view.SetOrthographic(camera.projection, centre, camera.scale.value_or(fitted)) ||
           error.Fail(camera.at, "the scene's extent is too large to frame");
}

} // namespace

bool ReadCameraSpec(const Json& value, const JsonPath& at, CameraSpec& camera, SceneError& error)
{
    // Stored before any check, since AimView has no path of its own to report.
    camera.at = at;
    if (!ExpectObject(value, at, error) ||
        !CheckKeys(value, at, {"projection", "eye", "target", "fov", "centre", "scale", "size"},
                   error))
        return false;
    // Read ahead of the other members because the next check depends on it. Without it the
    // perspective default holds, so "centre" or "scale" alone is refused.
    if (const Json* projection = FindMember(value, "projection"))
        if (!ReadProjection(*projection, at.Key("projection"), camera.projection, error))
            return false;
    if (!CheckMembersFitProjection(value, at, camera.projection, error) ||
        !ReadOptionalVector(value, "eye", at, camera.eye, error) ||
        !ReadOptionalVector(value, "target", at, camera.target, error) ||
        !ReadOptionalVector(value, "centre", at, camera.centre, error))
        return false;
    if (const Json* fov = FindMember(value, "fov"))
        if (!ReadFieldOfView(*fov, at.Key("fov"), camera.fieldOfView, error))
            return false;
    if (const Json* scale = FindMember(value, "scale"))
        if (!ReadScale(*scale, at.Key("scale"), camera.scale, error))
            return false;
    if (const Json* size = FindMember(value, "size"))
        if (!ReadSize(*size, at.Key("size"), camera.width, camera.height, error))
            return false;
    if (camera.eye && camera.target && *camera.eye == *camera.target)
        return error.Fail(at.Key("eye"), "the eye lies on the target");
    return true;
}

bool AimView(const CameraSpec& camera, const SceneBounds& bounds, BaseView& view, SceneError& error)
{
    return camera.projection == PROJECTION_PERSPECTIVE ? AimPerspective(camera, bounds, view, error)
                                                       : AimSideView(camera, bounds, view, error);
}
