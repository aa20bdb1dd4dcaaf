// The host's menu of plug-in objects: what happens when the user creates one from it.
#pragma once

#include "host/scene/document.h"

// The name the menu shows for a registered plug-in object: its registered name without the
// menu-order prefix ("#$3 Corvella Patch" shows as "Corvella Patch"). Empty for an id that
// is no registered object.
String HostMenuName(Int32 id);

// The user picks the plug-in object id from the menu with doc's current selection: the object
// is made (its allocator, then Init) and named (name, or the menu's name when name is null),
// inserted into doc at the top level at the origin in front of the top-level object that
// holds the first active object (first of all when nothing is active), sent
// MSG_MENUPREPARE with doc, recorded as one undo step (UNDOTYPE_NEWOBJ) and made the only
// active object. Answers the object, or null for a null doc, an id that is no registered
// object, or when it cannot be made (nothing changes then).
BaseObject* HostCreateFromMenu(BaseDocument* doc, Int32 id, const String* name = nullptr);
