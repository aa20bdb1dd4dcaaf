// Finding an object of a type in an object tree.
#pragma once

#include "host/host.h"

// The first object of that type in a depth-first, pre-order walk of node's subtree (node
// first) and, with siblings, then of the subtree of each sibling after node in order. Null
// when none matches or node is null.
BaseObject* FindObjectOfType(BaseObject* node, Int32 type, Bool siblings);
