/*
 * Makes splines in two steps: allocation with the points written in, then naming, updating and
 * appending to a document. The update message follows the points, so that whatever it computes
 * sees their final positions.
 */
#include "spline_through.h"

SplineObject* AllocSplineThrough(const std::vector<Vector>& points, SPLINETYPE type)
{
    SplineObject* spline = SplineObject::Alloc(static_cast<Int32>(points.size()), type);
    // A failed allocation skips the loop, and the null goes back to the caller.
    for (size_t i = 0; spline && i < points.size(); ++i)
        spline->GetPointW()[i] = points[i];
    return spline;
}

SplineObject* AddNamedSpline(BaseDocument& doc, const char* name, const std::vector<Vector>& points,
                             BaseObject* parent)
{
    SplineObject* spline = AllocSplineThrough(points);
    if (!spline)
        return nullptr;
    spline->SetName(name);
    spline->Message(MSG_UPDATE);
    BaseObject* last = nullptr;
    if (parent)
        last = parent->GetDownLast();
    else
        for (BaseObject* op = doc.GetFirstObject(); op; op = op->GetNext())
            last = op;
    doc.InsertObject(spline, parent, last);
    return spline;
}
