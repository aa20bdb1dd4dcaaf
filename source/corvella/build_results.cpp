/*
 * Collects what a patch build found out about its borders and writes it into the patch's
 * container. MeasureBorders fills a PatchResults without touching the container, and
 * WritePatchResults stores it afterwards. Flags in the results tell how far the build came, so a
 * build that stopped early stores what it reached and leaves the other entries as they were.
 * ReadBorderCount gives the stored count back to code that works on the borders later.
 */
#include "corvella/build_results.h"

#include "corvella/build_errors.h"
#include "corvella/corvella_ids.h"
#include "corvella/host_blocks.h"
#include "corvella/int32_conversion.h"
#include "corvella/patch_settings.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace
{

// How far a triangle build widens the range of a hinted border.
constexpr Float kRangeWidening = 0.01;

// A border found before its spline's start (through the wrap point of a closed spline) is
// reported one turn later, so that readers of the results see parameters from 0 on.
void ShiftIntoUnitTurn(Float& s, Float& e)
{
    // For example, -0.2 to 0.1 becomes 0.8 to 1.1. Both ends move together, so the length and
    // direction of the stretch stay the same.
    if (s < 0.0)
    {
        s += 1.0;
        e += 1.0;
    }
    if (e < 0.0)
    {
        s += 1.0;
        e += 1.0;
    }
}

Float BackIntoUnitTurn(Float t)
{
    // Undoes the shift for one parameter: 1.1 becomes 0.1. Exactly 1.0 stays, so a range that ends
    // at the spline's end does not jump to its start.
    return t > 1.0 ? t - 1.0 : t;
}

// The range a hinted border takes from the parameters the build found.
ParamRange HintedRange(const PatchSide& side, Float s, Float e, HintRangeStyle style)
{
    Float first = BackIntoUnitTurn(s);
    Float last = BackIntoUnitTurn(e);
    // The swap must come before the widening, which moves first down and last up. With a negative
    // direction, 0.7 and 0.2 become 0.2 to 0.7, and widened 0.19 to 0.71.
    if (side.direction < 0.0)
        std::swap(first, last);
    if (style == HintRangeStyle::Widened)
    {
        first = std::max(0.0, first - kRangeWidening);
        last = std::min(1.0, last + kRangeWidening);
    }
    return {first, last};
}

void RecordEndPoints(const SplineObject* spline, const BaseObject* child, BorderResult& border)
{
    const Int32 count = spline->GetPointCount();
    // With fewer than two points there is no second point to record, and hasEndPoints stays as it
    // was.
    if (count <= 1)
        return;
    const Vector* points = spline->GetPointR();
    // The matrix is the border child's, not the spline's: the two can be different objects, and
    // the child gives the place in the patch.
    const Matrix mg = child->GetMg();
    border.hasEndPoints = true;
    border.firstPoint = mg * points[0];
    border.secondPoint = mg * points[1];
    border.lastPoint = mg * points[count - 1];
}

// Marks the hints of border k as used and gives the border its new range.
void WriteConsumedHint(BaseContainer& bc, Int32 k, const ParamRange& range)
{
    // A default BorderHint supplies the values to store, so the used hint does not apply again in
    // the next build.
    const BorderHint none;
    bc.SetFloat(PatchHintId(PATCH_HINT_START, k), none.start);
    bc.SetFloat(PatchHintId(PATCH_HINT_END, k), none.end);
    bc.SetFloat(PatchHintId(PATCH_HINT_DIRECTION, k), none.direction);
    bc.SetInt32(PatchHintId(PATCH_HINT_MODE, k), none.mode);
    bc.SetFloat(PatchRangeStartId(k), range.start);
    bc.SetFloat(PatchRangeEndId(k), range.end);
}

void WriteBorderResult(BaseContainer& bc, Int32 k, const BorderResult& border)
{
    // Comes before the measured test because a hint counts as used even when the length of its
    // spline could not be measured.
    if (border.hintUsed)
        WriteConsumedHint(bc, k, border.range);
    if (!border.measured)
        return;
    bc.SetFloat(PatchBorderId(PATCH_BORDER_START, k), border.start);
    bc.SetFloat(PatchBorderId(PATCH_BORDER_END, k), border.end);
    bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, k), border.pointCount);
    bc.SetInt32(PatchBorderId(PATCH_BORDER_LENGTH, k), border.length);
    if (!border.hasEndPoints)
        return;
    bc.SetVector(PatchBorderId(PATCH_BORDER_FIRST_POINT, k), border.firstPoint);
    bc.SetVector(PatchBorderId(PATCH_BORDER_SECOND_POINT, k), border.secondPoint);
    bc.SetVector(PatchBorderId(PATCH_BORDER_LAST_POINT, k), border.lastPoint);
}

void WriteCornerResults(BaseContainer& bc, const Vector* corners, Int32 count)
{
    // With three corners the fourth entry repeats the third, so all four hold values of this
    // build.
    for (Int32 i = 0; i < 4; ++i)
        bc.SetVector(PATCH_CORNER_A + i, corners[std::min(i, count - 1)]);
    // The modulo closes the loop: for three corners the last edge runs from corner 2 back to
    // corner 0, and the fourth edge entry is not written.
    for (Int32 i = 0; i < count; ++i)
        bc.SetVector(PATCH_EDGE_AB + i, corners[(i + 1) % count] - corners[i]);

    // The normal is scaled to half the mean length of the two edges from the first corner: lengths
    // 4 and 2 give 6 * 0.25 = 1.5.
    const Vector ab = corners[1] - corners[0];
    const Vector ac = corners[2] - corners[0];
    bc.SetVector(PATCH_NORMAL,
                 Cross(ab, ac).GetNormalized() * ((ab.GetLength() + ac.GetLength()) * 0.25));
}

} // namespace

Bool MeasureBorders(const BaseObject* patch, const PatchSide* sides, const Float* starts,
                    const Float* ends, Int32 count, HintRangeStyle style, PatchResults& found,
                    Int32& error)
{
    assert(patch && sides && starts && ends && (count == 3 || count == 4));
    const LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
    {
        error = PATCH_ERROR_LENGTH_ALLOC;
        return false;
    }
    // The children are walked in step with the sides, so child k must be the border that side k
    // was made from.
    const BaseObject* child = patch->GetDown();
    for (Int32 k = 0; k < count; ++k)
    {
        BorderResult& border = found.borders[k];
        // Set before the measuring, so the parameters and a used hint are still stored when this
        // border fails.
        border.reached = true;
        border.start = starts[k];
        border.end = ends[k];
        ShiftIntoUnitTurn(border.start, border.end);
        // A negative start marks a side without a hint.
        if (sides[k].start >= 0.0)
        {
            border.hintUsed = true;
            border.range = HintedRange(sides[k], border.start, border.end, style);
        }
        const SplineObject* spline = sides[k].spline;
        if (!length->Init(spline, 0, 0))
        {
            error = PATCH_ERROR_LENGTH_INIT;
            return false;
        }
        border.measured = true;
        border.pointCount = spline->GetPointCount();
        // Stored as whole hundredths, cut off and not rounded: 12.349 gives 1234.
        border.length = TruncateToInt32(length->GetLength() * 100.0);
        // Too few children end the measuring with error left as the caller set it.
        if (!child)
            return false;
        RecordEndPoints(spline, child, border);
        child = child->GetNext();
    }
    return true;
}

void WritePatchResults(BaseContainer& bc, const PatchResults& found)
{
    assert(found.cornerCount == 0 || found.cornerCount == 3 || found.cornerCount == 4);
    bc.SetInt32(PATCH_BORDER_COUNT, found.borderCount);
    bc.SetInt32(PATCH_QUAD_LAYOUT, found.quadLayout ? 1 : 0);
    if (!found.subdivisionsRead)
        return;
    bc.SetInt32(PATCH_USED_SUBDIV_U, found.usedU);
    bc.SetInt32(PATCH_USED_SUBDIV_V, found.usedV);
    // Borders are reached in order, so the first one not reached ends the loop and later ones keep
    // their stored values.
    for (Int32 k = 0; k < 4 && found.borders[k].reached; ++k)
        WriteBorderResult(bc, k, found.borders[k]);
    // Without corners, the corner, edge, normal and centre entries keep their stored values.
    if (found.cornerCount == 0)
        return;
    // A three-border patch has no fourth border.
    if (found.cornerCount == 3)
        bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, 3), 0);
    WriteCornerResults(bc, found.corners, found.cornerCount);
    bc.SetVector(PATCH_CENTER, found.centre);
}

Int32 ReadBorderCount(const BaseContainer& bc)
{
    const Int32 count = bc.GetInt32(PATCH_BORDER_COUNT, 0);
    // Any other stored number counts as no borders, so callers may use count - 1 as a border index
    // after testing for at least 3.
    return count == 3 || count == 4 ? count : 0;
}
