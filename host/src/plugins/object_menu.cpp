#include "host/plugins/object_menu.h"

#include "host/plugins/plugins.h"

namespace
{

// The top-level object that holds op (op itself at the top level).
BaseObject* TopLevelHolder(BaseObject* op)
{
    while (op && op->GetUp())
        op = op->GetUp();
    return op;
}

} // namespace

String HostMenuName(Int32 id)
{
    const PluginEntry* entry = FindPlugin(id);
    if (!entry || entry->kind != PLUGINTYPE_OBJECT)
        return String();
    // The prefix "#$" and the sort number up to the first space orders the menu.
    const String& name = entry->name;
    if (name.GetLength() < 2 || name.GetChar(0) != '#' || name.GetChar(1) != '$')
        return name;
    Int32 space = 0;
    if (!name.FindFirst(' ', &space))
        return name;
    return name.SubStr(space + 1, -1);
}

BaseObject* HostCreateFromMenu(BaseDocument* doc, Int32 id, const String* name)
{
    const PluginEntry* entry = FindPlugin(id);
    if (!doc || !entry || entry->kind != PLUGINTYPE_OBJECT)
        return nullptr;
    BaseObject* op = BaseObject::Alloc(id);
    if (!op)
        return nullptr;
    op->SetName(name ? *name : HostMenuName(id));

    BaseObject* holder = TopLevelHolder(doc->GetActiveObject());
    doc->InsertObject(op, nullptr, holder ? holder->GetPred() : nullptr);
    op->Message(MSG_MENUPREPARE, doc);
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_NEWOBJ, op);
    doc->EndUndo();
    doc->SetActiveObject(op, SELECTION_NEW);
    return op;
}
