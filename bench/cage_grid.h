// The spline cage the cage benchmarks time: an N x N grid of cubic splines (N horizontal, N
// vertical, N points each, 10 units apart), crossing at vertices that are jittered by up to a
// third of the joint tolerance, under a Null standing in for the cage in a document.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

#include <vector>

inline constexpr Float kCageGridTolerance = 0.1;

class CageGrid
{
  public:
    explicit CageGrid(Int32 n);
    ~CageGrid();
    CageGrid(const CageGrid&) = delete;
    CageGrid& operator=(const CageGrid&) = delete;

    // Whether the scene was built and its splines collected.
    Bool Ready() const { return ready_; }
    // Puts every vertex back where the grid was built, as before the first joint search.
    void Restore();

    BaseDocument* doc = nullptr;
    BaseObject* cage = nullptr;
    CageSplineArray splines;

  private:
    std::vector<std::vector<Vector>> points_;
    Bool ready_ = false;
};
