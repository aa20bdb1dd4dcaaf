/*
 * Decides whether a linked guide serves as a spline or a polygon object, and finds the MultiPatch
 * directly above an object.
 */
#include "corvella/classify.h"

#include "corvella/spline_access.h"
#include "main/plugin_ids.h"

Int32 ClassifyGuide(const BaseDocument* doc, BaseObject* op)
{
    if (!op)
        return GUIDE_KIND_NONE;
    // Resolution needs a document even for an object that needs no step.
    BaseObject* resolved = doc ? ResolveLinkedObject(doc, op) : nullptr;
    if (resolved && (resolved->GetInfo() & OBJECT_ISSPLINE) && resolved->GetRealSpline())
        return GUIDE_KIND_SPLINE;
    // Tests op itself, not what it resolved to: a Null whose first child is a polygon object gives
    // none.
    return op->GetType() == Opolygon ? GUIDE_KIND_POLYGON : GUIDE_KIND_NONE;
}

BaseObject* GetGroupParent(const BaseObject* op)
{
    BaseObject* parent = op ? op->GetUp() : nullptr;
    return parent && parent->GetType() == ID_MULTIPATCH_OBJECT ? parent : nullptr;
}
