#include "host/mesh/bevel.h"

#include "host/mesh/neighbor.h"
#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "polygon_corners.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr Int64 kMaxCount = std::numeric_limits<Int32>::max();

// What a side of a polygon is to the edge mode.
enum SideKind : UChar
{
    kPlainSide = 0,
    kSeamSide = 1, // a bevelled edge with a polygon on either side
    kOpenSide = 2, // a bevelled edge of one polygon
};

// Per point of the edge mode.
enum PointFlag : UChar
{
    kOnBevelledEdge = 1,
    kOnOpenEdge = 2,
};

Vector Unit(const Vector& v)
{
    const Float length = v.GetLength();
    return length > 0.0 && std::isfinite(length) ? v * (1.0 / length) : Vector();
}

// Unit (b - d) x (c - a) for a quad, (b - a) x (c - a) for a triangle.
Vector FaceNormal(const Vector* points, const CPolygon& p)
{
    const Vector& a = points[p.a];
    const Vector& c = points[p.c];
    const Vector& from = p.IsTriangle() ? a : points[p.d];
    return Unit(Cross(points[p.b] - from, c - a));
}

// The side of to that joins the same two points as side k of from, in either direction; -1
// when it has none.
Int32 SideAcross(const CPolygon& from, Int32 k, const CPolygon& to)
{
    const Int32 start = Corner(from, k), end = Corner(from, (k + 1) % 4);
    for (Int32 j = 0; j < 4; ++j)
    {
        const Int32 p = Corner(to, j), q = Corner(to, (j + 1) % 4);
        if ((p == start && q == end) || (p == end && q == start))
            return j;
    }
    return -1;
}

Int32 SlotOf(const CPolygon& p, Int32 point)
{
    for (Int32 s = 0; s < 4; ++s)
        if (Corner(p, s) == point)
            return s;
    return 0;
}

// Calls visit(side, other end) for each side of p that joins point v to another point, side s
// leaving v at corner s and side s - 1 arriving there.
template <typename Visit> void EachSideAt(const CPolygon& p, Int32 v, Visit&& visit)
{
    for (Int32 s = 0; s < 4; ++s)
    {
        if (Corner(p, s) != v)
            continue;
        const Int32 before = (s + 3) % 4;
        if (Corner(p, (s + 1) % 4) != v)
            visit(s, Corner(p, (s + 1) % 4));
        if (Corner(p, before) != v)
            visit(before, Corner(p, before));
    }
}

// A point the command moves or adds: index (an old one, or an appended one) at position,
// selected as source.
struct NewPoint
{
    Int32 index;
    Int32 source;
    Vector position;
};

// A polygon the command appends, with its records and the two sides it leaves selected (-1:
// none).
struct NewPolygon
{
    CPolygon polygon;
    UVWStruct uvw;
    Int32 selectedSides[2];
};

// The polygon mesh the command reads, with its adjacency.
class Source
{
  public:
    explicit Source(PolygonObject& mesh, MeshRebuild& rebuild)
        : points(mesh.GetPointR()), polygons(mesh.GetPolygonR()), pointCount(mesh.GetPointCount()),
          polygonCount(mesh.GetPolygonCount()), uvws_(rebuild.OldUvws()),
          uvwCount_(rebuild.OldUvwCount())
    {
    }
    Bool Init() { return neighbor.Init(pointCount, polygons, polygonCount); }

    // Polygon p's UVW record at corner slot s (zero without a record).
    Vector UvwAt(Int32 p, Int32 s) const
    {
        if (!uvws_ || p >= uvwCount_)
            return Vector();
        UVWStruct record = uvws_[p];
        return Corner(record, s);
    }
    // The polygons around point v, in rising order.
    void PolygonsAt(Int32 v, const Int32** list, Int32* count)
    {
        Int32* found = nullptr;
        neighbor.GetPointPolys(v, &found, count);
        *list = found;
    }
    Int32 Across(Int32 p, Int32 k) { return neighbor.GetPolyInfo(p)->face[k]; }

    const Vector* points;
    const CPolygon* polygons;
    Int32 pointCount;
    Int32 polygonCount;
    Neighbor neighbor;

  private:
    const UVWStruct* uvws_;
    Int32 uvwCount_;
};

// The polygons around one point, grouped: a union-find over the point's polygon list.
class Sectors
{
  public:
    explicit Sectors(Int64 capacity) : parent_(capacity, BlockFill::none) {}
    Bool Ready() const { return parent_.ok; }

    // Groups the count polygons of list (rising) around point v, joining two across a side at
    // v when joins(polygon, side) says so.
    template <typename Joins>
    void Group(Source& mesh, Int32 v, const Int32* list, Int32 count, Joins&& joins)
    {
        list_ = list;
        count_ = count;
        for (Int32 i = 0; i < count; ++i)
            parent_.data[i] = i;
        for (Int32 i = 0; i < count; ++i)
        {
            const Int32 p = list[i];
            EachSideAt(mesh.polygons[p], v,
                       [&](Int32 k, Int32)
                       {
                           const Int32 q = mesh.Across(p, k);
                           if (q >= 0 && joins(p, k))
                               Join(i, IndexOf(q));
                       });
        }
    }
    // The group of list entry i, named by its first entry (its lowest polygon).
    Int32 Of(Int32 i)
    {
        while (parent_.data[i] != i)
            i = parent_.data[i] = parent_.data[parent_.data[i]];
        return i;
    }
    // The group of polygon p, which uses the point; -1 for another polygon.
    Int32 OfPolygon(Int32 p)
    {
        const Int32 i = IndexOf(p);
        return i < 0 ? -1 : Of(i);
    }
    Int32 Count()
    {
        Int32 groups = 0;
        for (Int32 i = 0; i < count_; ++i)
            groups += Of(i) == i;
        return groups;
    }

  private:
    Int32 IndexOf(Int32 p) const
    {
        const Int32* at = std::lower_bound(list_, list_ + count_, p);
        return at != list_ + count_ && *at == p ? static_cast<Int32>(at - list_) : -1;
    }
    void Join(Int32 i, Int32 j)
    {
        if (j < 0)
            return;
        i = Of(i);
        j = Of(j);
        // The lower entry names the group.
        if (i < j)
            parent_.data[j] = i;
        else
            parent_.data[i] = j;
    }

    Block<Int32> parent_;
    const Int32* list_ = nullptr;
    Int32 count_ = 0;
};

// The unit sum of the unit directions from v along the sides at v of the group's polygons that
// counts accepts; a side two polygons of the group share counts once.
template <typename Counts>
Vector GroupDirection(Source& mesh, Sectors& sectors, Int32 v, const Int32* list, Int32 count,
                      Int32 group, Counts&& counts)
{
    Vector sum;
    for (Int32 i = 0; i < count; ++i)
    {
        if (sectors.Of(i) != group)
            continue;
        const Int32 p = list[i];
        EachSideAt(mesh.polygons[p], v,
                   [&](Int32 k, Int32 w)
                   {
                       if (!counts(p, k))
                           return;
                       const Int32 q = mesh.Across(p, k);
                       const Float weight = q >= 0 && sectors.OfPolygon(q) == group ? 0.5 : 1.0;
                       sum += Unit(mesh.points[w] - mesh.points[v]) * weight;
                   });
    }
    return Unit(sum);
}

Int32 MaxValence(Source& mesh)
{
    Int32 most = 0;
    for (Int32 v = 0; v < mesh.pointCount; ++v)
    {
        const Int32* list = nullptr;
        Int32 count = 0;
        mesh.PolygonsAt(v, &list, &count);
        most = std::max(most, count);
    }
    return most;
}

// What a mode changes: the moved and added points, every polygon corner's point (4 per
// polygon) and the appended polygons.
struct Changes
{
    const NewPoint* points;
    Int64 pointChanges;
    Int64 addedPoints;
    const Int32* corners;
    const NewPolygon* added;
    Int64 addedPolygons;
    Bool keepEdgeSelection; // else only the sides the new polygons name stay selected
};

// Puts the old geometry with the changes in place of op's; false when memory is short.
Bool Commit(PolygonObject& op, Source& mesh, MeshRebuild& rebuild, const Changes& changes)
{
    const auto& [points, pointChanges, addedPoints, corners, added, addedPolygons,
                 keepEdgeSelection] = changes;
    const Int64 pointCount = mesh.pointCount + addedPoints;
    const Int64 polygonCount = mesh.polygonCount + addedPolygons;
    if (pointCount > kMaxCount || polygonCount > kMaxCount)
        return false;
    if (!rebuild.Reserve(static_cast<Int32>(pointCount), static_cast<Int32>(polygonCount)))
        return false;
    std::copy(mesh.points, mesh.points + mesh.pointCount, rebuild.Points());
    for (const Int32 i : op.GetPointS()->Elements())
        rebuild.PointSelection()->Select(i);
    for (Int64 i = 0; i < pointChanges; ++i)
    {
        rebuild.Points()[points[i].index] = points[i].position;
        if (op.GetPointS()->IsSelected(points[i].source))
            rebuild.PointSelection()->Select(points[i].index);
    }
    for (Int32 p = 0; p < mesh.polygonCount; ++p)
    {
        CPolygon& to = rebuild.Polygons()[p];
        for (Int32 s = 0; s < 4; ++s)
            Corner(to, s) = corners[4 * static_cast<Int64>(p) + s];
    }
    for (Int64 i = 0; i < addedPolygons; ++i)
        rebuild.Polygons()[mesh.polygonCount + i] = added[i].polygon;
    if (UVWStruct* uvws = rebuild.Uvws())
    {
        std::copy(rebuild.OldUvws(),
                  rebuild.OldUvws() + std::min(rebuild.OldUvwCount(), mesh.polygonCount), uvws);
        for (Int64 i = 0; i < addedPolygons; ++i)
            uvws[mesh.polygonCount + i] = added[i].uvw;
    }
    for (const Int32 p : op.GetPolygonS()->Elements())
        rebuild.PolygonSelection()->Select(p);
    if (keepEdgeSelection)
        for (const Int32 e : op.GetEdgeS()->Elements())
            rebuild.EdgeSelection()->Select(e);
    for (Int64 i = 0; i < addedPolygons; ++i)
        for (const Int32 k : added[i].selectedSides)
            if (k >= 0)
                rebuild.EdgeSelection()->Select(
                    static_cast<Int32>(4 * (mesh.polygonCount + i) + k));
    rebuild.Commit();
    return true;
}

// The edge mode's work: which sides are bevelled, where each polygon corner goes, and what is
// added.
class EdgeBevel
{
  public:
    EdgeBevel(PolygonObject& op, Source& mesh, Float offset)
        : op_(op), mesh_(mesh), offset_(offset), n_(mesh.polygonCount),
          sides_(4 * static_cast<Int64>(n_)), flags_(mesh.pointCount),
          corners_(4 * static_cast<Int64>(n_), BlockFill::none)
    {
    }

    Bool Run(MeshRebuild& rebuild)
    {
        if (!sides_.ok || !flags_.ok || !corners_.ok)
            return false;
        const Int64 bound = MarkBevelledSides();
        Block<NewPoint> points(bound, BlockFill::none);
        Sectors sectors(MaxValence(mesh_));
        if (!points.ok || !sectors.Ready())
            return false;
        Int64 changes = 0, added = 0;
        for (Int32 v = 0; v < mesh_.pointCount; ++v)
            if (flags_.data[v] & kOnBevelledEdge)
                SplitPoint(v, sectors, points.data, changes, added);
        const Int64 polygonCount = CountStrips();
        Block<NewPolygon> strips(polygonCount, BlockFill::none);
        if (!strips.ok)
            return false;
        MakeStrips(strips.data);
        return Commit(
            op_, mesh_, rebuild,
            {points.data, changes, added, corners_.data, strips.data, polygonCount, false});
    }

  private:
    // Marks the bevelled sides and their points; answers how many polygon corners lie at
    // those points (a bound on the points the split changes or adds).
    Int64 MarkBevelledSides()
    {
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 s = 0; s < 4; ++s)
                corners_.data[4 * static_cast<Int64>(p) + s] = Corner(mesh_.polygons[p], s);
        for (const Int32 e : op_.GetEdgeS()->Elements())
        {
            if (e < 0 || e / 4 >= n_)
                continue;
            const Int32 p = e / 4, k = e % 4;
            const CPolygon& polygon = mesh_.polygons[p];
            const Int32 a = Corner(polygon, k), b = Corner(polygon, (k + 1) % 4);
            if (a == b)
                continue;
            const Int32 q = mesh_.Across(p, k);
            const Int32 j = q < 0 ? -1 : SideAcross(polygon, k, mesh_.polygons[q]);
            if (j < 0)
            {
                Side(p, k) = kOpenSide;
                flags_.data[a] |= kOnOpenEdge;
                flags_.data[b] |= kOnOpenEdge;
            }
            else
            {
                Side(p, k) = kSeamSide;
                Side(q, j) = kSeamSide;
            }
            flags_.data[a] |= kOnBevelledEdge;
            flags_.data[b] |= kOnBevelledEdge;
        }
        Int64 bound = 0;
        for (Int32 v = 0; v < mesh_.pointCount; ++v)
            if (flags_.data[v] & kOnBevelledEdge)
            {
                const Int32* list = nullptr;
                Int32 count = 0;
                mesh_.PolygonsAt(v, &list, &count);
                bound += count;
            }
        return bound;
    }

    UChar& Side(Int32 p, Int32 k) { return sides_.data[4 * static_cast<Int64>(p) + k]; }

    // Gives each sector at v its point: v itself for a lone sector of a point on no open
    // bevelled edge; else a copy per sector, the first (lowest polygon's) keeping v's index
    // unless v stays for the strips' outer border.
    void SplitPoint(Int32 v, Sectors& sectors, NewPoint* points, Int64& changes, Int64& added)
    {
        const Int32* list = nullptr;
        Int32 count = 0;
        mesh_.PolygonsAt(v, &list, &count);
        sectors.Group(mesh_, v, list, count,
                      [&](Int32 p, Int32 k) { return Side(p, k) != kSeamSide; });
        const Bool open = flags_.data[v] & kOnOpenEdge;
        if (!open && sectors.Count() == 1)
            return;
        Bool append = open;
        for (Int32 i = 0; i < count; ++i)
        {
            if (sectors.Of(i) != i)
                continue;
            Vector direction =
                GroupDirection(mesh_, sectors, v, list, count, i,
                               [&](Int32 p, Int32 k) { return Side(p, k) == kPlainSide; });
            if (direction == Vector())
                direction =
                    GroupDirection(mesh_, sectors, v, list, count, i,
                                   [&](Int32 p, Int32 k) { return Side(p, k) != kPlainSide; });
            const Int32 index = append ? static_cast<Int32>(mesh_.pointCount + added++) : v;
            append = true;
            points[changes++] = {index, v, mesh_.points[v] + direction * offset_};
            for (Int32 j = i; j < count; ++j)
                if (sectors.Of(j) == i)
                    TakePoint(list[j], v, index);
        }
    }

    void TakePoint(Int32 p, Int32 v, Int32 index)
    {
        for (Int32 s = 0; s < 4; ++s)
            if (Corner(mesh_.polygons[p], s) == v)
                corners_.data[4 * static_cast<Int64>(p) + s] = index;
    }

    Int32 NewCorner(Int32 p, Int32 s) const { return corners_.data[4 * static_cast<Int64>(p) + s]; }

    // Whether seam side k of p opens into a polygon: p is the lower of its two polygons and the
    // split moved them apart at one end at least.
    Bool Opens(Int32 p, Int32 k, Int32* q, Int32* slotA, Int32* slotB)
    {
        *q = mesh_.Across(p, k);
        if (*q < p)
            return false;
        const CPolygon& other = mesh_.polygons[*q];
        *slotA = SlotOf(other, Corner(mesh_.polygons[p], k));
        *slotB = SlotOf(other, Corner(mesh_.polygons[p], (k + 1) % 4));
        return NewCorner(p, k) != NewCorner(*q, *slotA) ||
               NewCorner(p, (k + 1) % 4) != NewCorner(*q, *slotB);
    }

    Int64 CountStrips()
    {
        Int64 count = 0;
        Int32 q = 0, slotA = 0, slotB = 0;
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 k = 0; k < 4; ++k)
                count += Side(p, k) == kOpenSide ||
                         (Side(p, k) == kSeamSide && Opens(p, k, &q, &slotA, &slotB));
        return count;
    }

    void MakeStrips(NewPolygon* strips)
    {
        Int64 next = 0;
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 k = 0; k < 4; ++k)
            {
                Int32 q = 0, slotA = 0, slotB = 0;
                if (Side(p, k) == kOpenSide)
                    strips[next++] = OpenStrip(p, k);
                else if (Side(p, k) == kSeamSide && Opens(p, k, &q, &slotA, &slotB))
                    strips[next++] = SeamStrip(p, k, q, slotA, slotB);
            }
    }

    // (a, b, b of p, a of p) along open side k of p.
    NewPolygon OpenStrip(Int32 p, Int32 k) const
    {
        const Int32 l = (k + 1) % 4;
        const CPolygon& polygon = mesh_.polygons[p];
        const Vector ua = mesh_.UvwAt(p, k), ub = mesh_.UvwAt(p, l);
        return {CPolygon(Corner(polygon, k), Corner(polygon, l), NewCorner(p, l), NewCorner(p, k)),
                UVWStruct(ua, ub, ub, ua),
                {0, 2}};
    }

    // (a of q, b of q, b of p, a of p) along seam side k (a to b) of p, a triangle where the
    // two polygons still share a point.
    NewPolygon SeamStrip(Int32 p, Int32 k, Int32 q, Int32 slotA, Int32 slotB) const
    {
        const Int32 l = (k + 1) % 4;
        const Int32 aq = NewCorner(q, slotA), bq = NewCorner(q, slotB);
        const Int32 bp = NewCorner(p, l), ap = NewCorner(p, k);
        const Vector uaq = mesh_.UvwAt(q, slotA), ubq = mesh_.UvwAt(q, slotB);
        const Vector ubp = mesh_.UvwAt(p, l), uap = mesh_.UvwAt(p, k);
        if (aq == ap)
            return {CPolygon(ap, bq, bp, bp), UVWStruct(uap, ubq, ubp, ubp), {0, 3}};
        if (bq == bp)
            return {CPolygon(aq, bq, ap, ap), UVWStruct(uaq, ubq, uap, uap), {0, 1}};
        return {CPolygon(aq, bq, bp, ap), UVWStruct(uaq, ubq, ubp, uap), {0, 2}};
    }

    PolygonObject& op_;
    Source& mesh_;
    Float offset_;
    Int32 n_;
    Block<UChar> sides_;
    Block<UChar> flags_;
    Block<Int32> corners_;
};

// The polygon mode's work: the selection, its border, the new points and the ring.
class PolygonBevel
{
  public:
    PolygonBevel(PolygonObject& op, Source& mesh, Float extrusion, Float inset)
        : op_(op), mesh_(mesh), extrusion_(extrusion), inset_(inset), n_(mesh.polygonCount),
          selected_(n_), corners_(4 * static_cast<Int64>(n_), BlockFill::none)
    {
    }

    Bool Run(MeshRebuild& rebuild)
    {
        if (!selected_.ok || !corners_.ok)
            return false;
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 s = 0; s < 4; ++s)
                corners_.data[4 * static_cast<Int64>(p) + s] = Corner(mesh_.polygons[p], s);
        for (const Int32 p : op_.GetPolygonS()->Elements())
            if (p >= 0 && p < n_)
                selected_.data[p] = 1;
        Block<NewPoint> points(mesh_.pointCount, BlockFill::none);
        if (!points.ok)
            return false;
        Int64 changes = 0, added = 0;
        for (Int32 v = 0; v < mesh_.pointCount; ++v)
            MovePoint(v, points.data, changes, added);
        const Int64 ringCount = CountRing();
        Block<NewPolygon> ring(ringCount, BlockFill::none);
        if (!ring.ok)
            return false;
        MakeRing(ring.data);
        return Commit(op_, mesh_, rebuild,
                      {points.data, changes, added, corners_.data, ring.data, ringCount, true});
    }

  private:
    Bool Selected(Int32 p) const { return p >= 0 && selected_.data[p]; }
    Bool Border(Int32 p, Int32 k)
    {
        return Selected(p) && !Selected(mesh_.Across(p, k)) &&
               Corner(mesh_.polygons[p], k) != Corner(mesh_.polygons[p], (k + 1) % 4);
    }

    // Raises a point of the selection in place, or gives a border point its inset copy.
    void MovePoint(Int32 v, NewPoint* points, Int64& changes, Int64& added)
    {
        const Int32* list = nullptr;
        Int32 count = 0;
        mesh_.PolygonsAt(v, &list, &count);
        Vector normal;
        Bool used = false, border = false;
        for (Int32 i = 0; i < count; ++i)
        {
            const Int32 p = list[i];
            if (!Selected(p))
            {
                border = true;
                continue;
            }
            used = true;
            normal += FaceNormal(mesh_.points, mesh_.polygons[p]);
            EachSideAt(mesh_.polygons[p], v,
                       [&](Int32 k, Int32) { border = border || Border(p, k); });
        }
        if (!used)
            return;
        const Vector raise = Unit(normal) * extrusion_;
        if (!border)
        {
            points[changes++] = {v, v, mesh_.points[v] + raise};
            return;
        }
        Vector inward = InsetDirection(v, list, count, false);
        if (inward == Vector())
            inward = InsetDirection(v, list, count, true);
        const Int32 index = static_cast<Int32>(mesh_.pointCount + added++);
        points[changes++] = {index, v, mesh_.points[v] + inward * inset_ + raise};
        for (Int32 i = 0; i < count; ++i)
            if (Selected(list[i]))
                for (Int32 s = 0; s < 4; ++s)
                    if (Corner(mesh_.polygons[list[i]], s) == v)
                        corners_.data[4 * static_cast<Int64>(list[i]) + s] = index;
    }

    // The unit sum of the unit directions from v along the selected polygons' inner sides
    // there (each counted once), or along their border sides.
    Vector InsetDirection(Int32 v, const Int32* list, Int32 count, Bool borderSides)
    {
        Vector sum;
        for (Int32 i = 0; i < count; ++i)
        {
            const Int32 p = list[i];
            if (!Selected(p))
                continue;
            EachSideAt(mesh_.polygons[p], v,
                       [&](Int32 k, Int32 w)
                       {
                           if (Border(p, k) != borderSides)
                               return;
                           const Float weight = borderSides ? 1.0 : 0.5;
                           sum += Unit(mesh_.points[w] - mesh_.points[v]) * weight;
                       });
        }
        return Unit(sum);
    }

    Int64 CountRing()
    {
        Int64 count = 0;
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 k = 0; k < 4; ++k)
                count += Border(p, k);
        return count;
    }

    void MakeRing(NewPolygon* ring)
    {
        Int64 next = 0;
        for (Int32 p = 0; p < n_; ++p)
            for (Int32 k = 0; k < 4; ++k)
                if (Border(p, k))
                {
                    const Int32 l = (k + 1) % 4;
                    const CPolygon& polygon = mesh_.polygons[p];
                    const Vector ua = mesh_.UvwAt(p, k), ub = mesh_.UvwAt(p, l);
                    ring[next++] = {CPolygon(Corner(polygon, k), Corner(polygon, l),
                                             corners_.data[4 * static_cast<Int64>(p) + l],
                                             corners_.data[4 * static_cast<Int64>(p) + k]),
                                    UVWStruct(ua, ub, ub, ua),
                                    {-1, -1}};
                }
    }

    PolygonObject& op_;
    Source& mesh_;
    Float extrusion_;
    Float inset_;
    Int32 n_;
    Block<UChar> selected_;
    Block<Int32> corners_;
};

} // namespace

Bool RunBevelToolCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& op = static_cast<PolygonObject&>(*data.op);
    const BaseContainer empty;
    const BaseContainer& bc = data.bc ? *data.bc : empty;
    MeshRebuild rebuild(op);
    Source mesh(op, rebuild);
    switch (data.mode)
    {
    case MODELINGCOMMANDMODE::EDGESELECTION:
    {
        const Float offset = bc.GetFloat(MDATA_BEVEL_OFFSET);
        if (!std::isfinite(offset) || !mesh.Init())
            return false;
        EdgeBevel bevel(op, mesh, offset);
        return bevel.Run(rebuild);
    }
    case MODELINGCOMMANDMODE::POLYGONSELECTION:
    {
        const Float extrusion = bc.GetFloat(MDATA_BEVEL_EXTRUSION);
        const Float inset = bc.GetFloat(MDATA_BEVEL_INSET);
        if (!std::isfinite(extrusion) || !std::isfinite(inset) || !mesh.Init())
            return false;
        PolygonBevel bevel(op, mesh, extrusion, inset);
        return bevel.Run(rebuild);
    }
    default:
        return true;
    }
}
