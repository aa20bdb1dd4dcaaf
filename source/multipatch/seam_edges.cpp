#include "multipatch/seam_edges.h"

Bool SelectSeamEdges(PolygonObject*, const Vector*, Int32, Float)
{
    return false;
}

Bool FixSeamBevelPoints(PolygonObject*, const Vector*, Int32, Float)
{
    return true;
}
