#include "multipatch/cap_profile.h"

#include "multipatch/multipatch_ids.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr Int32 kMaxBuiltInPoints = 8;      // mode 2 with chamfer, depth and rim
constexpr Float kFlatProfileLimit = 0.0001; // a profile spline narrower than this is flat

// A stored length that is not a finite number reads as absent.
Float ReadLength(const BaseContainer& bc, Int32 id)
{
    const Float value = bc.GetFloat(id);
    return std::isfinite(value) ? value : 0.0;
}

// The built-in wall (mode 1), followed in mode 2 by the lip; answers the point count.
Int32 BuiltInPoints(Vector* out, Int32 mode, Float s, Float c, Float d, Float r)
{
    Int32 count = 0;
    if (c > 0.0)
    {
        out[count++] = Vector(s - c, 0.0, 0.0);
        out[count++] = Vector(s, -c, 0.0);
    }
    else
        out[count++] = Vector(s, 0.0, 0.0);
    out[count++] = Vector(s, -s, 0.0);
    if (d > 0.0)
        out[count++] = Vector(s, -s - d, 0.0);
    if (mode != 2)
        return count;
    const Float bottom = -2.0 * s - d;
    if (c > 0.0)
    {
        out[count++] = Vector(s, bottom + c, 0.0);
        out[count++] = Vector(s - c, bottom, 0.0);
    }
    else
        out[count++] = Vector(s, bottom, 0.0);
    out[count++] = Vector(0.0, bottom, 0.0);
    if (r > 0.0)
        out[count++] = Vector(-r, bottom, 0.0);
    return count;
}

Float LargestAbsX(const Vector* points, Int32 count)
{
    Float m = 0.0;
    for (Int32 k = 0; k < count; ++k)
        m = std::max(m, std::abs(points[k].x));
    return m;
}

// The points of a profile spline relative to its first, or 0 when the spline cannot give a
// profile (missing, of another type, unreadable, shorter than 2 points).
Int32 SplineProfileCount(const BaseObject* spline)
{
    if (!spline || spline->GetType() != Ospline)
        return 0;
    const auto* points = static_cast<const PointObject*>(spline);
    if (!points->GetPointR() || points->GetPointCount() < 2)
        return 0;
    return points->GetPointCount() - 1;
}

// Scales the profile of a spline so that its widest x is s, taking z as x for a spline drawn
// across x; false when it is flat both ways.
Bool ShapeSplineProfile(Vector* points, Int32 count, Float s)
{
    Float m = LargestAbsX(points, count);
    if (m < kFlatProfileLimit)
    {
        for (Int32 k = 0; k < count; ++k)
            points[k].x = points[k].z;
        m = LargestAbsX(points, count);
        if (m < kFlatProfileLimit)
            return false;
    }
    const Float sign = points[0].x < 0.0 ? -1.0 : 1.0;
    const Float scale = s / m;
    for (Int32 k = 0; k < count; ++k)
    {
        const Vector p = points[k] * scale;
        points[k] = Vector(std::max(sign * p.x, 0.0), p.y, 0.0);
    }
    return true;
}

Bool AllocateProfile(CapProfile& profile, Int32 count)
{
    profile.points = NewMemClear<Vector>(count);
    profile.count = profile.points ? count : 0;
    return profile.points != nullptr;
}

} // namespace

CapParameters ReadCapParameters(const BaseContainer& bc)
{
    CapParameters cap;
    cap.mode = bc.GetInt32(MULTIPATCH_CAP_MODE);
    cap.offset = ReadLength(bc, MULTIPATCH_CAP_OFFSET);
    cap.flat = bc.GetBool(MULTIPATCH_CAP_FLAT);
    cap.prefill = bc.GetFloat(MULTIPATCH_CAP_PREFILL);
    cap.size = ReadLength(bc, MULTIPATCH_CAP_SIZE);
    cap.rim = ReadLength(bc, MULTIPATCH_CAP_RIM);
    cap.depth = ReadLength(bc, MULTIPATCH_CAP_DEPTH);
    cap.chamfer = ReadLength(bc, MULTIPATCH_CAP_CHAMFER);
    cap.angle = bc.GetFloat(MULTIPATCH_CAP_ANGLE);
    cap.angleLimit = bc.GetBool(MULTIPATCH_CAP_ANGLE_LIMIT);
    return cap;
}

void FreeCapProfile(CapProfile& profile)
{
    DeleteMem(profile.points);
    profile.count = 0;
}

Bool BuildCapProfile(Int32& mode, CapProfile& profile, Float& chamfer, const CapParameters& cap,
                     const BaseObject* profileSpline)
{
    profile = CapProfile();
    mode = 0;
    chamfer = 0.0;
    if (cap.mode == 1 || cap.mode == 2)
    {
        Vector points[kMaxBuiltInPoints];
        const Int32 count =
            cap.flat ? 1
                     : BuiltInPoints(points, cap.mode, cap.size, cap.chamfer, cap.depth, cap.rim);
        if (cap.flat)
            points[0] = Vector(cap.size, 0.0, 0.0);
        if (!AllocateProfile(profile, count))
            return false;
        std::copy(points, points + count, profile.points);
        mode = cap.mode;
        chamfer = cap.flat ? 0.0 : cap.chamfer;
        return true;
    }
    const Int32 count = cap.mode == 3 ? SplineProfileCount(profileSpline) : 0;
    if (count == 0)
        return true;
    if (!AllocateProfile(profile, count))
        return false;
    const Vector* p = static_cast<const PointObject*>(profileSpline)->GetPointR();
    for (Int32 k = 0; k < count; ++k)
        profile.points[k] = p[k + 1] - p[0];
    if (!ShapeSplineProfile(profile.points, count, cap.size))
    {
        FreeCapProfile(profile);
        return true;
    }
    mode = 3;
    return true;
}
