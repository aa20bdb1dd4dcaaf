#include "multipatch/hole_fill.h"

Bool FillHoles(BaseDocument*, PolygonObject*, BaseContainer&)
{
    return true;
}
