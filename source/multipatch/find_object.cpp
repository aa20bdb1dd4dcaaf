#include "multipatch/find_object.h"

namespace
{

// The object after op in a pre-order walk of top's subtree, or null after its last object.
BaseObject* NextInSubtree(BaseObject* op, const BaseObject* top)
{
    if (op->GetDown())
        return op->GetDown();
    for (; op != top; op = op->GetUp())
        if (op->GetNext())
            return op->GetNext();
    return nullptr;
}

} // namespace

BaseObject* FindObjectOfType(BaseObject* node, Int32 type, Bool siblings)
{
    for (BaseObject* top = node; top; top = siblings ? top->GetNext() : nullptr)
        for (BaseObject* op = top; op; op = NextInSubtree(op, top))
            if (op->GetType() == type)
                return op;
    return nullptr;
}
