/*
 * Inserts the Instance first, then sets its link through a temporary holder and finally its
 * matrix.
 */
#include "corvella/instances.h"

#include <cassert>

BaseObject* CreateInstanceOf(BaseDocument* doc, BaseObject* parent, BaseObject* predecessor,
                             BaseObject* object)
{
    assert(doc && object);
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    if (!instance)
        return nullptr;
    instance->SetName(object->GetName());
    doc->InsertObject(instance, parent, predecessor, false);

    BaseLink* link = BaseLink::Alloc();
    // The document owns the Instance by now, so this exit must not free it.
    if (!link)
        return nullptr;
    link->SetLink(object);
    GeData value;
    value.SetBaseLink(*link);
    instance->SetParameter(DescID(DescLevel(INSTANCEOBJECT_LINK, 0, 0)), value, DESCFLAGS_SET_NONE);
    // Must follow the insertion, since a global matrix is converted to a local one against the
    // current parent.
    instance->SetMg(object->GetMg());
    BaseLink::Free(link);
    return instance;
}
