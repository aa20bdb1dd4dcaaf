#include "multipatch/multipatch.h"

BaseObject* MultiPatch::GetVirtualObjects(BaseObject*, HierarchyHelp*)
{
    return nullptr;
}
