// The patch object's overlay in the handle pass and the drag of its range handles.
#include "corvella/drawing.h"

#include "corvella/build_results.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "corvella/host_blocks.h"
#include "corvella/patch_settings.h"
#include "corvella/spline_access.h"
#include "main/draw_helpers.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace
{

constexpr Float kPi = 3.14159265358979323846;
const Vector kRangeColor(117.0 / 255.0, 218.0 / 255.0, 169.0 / 255.0);
const Vector kNormalColor(1.0, 1.0, 0.0);
const Vector kLetterColor(1.0, 1.0, 1.0);
const Vector kLetterBoxColor(0.0, 0.0, 0.0);
// Flags of the overlay's handles and strips, and of the normal arrow's line.
constexpr Int32 kOverlayFlags = 2048;
constexpr Int32 kNormalLineFlags = 6144;
// A border part is drawn as about a hundred segments.
constexpr Float kSampleFraction = 0.01;
constexpr Float kMinSampleStep = 0.0001;
// The parameter distance the tangent of a handle is sampled over, and that one tangent
// length of a drag stands for.
constexpr Float kTangentStep = 0.01;
// Tangents shorter than this give no length to divide a drag by.
constexpr Float kMinTangentLength = 0.0001;
// How close the two ends of an open border's range may come.
constexpr Float kMinRangeGap = 0.01;
// Letters sit centred on their corner.
constexpr Float kLetterOffset = 4.0;

// The handles are edited in the camera and model modes only, and never under the select
// tool, which has handles of its own.
Bool ShowsRangeHandles(const BaseDocument* doc, const BaseContainer& bc)
{
    const Int32 mode = doc->GetMode();
    return bc.GetBool(PATCH_SHOW_HANDLES) && doc->GetAction() != ID_SELECT_TOOL &&
           (mode == Mcamera || mode == Mmodel);
}

// How many samples t0 + i * step (i = 1, 2, ...) lie below t1. Counting them first keeps the
// loop finite for any input.
Int32 SampleCount(Float t0, Float t1, Float step)
{
    const Float span = t1 - t0;
    if (!(span > 0.0 && std::isfinite(span)))
        return 0;
    // step is at least a hundredth of the span, so the ratio stays near 100.
    Int32 count = static_cast<Int32>(std::ceil(span / step)) + 1;
    while (count > 0 && !(t0 + count * step < t1))
        --count;
    return count;
}

// The tangent toward increasing parameter at t through the global point at t, sampled
// toward the middle of the spline so that it stays inside [0, 1] on open splines.
Vector RangeTangent(const SplineObject* spline, const SplineLengthData* length, const Matrix& mg,
                    Float t, const Vector& point)
{
    if (t < 0.5)
        return GlobalSplinePoint(spline, length, mg, t + kTangentStep) - point;
    return point - GlobalSplinePoint(spline, length, mg, t - kTangentStep);
}

// Draws border k's used part, marks its highlighted handle and refreshes its two handle
// records. False when the child does not stand for a spline that can be measured.
Bool DrawBorderRange(Corvella& patch, BaseObject* op, BaseObject* child, Int32 k, Int32 hit,
                     const BaseDocument* doc, SplineLengthData* length, BaseDraw* bd)
{
    BaseObject* resolved = GetSplineFromLink(doc, child, false);
    const SplineObject* spline = resolved ? resolved->GetRealSpline() : nullptr;
    if (!spline || !length->Init(spline, 0, 0))
        return false;

    const Matrix mg = child->GetMg();
    bd->SetMatrix_Matrix(op, mg);
    const ParamRange range = UnwrapRange(ReadBorderRange(*op->GetDataInstance(), k));
    Vector p0, p1;
    GetSplinePointWrapped(p0, spline, length, range.start, 0);
    GetSplinePointWrapped(p1, spline, length, range.end, 0);
    DrawSplineSegment(spline, length, p0, p1, range.start, range.end, bd);
    if (hit == 2 * k || hit == 2 * k + 1)
    {
        bd->SetPen(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE), 0);
        bd->DrawHandle(hit == 2 * k ? p0 : p1, DRAWHANDLE::BIG, kOverlayFlags);
    }

    const Vector g0 = mg * p0, g1 = mg * p1;
    const Bool closed = spline->IsClosed();
    patch.handles[2 * k] = {range.start, g0, RangeTangent(spline, length, mg, range.start, g0),
                            closed};
    patch.handles[2 * k + 1] = {range.end, g1, RangeTangent(spline, length, mg, range.end, g1),
                                closed};
    return true;
}

// Draws the range handles of the borders from the first child on, up to the first that cannot
// be drawn. False only when the length data cannot be allocated.
Bool DrawRangeHandles(Corvella& patch, BaseObject* op, const BaseDocument* doc, Int32 borderCount,
                      BaseDraw* bd)
{
    LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
        return false;
    const Int32 hit = op->GetHighlightHandle(bd);
    BaseObject* child = op->GetDown();
    for (Int32 k = 0; k < borderCount && child; ++k, child = child->GetNext())
        if (!DrawBorderRange(patch, op, child, k, hit, doc, length.get(), bd))
            break;
    return true;
}

void DrawNormal(const BaseContainer& bc, BaseDraw* bd)
{
    const Vector centre = bc.GetVector(PATCH_CENTER);
    bd->SetPen(kNormalColor, 0);
    bd->DrawLine(centre, centre + bc.GetVector(PATCH_NORMAL), kNormalLineFlags);
    bd->DrawHandle(centre, DRAWHANDLE::SMALL, kOverlayFlags);
}

void DrawCornerLetters(const BaseContainer& bc, const Matrix& mg, Int32 borderCount, BaseDraw* bd)
{
    for (Int32 i = 0; i < borderCount; ++i)
    {
        const Vector view = bd->WS(mg * bc.GetVector(PATCH_CORNER_A + i));
        const String letter(std::string(1, static_cast<char>('A' + i)));
        DrawLabel(letter, Vector(view.x - kLetterOffset, view.y - kLetterOffset, view.z),
                  kLetterColor, kLetterBoxColor, bd);
    }
}

// The parameter of h moved by the mouse offset along h's tangent: one tangent length is
// kTangentStep of parameter.
Float DraggedParameter(const RangeHandle& h, const Vector& mouse, BaseDraw* bd)
{
    const Vector onLine = bd->ProjectPointOnLine(h.position, h.direction, mouse.x, mouse.y);
    const Vector offset = onLine - h.position;
    const Float tangentLength = h.direction.GetLength();
    auto step = [&](Float angle)
    {
        const Float along = std::cos(angle);
        if (tangentLength < kMinTangentLength)
            return along * kTangentStep;
        return offset.GetLength() * along / tangentLength * kTangentStep;
    };
    const Float forward = GetAngle(offset, h.direction);
    const Float backward = GetAngle(offset, -h.direction);
    return forward > backward ? h.param - step(backward) : h.param + step(forward);
}

// t brought back onto the border: one wrap on a closed spline; on an open one inside [0, 1]
// and kMinRangeGap off the other end of the range (the upper bound wins when both apply).
Float LimitParameter(Float t, Bool closed, Int32 handle, const BaseContainer& bc)
{
    if (closed)
    {
        if (t > 1.0)
            return t - 1.0;
        if (t < 0.0)
            return t + 1.0;
        return t;
    }
    const ParamRange range = ReadBorderRange(bc, handle / 2);
    const Bool isStart = handle % 2 == 0;
    const Float lo = isStart ? 0.0 : range.start + kMinRangeGap;
    const Float hi = isStart ? range.end - kMinRangeGap : 1.0;
    if (t > hi)
        return hi;
    if (t < lo)
        return lo;
    return t;
}

} // namespace

void DrawSplineSegment(const SplineObject* spline, const SplineLengthData* length, const Vector& p0,
                       const Vector& p1, Float t0, Float t1, BaseDraw* bd)
{
    if (!bd)
        return;
    bd->SetPen(kRangeColor, 0);
    bd->DrawHandle(p0, DRAWHANDLE::BIG, kOverlayFlags);
    bd->LineStripBegin();
    bd->LineStrip(p0, kRangeColor, kOverlayFlags);
    const Float step = std::max(kMinSampleStep, (t1 - t0) * kSampleFraction);
    const Int32 samples = spline ? SampleCount(t0, t1, step) : 0;
    for (Int32 i = 1; i <= samples; ++i)
    {
        Vector point;
        GetSplinePointWrapped(point, spline, length, t0 + i * step, 0);
        bd->LineStrip(point, kRangeColor, kOverlayFlags);
    }
    bd->LineStrip(p1, kRangeColor, kOverlayFlags);
    bd->LineStripEnd();
    bd->DrawHandle(p1, DRAWHANDLE::BIG, kOverlayFlags);
}

Float GetAngle(const Vector& a, const Vector& b)
{
    const Float lengths = a.GetLength() * b.GetLength();
    const Float cosine = lengths > 0.0 ? Dot(a, b) / lengths : 0.0;
    if (cosine >= 1.0)
        return 0.0;
    if (cosine <= -1.0)
        return kPi;
    if (std::isnan(cosine))
        return kPi / 2.0;
    return std::acos(cosine);
}

Int32 Corvella::Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh)
{
    if (drawpass != DRAWPASS_HANDLES)
        return DRAWRESULT_SKIP;
    BaseDocument* doc = bh ? bh->GetDocument() : nullptr;
    if (!op || !bd || !doc || doc->GetActiveObject() != op || !IsVisibleInEditor(doc, op))
        return DRAWRESULT_OK;
    const BaseContainer& bc = *op->GetDataInstance();
    const Int32 borderCount = ReadBorderCount(bc);
    if (borderCount == 0)
        return DRAWRESULT_OK;
    if (ShowsRangeHandles(doc, bc) && !DrawRangeHandles(*this, op, doc, borderCount, bd))
        return DRAWRESULT_OK;

    const Matrix mg = bh->GetMg();
    bd->SetMatrix_Matrix(op, mg);
    if (bc.GetBool(PATCH_SHOW_NORMAL) && op->GetDeformMode())
        DrawNormal(bc, bd);
    if (bc.GetBool(PATCH_SHOW_LETTERS))
        DrawCornerLetters(bc, mg, borderCount, bd);
    return DRAWRESULT_OK;
}

Int32 Corvella::DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier)
{
    if ((qualifier & QUALIFIER_CTRL) || !op || !bd)
        return -1;
    const BaseContainer& bc = *op->GetDataInstance();
    if (!bc.GetBool(PATCH_SHOW_HANDLES))
        return -1;
    const Int32 handleCount = 2 * ReadBorderCount(bc);
    for (Int32 i = 0; i < handleCount; ++i)
    {
        if (bd->PointInRange(handles[i].position, x, y))
        {
            grabbedHandle = handles[i];
            return i;
        }
    }
    return -1;
}

Bool Corvella::MoveHandle(BaseObject* op, BaseObject*, const Vector& mouse_pos, Int32 hit_id, Int32,
                          BaseDraw* bd)
{
    if (!bd || !op)
        return false;
    BaseContainer& bc = *op->GetDataInstance();
    if (hit_id < 0 || hit_id >= static_cast<Int32>(std::size(handles)))
        return false;
    const Float dragged = DraggedParameter(handles[hit_id], mouse_pos, bd);
    const Float t = LimitParameter(dragged, grabbedHandle.closed, hit_id, bc);
    if (!std::isfinite(t))
        return false;
    bc.SetFloat(PATCH_RANGE_START_1 + hit_id, t);
    return true;
}
