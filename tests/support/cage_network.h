// A spline network for the cage's joint tests: a Null standing in for the cage in a document,
// with linear (or cubic) child splines, and the used-spline list collected from it.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

#include <vector>

class CageNetwork
{
  public:
    CageNetwork();
    ~CageNetwork();
    CageNetwork(const CageNetwork&) = delete;
    CageNetwork& operator=(const CageNetwork&) = delete;

    // A new spline through points, updated, appended as the cage's last child.
    SplineObject* Add(const std::vector<Vector>& points, SPLINETYPE type = SPLINETYPE::LINEAR,
                      Bool closed = false);
    // Collects the used splines into splines; asserts that there are some.
    void Collect();
    // Vertex j of spline i in global space.
    Vector Vertex(Int32 i, Int32 j) const;

    BaseDocument* doc;
    BaseObject* cage;
    CageSplineArray splines;
};
