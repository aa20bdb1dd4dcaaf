// Instance children that follow the user's splines, so that creating a patch never moves them.
#pragma once

#include "host/host.h"

// A new Instance (type 5126) in doc under parent (null: the top level) after predecessor
// (null: as the first child), without the host's name check, named as object, linking to it
// through its parameter 1001 and placed at object's global matrix. Null when the Instance
// cannot be allocated; also null when the link holder cannot, and the Instance then stays in
// doc as inserted, without link. Needs doc and object.
BaseObject* CreateInstanceOf(BaseDocument* doc, BaseObject* parent, BaseObject* predecessor,
                             BaseObject* object);
