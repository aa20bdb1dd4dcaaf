/*
 * Maps border children to the objects a user would select and hands those to the document's
 * selection, either for the whole loop or for one border.
 */
#include "corvella/border_selection.h"

#include "corvella/spline_access.h"

#include <cassert>

namespace
{

// The object a border child stands for when selected, or null.
BaseObject* SelectableSpline(BaseDocument* doc, BaseObject* child)
{
    if (child->GetType() == Ospline)
        return child;
    if (child->GetType() != Oinstance)
        return nullptr;
    BaseObject* link = child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, doc);
    // The spline lookup serves as a test; what gets selected is the linked object itself, not the
    // spline found through it.
    return link && GetSplineFromLink(doc, link, false) ? link : nullptr;
}

} // namespace

void SelectBorderSplines(BaseDocument* doc, const BaseObject* op)
{
    assert(doc && op);
    Int32 mode = SELECTION_NEW;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        if (BaseObject* spline = SelectableSpline(doc, child))
        {
            doc->SetActiveObject(spline, mode);
            // Switches after the first hit, not the first child, so when no child stands for a
            // spline the old selection stays.
            mode = SELECTION_ADD;
        }
}

void SelectBorderSpline(BaseDocument* doc, const BaseObject* op, Int32 k)
{
    assert(doc && op);
    BaseObject* child = op->GetDown();
    for (Int32 i = 0; child && i < k; ++i)
        child = child->GetNext();
    if (!child)
        return;
    if (BaseObject* spline = SelectableSpline(doc, child))
        doc->SetActiveObject(spline, SELECTION_NEW);
}
