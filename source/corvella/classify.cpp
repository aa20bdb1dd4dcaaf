#include "corvella/classify.h"

#include "main/plugin_ids.h"

namespace
{

// The object a guide stands for, or null when a step of the resolution fails.
BaseObject* ResolveGuide(const BaseDocument* doc, BaseObject* op)
{
    BaseObject* resolved = op;
    if (resolved->GetType() == Onull)
    {
        if (!doc)
            return nullptr;
        resolved = resolved->GetDown();
        if (!resolved)
            return nullptr;
    }
    if (resolved->GetType() == Oinstance)
    {
        if (!doc)
            return nullptr;
        resolved = resolved->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, doc);
    }
    return resolved;
}

} // namespace

Int32 ClassifyGuide(const BaseDocument* doc, BaseObject* op)
{
    if (!op)
        return GUIDE_KIND_NONE;
    BaseObject* resolved = ResolveGuide(doc, op);
    if (resolved && (resolved->GetInfo() & OBJECT_ISSPLINE) && resolved->GetRealSpline())
        return GUIDE_KIND_SPLINE;
    return op->GetType() == Opolygon ? GUIDE_KIND_POLYGON : GUIDE_KIND_NONE;
}

BaseObject* GetGroupParent(const BaseObject* op)
{
    BaseObject* parent = op ? op->GetUp() : nullptr;
    return parent && parent->GetType() == ID_MULTIPATCH_OBJECT ? parent : nullptr;
}
