#include "multipatch/cut_groups.h"

Bool ApplyCutGroup(BaseDocument*, BaseObject*, PolygonObject*, BaseContainer&, Int32)
{
    return true;
}
