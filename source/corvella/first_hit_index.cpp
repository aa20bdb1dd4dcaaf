/*
 * Builds a bounding-box tree over a polygon set and walks it to find the lowest-numbered polygon a
 * line meets. The constructor drops polygons with corners out of range, sets aside those with a
 * corner that is not finite, and gives the rest to Build, which halves them recursively and has
 * BoundLeaf box each leaf. FirstHit tests the set-aside polygons first, then walks the tree with
 * its own stack. HitsPolygon makes the exact test throughout, so the tree only decides which
 * polygons are asked. Boxes are computed once, so the points must not change afterwards.
 */
#include "corvella/first_hit_index.h"

#include "corvella/grid.h"
#include "corvella/intersections.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace
{

constexpr Int32 kLeafPolygons = 4;
constexpr Int32 kStackDepth = 128; // halving splits stay far below this for any Int32 count
constexpr Float kMargin = 1e-6;    // relative to a box's size and distance from the origin

Bool CornersFinite(const Vector* points, const CPolygon& p)
{
    return IsFinite(points[p.a]) && IsFinite(points[p.b]) && IsFinite(points[p.c]) &&
           IsFinite(points[p.d]);
}

Vector Min(const Vector& a, const Vector& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector Max(const Vector& a, const Vector& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Float Largest(const Vector& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Whether the whole line (t of either sign) meets the box.
Bool LineMeetsBox(const Vector& origin, const Vector& direction, const Vector& lo, const Vector& hi)
{
    // Starts as the whole line; each axis then narrows the interval of t in which the line is
    // inside the box.
    Float enter = -std::numeric_limits<Float>::infinity();
    Float leave = std::numeric_limits<Float>::infinity();
    const Float o[3] = {origin.x, origin.y, origin.z};
    const Float d[3] = {direction.x, direction.y, direction.z};
    const Float l[3] = {lo.x, lo.y, lo.z};
    const Float h[3] = {hi.x, hi.y, hi.z};
    for (Int32 axis = 0; axis < 3; ++axis)
    {
        // A line parallel to this pair of planes is inside them for every t or for none. Dividing
        // would give 0/0, not a number, when the origin lies on a plane.
        if (d[axis] == 0.0)
        {
            if (o[axis] < l[axis] || o[axis] > h[axis])
                return false;
            continue;
        }
        // With o = 0, l = 4, h = 6, a direction of 2 gives 2 and 3, and -2 gives -2 and -3; the
        // min and max below put either pair in order.
        const Float t1 = (l[axis] - o[axis]) / d[axis];
        const Float t2 = (h[axis] - o[axis]) / d[axis];
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    // Equality counts as meeting, so a line that touches just an edge or a corner is kept.
    return enter <= leave;
}

} // namespace

FirstHitIndex::FirstHitIndex(const Vector* points, Int32 pointCount, const CPolygon* polygons,
                             Int32 polygonCount)
    : points_(points), pointCount_(pointCount), polygons_(polygons),
      polygonCount_(std::max(polygonCount, 0))
{
    // Sort the polygons into those a box can hold and those it cannot: a corner that is not
    // finite may make every test succeed, so those are tested for every line.
    for (Int32 i = 0; i < polygonCount_; ++i)
        if (PolygonCornersWithin(polygons_[i], pointCount_))
            ++(CornersFinite(points_, polygons_[i]) ? boxedCount_ : unboxedCount_);
    order_ = AllocHostBlock<Int32>(std::max(boxedCount_, 1));
    centre_ = AllocHostBlock<Vector>(std::max(polygonCount_, 1));
    // Leaves are never empty, so there are at most boxedCount_ of them and fewer than twice that
    // many nodes. The Int64 keeps the doubling from overflowing.
    nodes_ = AllocHostBlock<Node>(2 * static_cast<Int64>(boxedCount_) + 1);
    unboxed_ = AllocHostBlock<Int32>(std::max(unboxedCount_, 1));
    if (!order_ || !centre_ || !nodes_ || !unboxed_)
        return;
    Int32 boxed = 0, unboxed = 0;
    // Must apply the same two tests as the counting loop above, since the blocks were sized from
    // its counts.
    for (Int32 i = 0; i < polygonCount_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (!PolygonCornersWithin(p, pointCount_))
            continue;
        if (!CornersFinite(points_, p))
        {
            unboxed_[unboxed++] = i;
            continue;
        }
        order_[boxed++] = i;
        // Indexed by polygon number, not by place in order_, so it stays valid while Build
        // reorders. A triangle counts c twice, which shifts only the split and not the result.
        centre_[i] = (points_[p.a] + points_[p.b] + points_[p.c] + points_[p.d]) * 0.25;
    }
    // Build reads the first entry of its range, so it must not be called with an empty one.
    if (boxedCount_ > 0)
        Build(0, boxedCount_);
    ready_ = true;
}

// The box of a leaf's polygons, grown so that no hit the triangle test finds through its
// rounding lies outside.
void FirstHitIndex::BoundLeaf(Node& node) const
{
    // An inside-out box: the first corner replaces both ends.
    Vector lo(std::numeric_limits<Float>::infinity());
    Vector hi(-std::numeric_limits<Float>::infinity());
    for (Int32 k = node.first; k < node.first + node.count; ++k)
    {
        const CPolygon& p = polygons_[order_[k]];
        for (const Int32 corner : {p.a, p.b, p.c, p.d})
        {
            lo = Min(lo, points_[corner]);
            hi = Max(hi, points_[corner]);
        }
    }
    // A flat polygon spanning 0 to 10 gets 1e-6 * (10 + 10) = 2e-5 on each side, so its box has
    // some thickness.
    const Float margin = kMargin * (Largest(hi - lo) + std::max(Largest(lo), Largest(hi)));
    node.lo = lo - Vector(margin);
    node.hi = hi + Vector(margin);
}

// The node over order_[first, first + count): halves split at the median centre along the
// longest side of the centres' box, so the depth stays logarithmic whatever the shapes.
Int32 FirstHitIndex::Build(Int32 first, Int32 count)
{
    // Taken before the children are built, so the root is node 0, where FirstHit starts.
    const Int32 index = nodeCount_++;
    Int32* begin = order_.get() + first;
    Int32* end = begin + count;
    if (count <= kLeafPolygons)
    {
        // Index order makes *begin the leaf's lowest polygon and lets FirstHit stop at the first
        // hit in the leaf.
        std::sort(begin, end);
        Node& leaf = nodes_[index];
        leaf = Node{Vector(), Vector(), *begin, -1, -1, first, count};
        BoundLeaf(leaf);
        return index;
    }
    Vector lo(std::numeric_limits<Float>::infinity());
    Vector hi(-std::numeric_limits<Float>::infinity());
    for (const Int32* k = begin; k < end; ++k)
    {
        lo = Min(lo, centre_[*k]);
        hi = Max(hi, centre_[*k]);
    }
    const Vector size = hi - lo;
    const Int32 axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    const auto key = [&](Int32 i) {
        return axis == 0 ? centre_[i].x : axis == 1 ? centre_[i].y : centre_[i].z;
    };
    // More than four polygons arrive here, so neither half is empty: 5 splits into 2 and 3.
    const Int32 half = count / 2;
    // Equal centres are ordered by index, so even coinciding polygons split into halves, with the
    // same members each time.
    std::nth_element(begin, begin + half, end,
                     [&](Int32 a, Int32 b)
                     { return key(a) < key(b) || (key(a) == key(b) && a < b); });
    const Int32 left = Build(first, half);
    const Int32 right = Build(first + half, count - half);
    Node& node = nodes_[index];
    const Node& l = nodes_[left];
    const Node& r = nodes_[right];
    // The children's boxes already carry their margins, so their union needs none. A count of 0
    // marks the node as inner.
    node = Node{Min(l.lo, r.lo), Max(l.hi, r.hi), std::min(l.lowest, r.lowest), left, right, 0, 0};
    return index;
}

// Triangle (a, b, c) goes first and its t wins, even if (a, c, d) is met too; c = d skips the
// second test.
Bool FirstHitIndex::HitsPolygon(Int32 index, const Vector& origin, const Vector& direction,
                                Bool oneSided, Float& t) const
{
    const CPolygon& p = polygons_[index];
    Float u, v;
    if (IntersectRayTriangle(origin, direction, points_[p.a], points_[p.b], points_[p.c], oneSided,
                             t, u, v))
        return true;
    return p.c != p.d && IntersectRayTriangle(origin, direction, points_[p.a], points_[p.c],
                                              points_[p.d], oneSided, t, u, v);
}

Int32 FirstHitIndex::FirstHit(const Vector& origin, const Vector& direction, Bool oneSided,
                              Float& t) const
{
    assert(ready_);
    // A line that is not finite escapes every box test: ask every polygon, in order.
    if (!IsFinite(origin) || !IsFinite(direction))
    {
        for (Int32 i = 0; i < polygonCount_; ++i)
            if (PolygonCornersWithin(polygons_[i], pointCount_) &&
                HitsPolygon(i, origin, direction, oneSided, t))
                return i;
        return -1;
    }

    // No polygon can have this index, since indices stay below an Int32 count, so it stands for no
    // hit yet.
    Int32 best = std::numeric_limits<Int32>::max();
    // These are in index order, so the first hit is the lowest of them; it then bounds the tree
    // search.
    for (Int32 k = 0; k < unboxedCount_; ++k)
        if (HitsPolygon(unboxed_[k], origin, direction, oneSided, t))
        {
            best = unboxed_[k];
            break;
        }

    Float bestT = t;
    // Each inner node takes one entry off and puts two on, so the stack grows by at most one per
    // level of the tree.
    Int32 stack[kStackDepth];
    Int32 depth = 0;
    if (boxedCount_ > 0)
        stack[depth++] = 0;
    while (depth > 0)
    {
        const Node& node = nodes_[stack[--depth]];
        // best may have dropped since the node was pushed, so the check belongs here: with best =
        // 7, a node whose lowest is 9 is skipped without a box test.
        if (node.lowest >= best || !LineMeetsBox(origin, direction, node.lo, node.hi))
            continue;
        if (node.count > 0)
        {
            for (Int32 k = node.first; k < node.first + node.count && order_[k] < best; ++k)
            {
                Float hitT;
                if (HitsPolygon(order_[k], origin, direction, oneSided, hitT))
                {
                    best = order_[k];
                    bestT = hitT;
                    break;
                }
            }
            continue;
        }
        // The child with the lower polygons goes last onto the stack, so it is searched first.
        const Node& left = nodes_[node.left];
        const Node& right = nodes_[node.right];
        const Bool leftFirst = left.lowest <= right.lowest;
        stack[depth++] = leftFirst ? node.right : node.left;
        stack[depth++] = leftFirst ? node.left : node.right;
    }
    if (best == std::numeric_limits<Int32>::max())
        return -1;
    t = bestT;
    return best;
}
