/*
 * Turns the leading children of a hierarchy clone into border records, pairing child k with hint
 * k. It first collects the children and only then resolves their splines, so a missing child is
 * reported before an unusable one.
 */
#include "corvella/patch_borders.h"

#include "corvella/build_errors.h"
#include "corvella/spline_access.h"

#include <cassert>

Bool ResolveBorders(const BaseDocument* doc, const BaseObject* clone, Int32 count,
                    const BorderHint* hints, PatchSide* sides, Int32& error)
{
    assert(clone && hints && sides && (count == 3 || count == 4));
    BaseObject* children[4] = {};
    children[0] = clone->GetDown();
    if (!children[0])
    {
        error = PATCH_ERROR_NO_BORDERS;
        return false;
    }
    for (Int32 k = 1; k < count; ++k)
    {
        children[k] = children[k - 1]->GetNext();
        // error keeps the value the caller passed in, so the return value alone tells of this
        // failure.
        if (!children[k])
            return false;
    }
    for (Int32 k = 0; k < count; ++k)
    {
        BaseObject* resolved = GetSplineFromLink(doc, children[k], false);
        SplineObject* spline = resolved ? resolved->GetRealSpline() : nullptr;
        if (!spline)
        {
            error = PATCH_ERROR_BORDER_SPLINE;
            return false;
        }
        // Clears whatever the caller's record held before; sides already filled stay written if a
        // later border fails.
        sides[k] = PatchSide{};
        sides[k].spline = spline;
        sides[k].start = hints[k].start;
        sides[k].end = hints[k].end;
        sides[k].direction = hints[k].direction;
        sides[k].mode = hints[k].mode;
    }
    return true;
}
