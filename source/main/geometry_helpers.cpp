/*
 * Compares vectors with a tolerance, moves a curve parameter into new value ranges and runs the
 * host's modeling commands. The curve path copies the old knot positions into a fixed array,
 * builds a second curve from them and stores it under the same id as its last step. The command
 * wrappers work on a ModelingCommandData and pass on the host's answer. No state is kept between
 * calls.
 */
#include "main/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// A curve keeps at most this many knots when it is rebuilt.
constexpr Int32 kMaxRescaledKnots = 50;

// The bevel tool's settings: the offset, and those every bevel of the plug-in runs with.
constexpr Int32 kBevelOffset = 1002;
constexpr struct
{
    Int32 key;
    Int32 value;
} kBevelIntSettings[] = {{1100, 0}, {1001, 0}, {1003, 0}, {1201, 0}, {1302, 1}};
constexpr Int32 kBevelFloatKey = 1202;
constexpr Float kBevelFloatValue = 1.0;

struct KnotPositions
{
    Vector pos[kMaxRescaledKnots];
    Int32 count = 0;
};

// The positions of the curve's first knots in their order; false when one cannot be read.
Bool CopyKnotPositions(const SplineData& curve, KnotPositions& out)
{
    // The cap keeps the loop inside pos: a curve of 60 knots yields its first 50.
    out.count = std::min(curve.GetKnotCount(), kMaxRescaledKnots);
    for (Int32 i = 0; i < out.count; ++i)
    {
        const CustomSplineKnot* knot = curve.GetKnot(i);
        if (!knot)
            return false;
        out.pos[i] = knot->vPos;
    }
    return true;
}

// Tests the y range alone; GetRange just fills all six values. A range of -1 to 1 fails, which is
// how RescaleSplineParameter knows a curve it has already rebuilt.
Bool IsUnitRange(const SplineData& curve)
{
    Float xMin, xMax, xSteps, yMin, yMax, ySteps;
    curve.GetRange(&xMin, &xMax, &xSteps, &yMin, &yMax, &ySteps);
    return !(yMin < 0.0 || yMax > 1.0);
}

} // namespace

// Each axis is tested by itself, not the distance: with eps 1, points 1 apart on all three axes
// are equal.
Bool VectorEqual(const Vector& a, const Vector& b, Float eps)
{
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

Bool RescaleSplineParameter(BaseContainer& bc, Int32 id, Float xMin, Float xMax, Float xSteps,
                            Float yMin, Float yMax, Float ySteps, Int32 interpolation)
{
    const GeData* value = bc.GetDataPointer(id);
    const SplineData* oldCurve = value ? value->GetCustomDataType<SplineData>() : nullptr;
    if (!oldCurve)
        return false;
    if (!IsUnitRange(*oldCurve))
        return true;
    KnotPositions knots;
    if (!CopyKnotPositions(*oldCurve, knots))
        return false;

    // The new curve is complete before it replaces the old one, so a failure keeps the old.
    GeData rebuilt = SplineData::MakeData();
    SplineData* curve = rebuilt.GetCustomDataType<SplineData>();
    if (!curve)
        return false;
    curve->SetRange(xMin, xMax, xSteps, yMin, yMax, ySteps);
    curve->SortKnots(-1);
    for (Int32 i = 0; i < knots.count; ++i)
    {
        const Bool endKnot = i == 0 || i == knots.count - 1;
        // Maps a unit value linearly: y = 0.25 into -1 to 1 gives 0.25 * 2 - 1 = -0.5.
        curve->InsertKnot(knots.pos[i].x * (xMax - xMin) + xMin,
                          knots.pos[i].y * (yMax - yMin) + yMin, endKnot ? FLAG_KNOT_LOCK : 0);
    }
    for (Int32 i = 0; i < curve->GetKnotCount(); ++i)
        curve->SetKnotInterpolation(i, interpolation);
    // curve points into rebuilt, so it must not be used after this move.
    bc.SetData(id, std::move(rebuilt));
    return true;
}

Bool RunModelingCommand(Int32 command, BaseDocument* doc, BaseObject* op, BaseContainer* settings,
                        MODELINGCOMMANDMODE mode)
{
    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = op;
    cd.bc = settings;
    cd.mode = mode;
    return SendModelingCommand(command, cd);
}

Bool RunBevelCommand(ModelingCommandData& cd)
{
    Bool result = false;
    if (BaseContainer* settings = cd.bc)
    {
        for (const auto& setting : kBevelIntSettings)
            settings->SetInt32(setting.key, setting.value);
        // Copies the caller's offset to the key the tool reads; a missing one counts as 0. These
        // settings stay in the caller's container after the call.
        settings->SetFloat(kBevelOffset, settings->GetFloat(BEVEL_OFFSET_INPUT, 0.0));
        settings->SetFloat(kBevelFloatKey, kBevelFloatValue);
        result = SendModelingCommand(ID_MODELING_BEVEL_TOOL, cd);
    }
    // Stands outside the branch so that it also runs without settings; callers cannot use
    // cd.result afterwards.
    AtomArray::Free(cd.result);
    return result;
}
