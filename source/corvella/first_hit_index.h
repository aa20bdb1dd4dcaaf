// Which polygon of a set a line meets first in index order, as a loop over the polygons in
// order would find it, without testing most of them: a bounding-box tree whose nodes know the
// lowest polygon index below them, so that a branch that cannot beat the best hit so far, or
// whose box the line misses, is passed over.
#pragma once

#include "corvella/host_blocks.h"

#include "host/host.h"

class FirstHitIndex
{
  public:
    // Over the polygons (a triangle when c = d) on the points; both are borrowed and must
    // outlive the index. A polygon with a corner outside the points is never hit. Ready() is
    // false when memory is short.
    FirstHitIndex(const Vector* points, Int32 pointCount, const CPolygon* polygons,
                  Int32 polygonCount);
    Bool Ready() const { return ready_; }

    // The lowest polygon index whose triangle (a, b, c), or for a quad then (a, c, d), the line
    // origin + t·direction meets by IntersectRayTriangle (with oneSided), writing that t; -1 and
    // t unwritten when none. Needs Ready().
    Int32 FirstHit(const Vector& origin, const Vector& direction, Bool oneSided, Float& t) const;

  private:
    struct Node
    {
        Vector lo, hi;      // the box of the polygons below, grown by a margin for rounding
        Int32 lowest;       // the lowest polygon index below
        Int32 left, right;  // the children of an inner node
        Int32 first, count; // a leaf's polygons in order_ (count 0: an inner node)
    };

    Bool HitsPolygon(Int32 index, const Vector& origin, const Vector& direction, Bool oneSided,
                     Float& t) const;
    Int32 Build(Int32 first, Int32 count);
    void BoundLeaf(Node& node) const;

    const Vector* points_;
    Int32 pointCount_;
    const CPolygon* polygons_;
    Int32 polygonCount_;
    HostBlock<Int32> order_;   // boxed polygons, leaf by leaf, each leaf in index order
    HostBlock<Vector> centre_; // per polygon, for the split
    HostBlock<Node> nodes_;
    HostBlock<Int32> unboxed_; // polygons with a corner that is not finite, in index order
    Int32 boxedCount_ = 0;
    Int32 unboxedCount_ = 0;
    Int32 nodeCount_ = 0;
    Bool ready_ = false;
};
